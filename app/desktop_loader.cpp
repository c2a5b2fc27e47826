// Loading the desktop module on demand.
#include "app/desktop_loader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

// The folder of the running executable, with its final slash.
std::string OwnFolder() {
  char path[4096] = {};
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return {};
  const std::string exe(path, static_cast<size_t>(n));
  const size_t slash = exe.rfind('/');
  return slash == std::string::npos ? std::string() : exe.substr(0, slash + 1);
}

// The module beside the executable (the build folder), else where an installed program keeps
// it (PREFIX/lib/quilvane/ for PREFIX/bin/quilvane), so a prefix can be moved whole.
std::string ModulePath() {
  const std::string folder = OwnFolder();
  const std::string beside = folder + QV_DESKTOP_MODULE;
  const std::string installed = folder + "../lib/quilvane/" QV_DESKTOP_MODULE;
  return access(beside.c_str(), F_OK) != 0 && access(installed.c_str(), F_OK) == 0 ? installed
                                                                                   : beside;
}

}  // namespace

int RunDesktopModule(int argc, char** argv) {
  const std::string module = ModulePath();
  void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    std::fprintf(stderr, "quilvane: the desktop backend could not be loaded (%s); use --headless\n",
                 dlerror());
    return 1;
  }
  using Entry = int (*)(int, char**);
  auto entry = reinterpret_cast<Entry>(dlsym(handle, "QuilvaneDesktopMain"));
  if (entry == nullptr) {
    std::fprintf(stderr, "quilvane: %s is not the desktop backend; use --headless\n",
                 module.c_str());
    dlclose(handle);
    return 1;
  }
  // Qt's own threads and exit handlers belong to the module: it stays loaded to the end.
  return entry(argc, argv);
}
