// Characters beyond one byte on the desktop (drawn by the glyph cache): their text, and whether
// the OEM font or one of the system's fallback fonts has their glyphs.
#pragma once

#include <QString>
#include <cstdint>

#include "platform/api.h"

namespace platform::qt {

// The desktop text of TextOutW's characters: bytes as DesktopText shows them, characters as
// they are.
QString CharactersText(const char32_t* chars, int count);
// True when the OEM font or one of the system's fallback fonts has a glyph for every character
// of cluster.
bool AnyFontHas(const QString& cluster);

}  // namespace platform::qt
