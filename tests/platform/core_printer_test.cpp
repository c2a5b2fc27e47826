// The printer escapes with the job's abort procedure, the print dialog's context and device
// names, and the clipboard's hand-over of its block.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/platform/core_support.h"

namespace core_test {
namespace {

struct AbortRecord {
  std::vector<BOOL> answers;  // one per call; none left: go on
  PrinterLog* log = nullptr;
};

AbortRecord& Abort() {
  static AbortRecord rec;
  return rec;
}

BOOL TestAbortProc(HDC, int) {
  AbortRecord& rec = Abort();
  rec.log->events.push_back("abortproc");
  if (rec.answers.empty()) return TRUE;
  const BOOL answer = rec.answers.front();
  rec.answers.erase(rec.answers.begin());
  return answer;
}

class CorePrinter : public ::testing::Test {
 protected:
  CoreFixture core;

  HDC Printer() {
    PRINTDLG pd;
    pd.Flags = PD_RETURNDC;
    EXPECT_EQ(PrintDlg(&pd), TRUE);
    if (pd.hDevNames != nullptr) GlobalFree(pd.hDevNames);
    return pd.hDC;
  }
};

TEST_F(CorePrinter, EscapesCallTheAbortProcedureWhileEachPageSpools) {
  struct Case {
    std::vector<BOOL> answers;
    int failPage;
    std::vector<int> results;  // STARTDOC, then each NEWFRAME, then ENDDOC (when reached)
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {{},
       0,
       {1, 1, 1, 1},
       {"start Quilvane text", "text 12 A", "spool 1", "abortproc", "page 1", "spool 2",
        "abortproc", "page 2", "end"}},
      {{TRUE, FALSE},
       0,
       {1, 1, SP_APPABORT},
       {"start Quilvane text", "text 12 A", "spool 1", "abortproc", "page 1", "spool 2",
        "abortproc", "abort"}},
      {{},
       2,
       {1, 1, SP_ERROR},
       {"start Quilvane text", "text 12 A", "spool 1", "abortproc", "page 1", "spool 2",
        "abortproc", "page 2", "abort"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failPage);
    core.backend.printer = PrinterLog{};
    core.backend.printer.failPage = c.failPage;
    Abort() = AbortRecord{c.answers, &core.backend.printer};
    HDC dc = Printer();
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 792);
    EXPECT_GT(Escape(dc, SETABORTPROC, 0, reinterpret_cast<const void*>(&TestAbortProc), nullptr),
              0);
    std::vector<int> results;
    const char name[] = "Quilvane text";
    results.push_back(Escape(dc, STARTDOC, static_cast<int>(std::strlen(name)), name, nullptr));
    TextOut(dc, 0, 12, "A", 1);
    for (int page = 0; page < 2 && results.back() > 0; ++page) {
      results.push_back(Escape(dc, NEWFRAME, 0, nullptr, nullptr));
    }
    if (results.back() > 0) results.push_back(Escape(dc, ENDDOC, 0, nullptr, nullptr));
    EXPECT_EQ(results, c.results);
    EXPECT_EQ(core.backend.printer.events, c.events);
    EXPECT_EQ(DeleteDC(dc), TRUE);
  }
}

TEST_F(CorePrinter, AStartRefusedOrCancelledIsNegativeAndStartsNoJob) {
  // A device that refuses gives SP_ERROR; a user who chose no file, SP_USERABORT.
  for (const auto& [answer, code] :
       {std::pair{platform::PrinterDevice::JobStart::refused, SP_ERROR},
        std::pair{platform::PrinterDevice::JobStart::cancelled, SP_USERABORT}}) {
    core.backend.printer.startAnswer = answer;
    HDC dc = Printer();
    EXPECT_EQ(Escape(dc, STARTDOC, 4, "name", nullptr), code);
    EXPECT_LT(Escape(dc, NEWFRAME, 0, nullptr, nullptr), 0);  // no job to end a page of
    DeleteDC(dc);
  }
}

TEST_F(CorePrinter, PrintDialogNamesTheChosenDevice) {
  PRINTDLG pd;
  pd.Flags = PD_PRINTSETUP;
  ASSERT_EQ(PrintDlg(&pd), TRUE);
  EXPECT_EQ(pd.hDC, nullptr);
  ASSERT_NE(pd.hDevNames, nullptr);
  const auto* names = static_cast<const DEVNAMES*>(GlobalLock(pd.hDevNames));
  const char* base = reinterpret_cast<const char*>(names);
  HDC dc = CreateDC(base + names->wDriverOffset, base + names->wDeviceOffset,
                    base + names->wOutputOffset, nullptr);
  GlobalUnlock(pd.hDevNames);
  GlobalFree(pd.hDevNames);
  ASSERT_NE(dc, nullptr);
  // The context is the device the dialog chose, not a new one opened by name.
  EXPECT_EQ(core.backend.events, std::vector<std::string>{"printdialog setup"});
  DeleteDC(dc);
  core.backend.printDialogCancels = true;
  PRINTDLG cancelled;
  cancelled.Flags = PD_RETURNDC;
  EXPECT_EQ(PrintDlg(&cancelled), FALSE);
  EXPECT_EQ(cancelled.hDC, nullptr);
}

HGLOBAL Block(const char* bytes, size_t size) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  std::memcpy(GlobalLock(block), bytes, size);
  GlobalUnlock(block);
  return block;
}

TEST_F(CorePrinter, ClipboardTakesTheWholeBlock) {
  const std::string cases[] = {std::string("ab\0cd", 5), std::string("abc", 3),
                               std::string("\0", 1)};
  for (const std::string& block : cases) {
    ASSERT_EQ(OpenClipboard(nullptr), TRUE);
    EXPECT_EQ(EmptyClipboard(), TRUE);
    EXPECT_NE(SetClipboardData(CF_TEXT, Block(block.data(), block.size())), nullptr);
    EXPECT_EQ(CloseClipboard(), TRUE);
    // The block's size and bytes, exactly; the block itself is gone (the clipboard owned it).
    EXPECT_EQ(std::string(core.backend.clipboard.begin(), core.backend.clipboard.end()), block);
  }
}

TEST_F(CorePrinter, ClipboardRefusals) {
  platform::ArmFailure(platform::Failure::OpenClipboard, 1);
  EXPECT_EQ(OpenClipboard(nullptr), FALSE);
  EXPECT_EQ(OpenClipboard(nullptr), TRUE);     // only the next one failed
  HWND other = reinterpret_cast<HWND>(&core);  // any other owner
  EXPECT_EQ(OpenClipboard(other), FALSE);      // open already
  EXPECT_EQ(CloseClipboard(), TRUE);
  EXPECT_EQ(CloseClipboard(), FALSE);
  EXPECT_EQ(SetClipboardData(CF_TEXT, Block("x", 2)), nullptr);  // not open: freed, not taken
  EXPECT_TRUE(core.backend.clipboard.empty());
}

}  // namespace
}  // namespace core_test
