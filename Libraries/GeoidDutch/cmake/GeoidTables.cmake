# Turns the two grid files into the C++ tables of GeoidTables.h:
#
#   cmake -DGEODEMIN=<GEODEMIN.txt> -DNZ97=<NZ97.txt> -DOUTPUT=<GeoidTables.cpp> -P GeoidTables.cmake
#
# Each file holds one line of integers per grid row, north row first, values separated by spaces
# or tabs; blank lines are skipped. GEODEMIN has 64 rows of 52 values, NZ97 80 rows of 66. Any
# other character, a row of the wrong length or a wrong row count stops the build with a message
# naming the file and the line. The output is written beside and renamed into place, so a failed
# run never leaves a half-written table behind.

foreach(variable GEODEMIN NZ97 OUTPUT)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "GeoidTables.cmake: -D${variable}=<file> is missing")
  endif()
endforeach()

# read_grid(<file> <rows> <columns> <out>): the file's values as C++ initialiser lines.
function(read_grid file rows columns out)
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "${file}: the grid file does not exist")
  endif()
  file(READ "${file}" content)
  # Only digits, minus signs and white space: this also keeps CMake's list characters out.
  if(content MATCHES "[^-0-9 \t\r\n]")
    message(FATAL_ERROR "${file}: holds a character other than digits, '-' and white space")
  endif()
  string(REPLACE "\r" "" content "${content}")
  string(REPLACE "\n" ";" lines "${content}")
  set(body "")
  set(lineNumber 0)
  set(rowCount 0)
  foreach(line IN LISTS lines)
    math(EXPR lineNumber "${lineNumber} + 1")
    string(STRIP "${line}" line)
    if(line STREQUAL "")
      continue()
    endif()
    if(NOT line MATCHES "^-?[0-9][0-9]?[0-9]?[0-9]?[0-9]?[0-9]?[0-9]?[0-9]?[0-9]?([ \t]+-?[0-9][0-9]?[0-9]?[0-9]?[0-9]?[0-9]?[0-9]?[0-9]?[0-9]?)*$")
      message(FATAL_ERROR "${file}: line ${lineNumber}: values must be integers of at most 9 digits")
    endif()
    string(REGEX REPLACE "[ \t]+" ";" values "${line}")
    list(LENGTH values count)
    if(NOT count EQUAL columns)
      message(FATAL_ERROR "${file}: line ${lineNumber} holds ${count} values, ${columns} expected")
    endif()
    math(EXPR rowCount "${rowCount} + 1")
    if(rowCount GREATER rows)
      message(FATAL_ERROR "${file}: line ${lineNumber}: more than ${rows} rows")
    endif()
    list(JOIN values ", " joined)
    # Leading zeros would make C++ octal literals of the values.
    string(REGEX REPLACE "(^|[ -])0+([0-9])" "\\1\\2" joined "${joined}")
    string(APPEND body "    ${joined},\n")
  endforeach()
  if(NOT rowCount EQUAL rows)
    message(FATAL_ERROR "${file}: holds ${rowCount} rows, ${rows} expected")
  endif()
  set(${out} "${body}" PARENT_SCOPE)
endfunction()

read_grid("${GEODEMIN}" 64 52 geodemin)
read_grid("${NZ97}" 80 66 nz97)

set(text "// Generated from ${GEODEMIN} and ${NZ97} by GeoidTables.cmake; edit the grid files, not this.
#include \"GeoidTables.h\"

namespace Vyk::GeoidDutch {

static_assert(kGeodeminRows == 64 && kGeodeminColumns == 52 && kNz97Rows == 80 && kNz97Columns == 66,
              \"GeoidTables.cmake reads other sizes than GeoidTables.h declares\");

const int32_t kGeodeminTable[kGeodeminRows * kGeodeminColumns] = {
${geodemin}};

const int32_t kNz97Table[kNz97Rows * kNz97Columns] = {
${nz97}};

}  // namespace Vyk::GeoidDutch
")
file(WRITE "${OUTPUT}.part" "${text}")
file(RENAME "${OUTPUT}.part" "${OUTPUT}")
