// The cell storage of the terrain grid model, built once here.
#include "GridStorage.h"

template class CDMatrix<unsigned short, ExtraGridInfo>;
