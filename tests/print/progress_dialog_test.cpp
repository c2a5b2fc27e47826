// The printing progress dialog on its own: where it opens, what it shows, and that any command
// it gets (Cancel, Enter, Esc) stops the job through the abort procedure while the dialog
// itself stays until the job takes it down.
#include <string>

#include "tests/line_support.h"
#include "tests/support/viewer_fixture.h"

namespace {

class ProgressDialogTest : public qvtest::ViewerTest,
                           public ::testing::WithParamInterface<const char*> {};

TEST_P(ProgressDialogTest, ShowsTheFileAndStopsTheJobOnAnyCommandWithoutClosing) {
  Open("one\ntwo\n", "report.txt");
  // A finished job leaves no cancel behind.
  Queue("printdlg ok");
  Run("command " + std::to_string(IDM_PRINTFILE));
  HWND dialog = CreateDialogParam(viewer.shell.instance, "PRNTACTV", window(), PRTABORTDLG,
                                  viewer.document.fileName);
  ASSERT_NE(dialog, nullptr);
  Run("");
  RECT outer;
  GetWindowRect(dialog, &outer);
  // 90 x 64 units of 2 pixels on a 640 x 480 screen: x = 230, then 234, then 232.
  EXPECT_EQ(outer.left, 232);
  EXPECT_EQ(outer.top, 176);
  EXPECT_EQ(outer.right - outer.left, 180);
  char shown[kPathSize] = {};
  GetDlgItemText(dialog, IDC_PRINT_FILENAME, shown, sizeof shown);
  EXPECT_STREQ(shown, viewer.document.fileName);
  EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDCANCEL));

  EXPECT_EQ(PRTABORTPROC(nullptr, 0), TRUE);  // nothing pressed: go on spooling
  Run(GetParam());
  EXPECT_EQ(PRTABORTPROC(nullptr, 0), FALSE);
  EXPECT_TRUE(IsWindow(dialog));
  DestroyWindow(dialog);
}

INSTANTIATE_TEST_SUITE_P(Commands, ProgressDialogTest,
                         ::testing::Values("click 2", "key Enter", "key Esc"));

}  // namespace
