// Melvo: review and cleaning of hydrographic survey soundings.
// The program's window is not built yet; until it is, starting the program says so.

#include <cstdio>

int main(int argc, char** argv) {
  const char* survey = argc > 1 ? argv[1] : "(none)";
  std::printf("Melvo: the program window is not built yet; survey %s was not opened.\n", survey);
  return 0;
}
