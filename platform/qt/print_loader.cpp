// Finding the printer: the print module is loaded on first use.
#include <dlfcn.h>

#include <cstdio>
#include <string>

#include "platform/qt/print_target.h"

// Defined where the print code is linked in (the tests); else null, and the module is loaded.
extern "C" __attribute__((weak)) platform::qt::PrintTarget* QuilvaneNewPrintTarget();

namespace platform::qt {

namespace {

// The print module beside this code's own file (the desktop module: the build folder, or
// PREFIX/lib/quilvane/ when installed).
std::string PrintModulePath() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&NewPrintTarget), &info) == 0 || !info.dli_fname) return {};
  const std::string self = info.dli_fname;
  const size_t slash = self.rfind('/');
  return (slash == std::string::npos ? std::string() : self.substr(0, slash + 1)) +
         "libquilvane_print.so";
}

}  // namespace

PrintTarget* NewPrintTarget() {
  if (QuilvaneNewPrintTarget) return QuilvaneNewPrintTarget();
  using Entry = PrintTarget* (*)();
  static Entry entry = []() -> Entry {
    const std::string path = PrintModulePath();
    // Qt Print Support and its module stay loaded once printing has begun.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      std::fprintf(stderr, "quilvane: printing is not available (%s)\n", dlerror());
      return nullptr;
    }
    auto found = reinterpret_cast<Entry>(dlsym(handle, "QuilvaneNewPrintTarget"));
    if (found == nullptr)
      std::fprintf(stderr, "quilvane: %s is not the print module\n", path.c_str());
    return found;
  }();
  return entry ? entry() : nullptr;
}

}  // namespace platform::qt
