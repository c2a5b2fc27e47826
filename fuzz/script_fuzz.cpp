// The automation script reader on any bytes: it never crashes or hangs, every word it gives is
// well formed, and a word written with the report's quoting reads back as itself.
#include <sstream>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/headless/script.h"

namespace {

using platform::headless::ParseLine;
using platform::headless::Quote;
using platform::headless::ScriptLine;

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

void CheckLine(const ScriptLine& line) {
  if (line.words.size() != line.quoted.size()) __builtin_trap();
  for (size_t i = 0; i < line.words.size(); ++i) {
    if (line.quoted[i]) continue;
    // A plain word is a non-empty run without blanks.
    if (line.words[i].empty()) __builtin_trap();
    for (char c : line.words[i]) {
      if (IsBlank(c)) __builtin_trap();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  // The whole input as one line, and as a script read line by line.
  CheckLine(ParseLine(bytes, 1));
  std::istringstream script(bytes);
  platform::headless::LineReader reader(&script);
  int last = 0;
  while (auto line = reader.Next()) {
    if (line->number <= last) __builtin_trap();  // numbers rise: no line is read twice
    last = line->number;
    CheckLine(*line);
  }

  // Round trip: a plain word, then the input's bytes quoted, then another plain word.
  fuzz::Input in(data, size);
  const std::string word = in.Rest();
  const ScriptLine back = ParseLine("say " + Quote(word) + "\t\"\" end", 7);
  if (!back.error.empty() || back.words.size() != 4) __builtin_trap();
  if (back.words[0] != "say" || back.quoted[0]) __builtin_trap();
  if (back.words[1] != word || !back.quoted[1]) __builtin_trap();
  if (!back.words[2].empty() || !back.quoted[2]) __builtin_trap();
  if (back.words[3] != "end" || back.quoted[3]) __builtin_trap();
  return 0;
}
