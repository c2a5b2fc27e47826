// The terminal's native pieces that can be checked alone: the clipboard escape and its text,
// and the PDF the print dialog's file destination writes.
#include <gtest/gtest.h>

#include <string>

#include "platform/terminal/clipboard.h"
#include "platform/terminal/printer.h"

namespace {

TEST(TerminalClipboard, EscapeCarriesTheTextInBase64) {
  using platform::terminal::ClipboardEscape;
  EXPECT_EQ(ClipboardEscape(""), "\x1b]52;c;\x07");
  EXPECT_EQ(ClipboardEscape("h"), "\x1b]52;c;aA==\x07");
  EXPECT_EQ(ClipboardEscape("hi"), "\x1b]52;c;aGk=\x07");
  EXPECT_EQ(ClipboardEscape("hi!\n"), "\x1b]52;c;aGkhCg==\x07");
}

TEST(TerminalClipboard, TextKeepsUtf8AndShowsOtherBytesAsTheScreenDoes) {
  using platform::terminal::ClipboardText;
  const std::string bytes("a\tb\r\n\xc3\xa9\x82\x01\x00zz", 11);
  EXPECT_EQ(ClipboardText(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
            "a\tb\r\n\xc3\xa9\xc3\xa9\xe2\x98\xba");
}

TEST(TerminalPdf, ObjectsAreWhereTheTableSays) {
  using platform::terminal::PageRow;
  const std::string pdf = platform::terminal::PdfDocument(
      {{PageRow{0, 0, "first (line)"}, PageRow{0, 12, "second \\ line"}},
       {PageRow{6, 0, "p2 \x82 \xc3\xa9 \xe2\x82\xac"}}});
  ASSERT_EQ(pdf.rfind("%PDF-1.4\n", 0), 0u);
  EXPECT_NE(pdf.find("/Count 2"), std::string::npos);
  EXPECT_NE(pdf.find("(first \\(line\\)) Tj"), std::string::npos);
  EXPECT_NE(pdf.find("(second \\\\ line) Tj"), std::string::npos);
  // Code page 437's e acute and UTF-8's as Latin-1; what the font lacks as '?'.
  EXPECT_NE(pdf.find("(p2 \\351 \\351 ?) Tj"), std::string::npos);
  // Every offset of the cross-reference table points at its object.
  const size_t xref = pdf.find("xref\n");
  ASSERT_NE(xref, std::string::npos);
  const size_t start = std::stoul(pdf.substr(pdf.find("startxref\n") + 10));
  EXPECT_EQ(start, xref);
  size_t at = pdf.find("0000000000 65535 f \n", xref) + 20;
  for (int object = 1; object <= 7; ++object) {
    const size_t offset = std::stoul(pdf.substr(at, 10));
    EXPECT_EQ(
        pdf.compare(offset, std::to_string(object).size() + 6, std::to_string(object) + " 0 obj"),
        0)
        << object;
    at += 20;
  }
}

}  // namespace
