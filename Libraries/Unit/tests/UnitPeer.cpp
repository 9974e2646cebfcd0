// A second process for the units library's tests. It loads "Unit.dll" (the file Unit.so) from
// its own folder as the program loads its libraries, binds every export by name (exit code 2 when one is missing), then runs the commands
// of its arguments in order and prints one line per command:
//   local | global | control          switch the mode
//   setm=F | setd=F | unit=T | ang=T  SetConvToMeters, SetConvToDegrees, SetUnit, SetAngUnit:
//                                     "ok", or "refused" for CUnitDllException
//   getm | getd | name                 print the current factor or length unit name
//   hold                               print "holding", then wait until standard input closes
// and finally one line "message:<caption>|<text>" per message shown.

#include "DynamicLibrary.h"
#include "UnitExportNames.h"
#include "UserInterface.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <string>
#include <typeinfo>

namespace {

std::map<std::string, void*> g_symbols;

template <class Sig>
Sig* Bind(const char* symbol) {
  return reinterpret_cast<Sig*>(g_symbols.at(symbol));
}

// Runs a setter: "ok", or "refused" when the library threw its conflict exception.
template <class F>
const char* Attempt(F f) {
  try {
    f();
    return "ok";
  } catch (const std::exception& e) {
    if (std::string(typeid(e).name()) == "17CUnitDllException") return "refused";
    return "other-exception";
  }
}

}  // namespace

int main(int argc, char** argv) {
  Vyk::DynLib::CLibrary library;
  if (!library.Load("Unit.dll")) {
    std::printf("load failed: %s\n", library.ErrorText().c_str());
    return 2;
  }
  for (const char* symbol : Vyk::Unit::Test::kFunctionSymbols) {
    void* p = library.Symbol(symbol);
    if (!p) {
      std::printf("missing:%s\n", symbol);
      return 2;
    }
    g_symbols[symbol] = p;
  }

  Vyk::Ui::CRecordingUserInterface recorder;
  Vyk::Ui::CScopedUserInterface scope(recorder);

  for (int i = 1; i < argc; ++i) {
    std::string command = argv[i];
    std::string value = command.find('=') == std::string::npos ? "" : command.substr(command.find('=') + 1);
    const char* result = "ok";
    char text[64];
    if (command == "local") {
      Bind<void()>("_Z15UseLocalUnitDLLv")();
    } else if (command == "global") {
      Bind<void()>("_Z16UseGlobalUnitDLLv")();
    } else if (command == "control") {
      Bind<void()>("_Z14ControlUnitDLLv")();
    } else if (command.rfind("setm=", 0) == 0) {
      result = Attempt([&] { Bind<void(double)>("_Z15SetConvToMetersd")(std::atof(value.c_str())); });
    } else if (command.rfind("setd=", 0) == 0) {
      result = Attempt([&] { Bind<void(double)>("_Z16SetConvToDegreesd")(std::atof(value.c_str())); });
    } else if (command.rfind("unit=", 0) == 0) {
      result = Attempt([&] { Bind<void(int)>("_Z7SetUniti")(std::atoi(value.c_str())); });
    } else if (command.rfind("ang=", 0) == 0) {
      result = Attempt([&] { Bind<void(int)>("_Z10SetAngUniti")(std::atoi(value.c_str())); });
    } else if (command == "getm") {
      std::snprintf(text, sizeof text, "%.17g", Bind<double()>("_Z15GetConvToMetersv")());
      result = text;
    } else if (command == "getd") {
      std::snprintf(text, sizeof text, "%.17g", Bind<double()>("_Z16GetConvToDegreesv")());
      result = text;
    } else if (command == "name") {
      result = Bind<const char*()>("_Z11GetUnitNamev")();
    } else if (command == "hold") {
      std::printf("holding\n");
      std::fflush(stdout);
      char c;
      while (read(0, &c, 1) > 0) {
      }
      result = "released";
    } else {
      result = "unknown-command";
    }
    std::printf("%s\n", result);
    std::fflush(stdout);
  }
  for (const auto& m : recorder.Messages()) std::printf("message:%s|%s\n", m.caption.c_str(), m.text.c_str());
  return library.Free() ? 0 : 3;
}
