// A second process for the tests of DutchGridTrans.so: the library reads its files when it is
// loaded, so a test that needs another data folder runs its calls here with its own environment.
//
//   dutchgridtrans_peer pseudord2rd <x> <y>            -> "<code> <x'> <y'>"
//   dutchgridtrans_peer etrs2rdnap <phi> <lambda> <h>  -> "<code> <x> <y> <nap>"
//   dutchgridtrans_peer calculate <phi> <lambda> <h>   -> "<value>"
//   dutchgridtrans_peer minmax                         -> "<count> <six extents>"
//   dutchgridtrans_peer console                        -> the console dialogue on stdin and stdout
#include <charconv>
#include <clocale>
#include <locale>
#include <stdexcept>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "DutchGridTrans.h"

namespace {

double Arg(const char* text) {
  double v = 0;
  std::from_chars(text, text + std::strlen(text), v);
  return v;
}

void Print(std::initializer_list<double> values) {
  std::string line;
  for (double v : values) {
    char buffer[64];
    auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    if (!line.empty()) line += ' ';
    line.append(buffer, ptr);
  }
  std::printf("%s\n", line.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string command = argv[1];
  if (command == "pseudord2rd" && argc == 4) {
    double x = -1, y = -1;
    const int code = TransformPSEUDORD2RD(Arg(argv[2]), Arg(argv[3]), &x, &y);
    Print({static_cast<double>(code), x, y});
  } else if (command == "etrs2rdnap" && argc == 5) {
    double x = -1, y = -1, nap = -1;
    const int code = TransformETRS2RDNAP(Arg(argv[2]), Arg(argv[3]), Arg(argv[4]), &x, &y, &nap);
    Print({static_cast<double>(code), x, y, nap});
  } else if (command == "calculate" && argc == 5) {
    Print({CalculateNLGEO2004(Arg(argv[2]), Arg(argv[3]), Arg(argv[4]))});
  } else if (command == "minmax" && argc == 2) {
    double v[6] = {-1, -1, -1, -1, -1, -1};
    const int count = MinMaxDelNLGEO2004(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
    Print({static_cast<double>(count), v[0], v[1], v[2], v[3], v[4], v[5]});
  } else if (command == "console" && argc == 2) {
    // As a host program with the user's locale would run it.
    std::setlocale(LC_ALL, "");
    try {
      std::locale::global(std::locale(""));
    } catch (const std::exception&) {
    }
    DutchGridTrans();
  } else {
    return 2;
  }
  return 0;
}
