// The console dialogue: ETRS89 to RD and NAP and back, on standard input and output.
#include <charconv>
#include <cmath>
#include <iostream>
#include <string>

#include "DutchGridTrans.h"

namespace {

// A number with a fixed count of decimals, whatever the process locale.
std::string Fixed(double value, int decimals) {
  char buffer[64];
  auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  if (ec != std::errc()) return "nan";
  return std::string(buffer, ptr);
}

// The next whitespace-separated word of the input; false at its end.
bool NextWord(std::string& word) {
  word.clear();
  return static_cast<bool>(std::cin >> word);
}

// Asks until a number is given; false at the end of the input.
bool AskNumber(const char* prompt, double& value) {
  std::string word;
  for (;;) {
    std::cout << prompt << std::flush;
    if (!NextWord(word)) return false;
    const char* first = word.data();
    const char* last = word.data() + word.size();
    if (first != last && *first == '+') ++first;
    auto [ptr, ec] = std::from_chars(first, last, value);
    if (ec == std::errc() && ptr == last && std::isfinite(value)) return true;
  }
}

}  // namespace

void CDutchGridTrans::main() {
  std::string word;
  for (;;) {
    std::cout << "\nRDNAPTRANS(TM)2008\n\n"
              << "[1] ETRS89 to RD and NAP\n"
              << "[2] RD and NAP to ETRS89\n"
              << "[0] Close program\n\n"
              << "Make your choice: " << std::flush;
    if (!NextWord(word)) return;
    int choice = -1;
    auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), choice);
    if (ec != std::errc() || ptr != word.data() + word.size()) continue;
    if (choice == 0) {
      std::cout << "Regular end of program" << std::endl;
      return;
    }
    if (choice == 1) {
      double phi, lambda, h;
      if (!AskNumber("Enter latitude (degrees): ", phi) || !AskNumber("Enter longitude (degrees): ", lambda) ||
          !AskNumber("Enter ellipsoidal height (meters, enter 43 if unknown): ", h))
        return;
      double x = 0, y = 0, nap = DUMMYERROR;
      etrs2rdnap(phi, lambda, h, x, y, nap);
      std::cout << "\nRD x = " << Fixed(x, 4) << "\n   y = " << Fixed(y, 4) << "\nNAP  = " << Fixed(nap, 4) << "\n"
                << std::flush;
    } else if (choice == 2) {
      double x, y, nap;
      if (!AskNumber("Enter RD x (meters): ", x) || !AskNumber("Enter RD y (meters): ", y) ||
          !AskNumber("Enter NAP  (meters): ", nap))
        return;
      double phi = 0, lambda = 0, h = DUMMYERROR;
      rdnap2etrs(x, y, nap, phi, lambda, h);
      std::cout << "\nphi                 " << Fixed(phi, 9) << "\nlambda             = " << Fixed(lambda, 9)
                << "\nellipsoidal height = " << Fixed(h, 4) << "\n"
                << std::flush;
    }
  }
}
