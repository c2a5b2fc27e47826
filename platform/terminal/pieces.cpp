// The drawing and typing the terminal's native pieces share (see pieces.h).
#include "platform/terminal/pieces.h"

#include <algorithm>

#include "platform/terminal/glyphs.h"

namespace platform::terminal {

int ButtonWidth(const char* text) {
  // The 4 are a bracket and a blank on each side: "[ OK ]" is 6 wide.
  return static_cast<int>(ShownText(text).size()) + 4;
}

CellRect CentredBox(Grid* grid, int width, int height, const std::string& caption, bool unicode) {
  // A box larger than the grid starts at 0 and is cut to the grid's size.
  CellRect r{std::max(0, (grid->Columns() - width) / 2), std::max(0, (grid->Rows() - height) / 2),
             std::min(width, grid->Columns()), std::min(height, grid->Rows())};
  grid->Fill(r.column, r.row, r.width, r.height, kBlack, kFace);
  DrawBox(grid, r, kBlack, kFace, unicode);
  if (!caption.empty()) {
    const std::string text = " " + caption + " ";
    // The caption is cut to leave both corners of the frame. In a box 70 wide, " Open " takes 6
    // columns and starts 32 in.
    const int n = std::min<int>(static_cast<int>(text.size()), r.width - 2);
    grid->Text(r.column + (r.width - n) / 2, r.row, text, kBlack, kFace, kBold, n);
  }
  return r;
}

int Button(Grid* grid, int column, int row, const char* text, bool focused) {
  const COLORREF fg = focused ? kWhite : kBlack, bg = focused ? kSelection : kFace;
  const int width = ButtonWidth(text);
  grid->Fill(column, row, width, 1, fg, bg);
  grid->Put(column, row, U'[', fg, bg);
  grid->Put(column + width - 1, row, U']', fg, bg);
  size_t mnemonic = 0;
  // ShownText supplies both the text to draw and the index to underline.
  const std::string shown = ShownText(text, &mnemonic);
  for (size_t i = 0; i < shown.size(); ++i)
    grid->Put(column + 2 + static_cast<int>(i), row, static_cast<unsigned char>(shown[i]), fg, bg,
              i == mnemonic ? kUnderline : 0);
  return width;
}

int Field(Grid* grid, int column, int row, int width, const std::string& text, bool unicode) {
  grid->Fill(column, row, width, 1, kBlack, kField);
  // A field squeezed to nothing by a narrow terminal shows nothing (the caret at its start).
  const int shown = std::clamp<int>(static_cast<int>(text.size()), 0, std::max(0, width - 1));
  const std::string tail = text.substr(text.size() - static_cast<size_t>(shown));
  for (int i = 0; i < shown; ++i)
    grid->Put(column + i, row, Glyph(static_cast<uint8_t>(tail[static_cast<size_t>(i)]), unicode),
              kBlack, kField);
  return column + shown;
}

// True means the key belongs to the field, even if nothing changed, as with Backspace on empty
// text or a character at the limit. The Open dialog moves the focus to the name on true.
bool EditKey(std::string* text, const KeyEvent& key, size_t limit) {
  // Alt and Control combinations are left to the caller as shortcuts.
  if (key.alt || key.control) return false;
  if (key.virtualKey == VK_BACK) {
    if (!text->empty()) text->pop_back();
    return true;
  }
  if (key.character >= 0x20 && key.character != 0x7F && key.virtualKey != VK_RETURN &&
      key.virtualKey != VK_TAB && key.virtualKey != VK_ESCAPE) {
    if (text->size() < limit) text->push_back(static_cast<char>(key.character));
    return true;
  }
  return false;
}

bool IsPress(const InputEvent& e) {
  return e.type == InputEvent::Type::Mouse && e.mouse.kind == MouseKind::Press &&
         e.mouse.button == 0;
}

}  // namespace platform::terminal
