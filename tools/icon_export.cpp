// Writes the program's icon (the QUILVAN resource) as files for the desktop's icon theme:
//
//   icon_export pam FILE   the pixels as a PAM image (RGB_ALPHA), which ImageMagick scales
//   icon_export svg FILE   the same pixels as an SVG of squares, scalable without blur
//
// The build runs it, so the installed icons are always the resource's pixels.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "resources/resources.h"

namespace {

const IconResource* ProgramIcon() {
  for (int i = 0; i < kProgramResources.iconCount; ++i) {
    const IconResource& icon = kProgramResources.icons[i];
    if (icon.name != nullptr && std::strcmp(icon.name, "QUILVAN") == 0) return &icon;
  }
  return nullptr;
}

bool WritePam(const IconResource& icon, FILE* out) {
  std::fprintf(out, "P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n",
               icon.width, icon.height);
  for (int i = 0; i < icon.width * icon.height; ++i) {
    const uint32_t p = icon.pixels[i];  // 0xAARRGGBB
    const unsigned char rgba[4] = {
        static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
        static_cast<unsigned char>(p), static_cast<unsigned char>(p >> 24)};
    if (std::fwrite(rgba, 1, 4, out) != 4) return false;
  }
  return true;
}

// One rectangle per run of equal pixels in a row; clear pixels are left out.
bool WriteSvg(const IconResource& icon, FILE* out) {
  std::fprintf(out,
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" "
               "viewBox=\"0 0 %d %d\" shape-rendering=\"crispEdges\">\n",
               icon.width, icon.height, icon.width, icon.height);
  for (int y = 0; y < icon.height; ++y) {
    for (int x = 0; x < icon.width;) {
      const uint32_t p = icon.pixels[y * icon.width + x];
      int end = x + 1;
      while (end < icon.width && icon.pixels[y * icon.width + end] == p) ++end;
      if ((p >> 24) != 0) {
        std::fprintf(out, "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"1\" fill=\"#%06X\"", x, y,
                     end - x, p & 0xFFFFFF);
        if ((p >> 24) != 0xFF) std::fprintf(out, " fill-opacity=\"%.3f\"", (p >> 24) / 255.0);
        std::fputs("/>\n", out);
      }
      x = end;
    }
  }
  std::fputs("</svg>\n", out);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[1], "pam") != 0 && std::strcmp(argv[1], "svg") != 0)) {
    std::fputs("usage: icon_export pam|svg FILE\n", stderr);
    return 2;
  }
  const IconResource* icon = ProgramIcon();
  if (icon == nullptr) {
    std::fputs("icon_export: the program has no icon QUILVAN\n", stderr);
    return 1;
  }
  FILE* out = std::fopen(argv[2], "wb");
  if (out == nullptr) {
    std::perror(argv[2]);
    return 1;
  }
  const bool ok = std::strcmp(argv[1], "pam") == 0 ? WritePam(*icon, out) : WriteSvg(*icon, out);
  if (std::fclose(out) != 0 || !ok) {
    std::perror(argv[2]);
    return 1;
  }
  return 0;
}
