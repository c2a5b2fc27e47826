// The message box in the terminal: the box's text wrapped to the terminal, its icon as a
// letter, its buttons; its keys are every box's (MessageBoxKey).
#include <algorithm>
#include <utility>

#include "platform/terminal/backend.h"
#include "platform/terminal/pieces.h"

namespace platform::terminal {
namespace {

// How a message box's icon shows: a letter in its colour (none without an icon).
std::pair<const char*, COLORREF> IconMark(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Stop:
      return {"X", 0x0000C0};
    case MessageIcon::Question:
      return {"?", kSelection};
    case MessageIcon::Exclamation:
      return {"!", 0x0080C0};
    case MessageIcon::Information:
      return {"i", kSelection};
    case MessageIcon::None:
      break;
  }
  // None leaves the switch and gets a null mark, which MessageBox tests before it draws the icon
  // or sets cells aside for it.
  return {nullptr, kBlack};
}

// Lines of a message wrapped at width.
std::vector<std::string> MessageLines(const std::string& text, int width) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    size_t end = text.find('\n', start);
    std::string line =
        text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    while (static_cast<int>(line.size()) > width) {
      // The search starts at index width, one past the last cell, so a word ending exactly at the
      // edge stays whole: with width 10, a blank at index 10 gives a line of 10 characters. A
      // blank at index 0 would push an empty line, so such text is cut at width instead.
      size_t cut = line.rfind(' ', static_cast<size_t>(width));
      if (cut == std::string::npos || cut == 0) cut = static_cast<size_t>(width);
      lines.push_back(line.substr(0, cut));
      line = line.substr(cut + (line[cut] == ' ' ? 1 : 0));
    }
    lines.push_back(line);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

}  // namespace

// paint works out the layout anew from the grid it is given and leaves each button's cells in
// buttons, where handle looks up a press. Both share focus, and handle answers true once answer
// holds the result. A request without buttons answers 0 and shows nothing.
int TerminalBackend::MessageBox(HWND, const MessageBoxRequest& request) {
  const std::string& text = request.text;
  const std::string& caption = request.caption;
  const std::vector<MessageButton>& choices = request.buttons;
  if (choices.empty()) return 0;
  int focus = 0;
  const std::pair<const char*, COLORREF> mark = IconMark(request.icon);
  const char* const icon = mark.first;
  const COLORREF iconColor = mark.second;
  int answer = -1;
  std::vector<CellRect> buttons(choices.size());
  const auto paint = [&](Grid& grid, int*, int*) {
    const int maxWidth = std::max(10, std::min(70, grid.Columns() - 8));
    const std::vector<std::string> lines = MessageLines(text, maxWidth);
    int textWidth = 0;
    for (const std::string& l : lines)
      textWidth = std::max<int>(textWidth, static_cast<int>(l.size()));
    int buttonsWidth = 0;
    for (const MessageButton& c : choices) buttonsWidth += ButtonWidth(c.label) + 1;
    const int iconWidth = icon ? 4 : 0;
    // buttonsWidth includes a gap after the last button, hence 3 here against 4 for the text:
    // either way the frame and one blank fit on each side.
    const int width = std::max(
        {textWidth + iconWidth + 4, buttonsWidth + 3, static_cast<int>(caption.size()) + 6});
    const int height = static_cast<int>(lines.size()) + 5;
    const CellRect box = CentredBox(&grid, width, height, caption, unicode_);
    if (icon) grid.Text(box.column + 2, box.row + 2, icon, kWhite, iconColor, kBold);
    for (size_t i = 0; i < lines.size(); ++i)
      grid.Text(box.column + 2 + iconWidth, box.row + 2 + static_cast<int>(i), lines[i], kBlack,
                kFace, 0, box.width - 4 - iconWidth);
    // The 1 takes back the gap after the last button. Buttons of 6 and 10 cells give buttonsWidth
    // 18; in a box of 30 they start at (30 - 18 + 1) / 2 = 6 and leave 7 cells on the right.
    int column = box.column + (box.width - buttonsWidth + 1) / 2;
    const int row = box.row + box.height - 2;
    for (size_t i = 0; i < choices.size(); ++i) {
      const int w = Button(&grid, column, row, choices[i].label, static_cast<int>(i) == focus);
      buttons[i] = CellRect{column, row, w, 1};
      column += w + 1;
    }
  };
  const auto handle = [&](const InputEvent& e) {
    if (IsPress(e)) {
      for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i].Contains(e.mouse.column, e.mouse.row)) {
          answer = choices[i].id;
          return true;
        }
      return false;
    }
    if (e.type != InputEvent::Type::Key) return false;
    // It gets the address of focus, so a key can move the focus without giving an answer; a
    // negative result keeps the box open.
    const int pressed =
        MessageBoxKey(request, &focus, e.key.virtualKey, e.key.character, Modifiers(e.key));
    if (pressed < 0) return false;
    answer = pressed;  // 0 for Esc: closed without a button, the core answers the box's Esc
    return true;
  };
  // The terminal went away: closed without a button.
  if (!RunPiece(paint, handle) || answer < 0) return 0;
  return answer;
}

}  // namespace platform::terminal
