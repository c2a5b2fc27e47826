// What the terminal's native pieces (the message box, the Open and print dialogs) draw with:
// a centred box, buttons, a one-row field and typing into it.
#pragma once

#include <string>

#include "platform/terminal/backend.h"

namespace platform::terminal {

// A box of width x height centred on the terminal (cut to it), with its caption in the top
// line.
CellRect CentredBox(Grid* grid, int width, int height, const std::string& caption, bool unicode);
// The cells a button "[ text ]" takes.
int ButtonWidth(const char* text);
// A button at (column, row), its mnemonic underlined; answers its width.
int Button(Grid* grid, int column, int row, const char* text, bool focused);
// A one-row text field showing the end of text, clipped to width (nothing when there is no
// room); answers the caret's column.
int Field(Grid* grid, int column, int row, int width, const std::string& text, bool unicode);
// Typing into a field: printable bytes, Backspace; answers true when the key was taken.
bool EditKey(std::string* text, const KeyEvent& key, size_t limit);
// A press of the left button.
bool IsPress(const InputEvent& e);

}  // namespace platform::terminal
