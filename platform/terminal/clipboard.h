// The text a copy hands to the clipboards, and the terminal's clipboard escape for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::terminal {

// The largest clipboard escape sent, in bytes: terminals drop or cut longer ones (some take far
// less), and one that size already holds about 96 KB of text.
inline constexpr size_t kMaxClipboardEscape = 131072;

// The bytes up to the first NUL as UTF-8 text.
std::string ClipboardText(const uint8_t* bytes, size_t size);
// OSC 52 setting the clipboard to text (base64).
std::string ClipboardEscape(const std::string& text);

}  // namespace platform::terminal
