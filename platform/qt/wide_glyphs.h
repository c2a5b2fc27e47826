// Characters beyond one byte on the desktop: each cell's character drawn with the OEM font,
// the system's fallback fonts for what that font lacks, and a visible replacement (a box over
// the character's cells) where no font has the glyph.
#pragma once

#include <QColor>
#include <QPainter>
#include <QString>
#include <cstdint>

#include "platform/api.h"

namespace platform::qt {

// Draws count characters (TextOutW's layout: chars[i] takes cells[i] cells, 0 onto the cell
// before) from (x, y) in cells of tm's size; opaque fills the cells with bk first.
void DrawCharacters(QPainter& painter, int x, int y, const char32_t* chars, const uint8_t* cells,
                    int count, const TEXTMETRIC& tm, QColor text, QColor bk, bool opaque);
// The desktop text of TextOutW's characters: bytes as DesktopText shows them, characters as
// they are.
QString CharactersText(const char32_t* chars, int count);
// True when the OEM font or one of the system's fallback fonts has a glyph for every character
// of cluster.
bool AnyFontHas(const QString& cluster);

}  // namespace platform::qt
