// The state report's forms: colours red first, texts escaped (a null one as null), none as -1,
// addresses as offsets from the buffer, the tables up to their ends.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "fileaccess/filewindow.h"
#include "platform/headless/headless.h"
#include "shell/shell.h"
#include "shell/viewer.h"
#include "tests/line_support.h"

namespace {

LRESULT PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(window, message, wParam, lParam);
}

// A main window of the viewer's class whose record the test fills in by hand.
class StateReport : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASS wc;
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = kMainClassName;
    RegisterClass(&wc);
    window_ = CreateWindow(kMainClassName, "", WS_OVERLAPPEDWINDOW, 0, 0, 200, 200, nullptr,
                           nullptr, nullptr, record_.get());
    ASSERT_NE(window_, nullptr);
  }
  void TearDown() override { DestroyWindow(window_); }
  // The value as the state report writes it.
  std::string Value(const std::string& name) {
    const std::string line = session_.Run("state " + name);
    const std::string start = name + "=";
    if (line.compare(0, start.size(), start) != 0 || line.back() != '\n') return "? " + line;
    return line.substr(start.size(), line.size() - start.size() - 1);
  }
  platform::headless::Session session_{nullptr, ReportStateField};
  std::unique_ptr<Viewer> record_ = std::make_unique<Viewer>();
  Viewer& viewer = *record_;
  HWND window_ = nullptr;
};

TEST_F(StateReport, FieldForms) {
  viewer.view.colors.textColor = 0x000000FF;
  viewer.view.colors.backgroundColor = 0x00123456;
  std::strcpy(viewer.document.fileName, "a\\b\"c\x01\xff");
  viewer.view.mark.markFirst = kNoLine;
  viewer.view.topLine = LineNumber(65535);
  viewer.document.fileSize = 5000000000LL;
  viewer.shell.openDialogRecord.lpstrFilter = "Any\0*.*\0";  // and the literal's NUL
  struct Case {
    const char* name;
    const char* expected;
  };
  const Case cases[] = {
      {"textColor", "#FF0000"},
      {"backgroundColor", "#563412"},
      {"fileName", "\"a\\\\b\\\"c\\x01\\xff\""},
      {"markFirst", "-1"},
      {"topLine", "65535"},
      {"fileSize", "5000000000"},
      {"windowTitle", "\" Quilvane \""},
      {"topAddress", "-1"},
      {"dataEnd", "-1"},
      {"textExtensions", "\"DOC,TXT,ASM,C,BAS,DLG,DEF,H\""},
      {"openDialogRecord.lpstrFilter", "\"Any\\x00*.*\\x00\\x00\""},
      {"openDialogRecord.lpstrCustomFilter", "null"},
  };
  for (const Case& c : cases) EXPECT_EQ(Value(c.name), c.expected) << c.name;
}

TEST_F(StateReport, TablesAndAddresses) {
  uint8_t buffer[64] = {};
  uint16_t lines[8] = {0, 16, 32, kLineTableEnd, 7, 7, 7, 7};
  viewer.document.window.buffer = buffer;
  viewer.document.window.dataEnd = buffer + 40;
  viewer.document.window.LineTable = lines;
  // Rows of a 40000-byte document: the entries follow from its size.
  viewer.document.window.rowScheme = RowScheme::hexRows;
  viewer.document.window.documentSize = 40000;
  viewer.document.window.blockCount = 3;
  viewer.view.topAddress = buffer + 16;
  EXPECT_EQ(Value("LineTable"), "0,16,32");
  EXPECT_EQ(Value("BlockTable"), "1024,2048,2500");
  EXPECT_EQ(Value("dataEnd"), "40");
  EXPECT_EQ(Value("topAddress"), "16");
  EXPECT_EQ(Value("buffer"), "0");
}

// The FileWindow's memory handles are fields like the shell's handles: set or null.
TEST_F(StateReport, WindowHandles) {
  EXPECT_EQ(Value("bufferHandle"), "null");
  EXPECT_EQ(Value("lineTableHandle"), "null");
  viewer.document.window.bufferHandle = GlobalAlloc(GMEM_MOVEABLE, 16);
  viewer.document.window.lineTableHandle = GlobalAlloc(GMEM_MOVEABLE, 16);
  EXPECT_EQ(Value("bufferHandle"), "set");
  EXPECT_EQ(Value("lineTableHandle"), "set");
  GlobalFree(viewer.document.window.bufferHandle);
  GlobalFree(viewer.document.window.lineTableHandle);
}

TEST_F(StateReport, UnknownNameIsRefused) {
  std::string value = "untouched";
  bool text = true;
  EXPECT_FALSE(ReportStateField("noSuchField", &value, &text));
  EXPECT_FALSE(ReportStateField("", &value, &text));
  EXPECT_EQ(value, "untouched");
  EXPECT_TRUE(text);
}

}  // namespace
