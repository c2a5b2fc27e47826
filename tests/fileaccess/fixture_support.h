// Fixtures for the file access tests: files written to a scratch directory, a document loaded
// as text or as rows without classification, and a plain reading of the file to compare with.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fileaccess/document.h"
#include "fileaccess/filewindow.h"
#include "tests/support/reference_lines.h"
#include "tests/support/scratch_dir.h"

namespace fixture {

using ScratchDir = qvtest::ScratchDir;

// Every test has a document of its own, with no buffers, and releases them at the end.
class FileAccessTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Loads bytes as a text document (lines) or a binary one (rows) through LoadDocument, the
  // file type chosen by hand so that no classification or warning takes part.
  void Load(const std::string& bytes, RowScheme scheme, const std::string& name = "doc.dat");
  // File offset of an address in the window.
  uint64_t OffsetOf(const uint8_t* address) const;
  // The window's bytes as they should be: the file's bytes from bufferFileOffset on.
  void ExpectWindowMatchesFile() const;

  Document doc;
  DisplayOptions options;
  View view;  // what the view would hand the window: its page height
  ScratchDir dir_;
  std::string bytes_;
  std::string path_;
};

using qvtest::Lines;
using qvtest::Rows;
using qvtest::TextLines;

// n bytes of line text: letters, with an LF after each line of a length drawn from lengths.
std::string Pattern(size_t n, size_t lineLength);

}  // namespace fixture
