// Start-up to the first frame on X: preloaded into the desktop program (LD_PRELOAD), it sees
// the program's first picture go to the X server (the backing store's MIT-SHM put) and prints
//   firstFrame=NANOSECONDS peakKiB=N residentKiB=N threads=N
// on standard error (the wall clock, CLOCK_REALTIME, and /proc/self/status at that moment),
// then ends the program at once. bench.sh reads the clock before starting the program.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

struct Cookie {
  unsigned int sequence;
};
struct Connection;

long StatusField(const char* status, const char* name) {
  const char* at = std::strstr(status, name);
  return at ? std::atol(at + std::strlen(name)) : -1;
}

void Report() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  char status[8192] = {};
  if (FILE* f = std::fopen("/proc/self/status", "r")) {
    const size_t n = std::fread(status, 1, sizeof status - 1, f);
    status[n] = 0;
    std::fclose(f);
  }
  std::fprintf(stderr, "firstFrame=%lld peakKiB=%ld residentKiB=%ld threads=%ld\n",
               static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec,
               StatusField(status, "VmHWM:"), StatusField(status, "VmRSS:"),
               StatusField(status, "Threads:"));
}

}  // namespace

// libxcb-shm is loaded with Qt's X platform plugin, in its own scope: the real function is
// looked up there.
extern "C" __attribute__((visibility("default"))) Cookie xcb_shm_put_image(
    Connection* c, uint32_t drawable, uint32_t gc, uint16_t total_width, uint16_t total_height,
    uint16_t src_x, uint16_t src_y, uint16_t src_width, uint16_t src_height, int16_t dst_x,
    int16_t dst_y, uint8_t depth, uint8_t format, uint8_t send_event, uint32_t shmseg,
    uint32_t offset) {
  using Put =
      Cookie (*)(Connection*, uint32_t, uint32_t, uint16_t, uint16_t, uint16_t, uint16_t, uint16_t,
                 uint16_t, int16_t, int16_t, uint8_t, uint8_t, uint8_t, uint32_t, uint32_t);
  using Flush = int (*)(Connection*);
  static const Put put = reinterpret_cast<Put>(
      dlsym(dlopen("libxcb-shm.so.0", RTLD_LAZY | RTLD_NOLOAD), "xcb_shm_put_image"));
  static const Flush flush =
      reinterpret_cast<Flush>(dlsym(dlopen("libxcb.so.1", RTLD_LAZY | RTLD_NOLOAD), "xcb_flush"));
  if (put == nullptr || flush == nullptr) {
    std::fputs("first_frame_probe: libxcb-shm is not loaded\n", stderr);
    _exit(3);
  }
  const Cookie cookie = put(c, drawable, gc, total_width, total_height, src_x, src_y, src_width,
                            src_height, dst_x, dst_y, depth, format, send_event, shmseg, offset);
  flush(c);
  Report();
  _exit(0);
  return cookie;
}
