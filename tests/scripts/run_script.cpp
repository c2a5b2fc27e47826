// Runs one automation script and compares its report with the expected one.
//
//   run_script QUILVANE SCRIPT.qvs EXPECTED WORK [SOURCE_DIR]
//
// WORK is emptied, then filled as the script's header says, and becomes the current directory
// of `QUILVANE --headless --module WORK/quilvane --script SCRIPT -- ARGS`, with QV_SOURCE_DIR
// set to SOURCE_DIR. The report (standard output) must equal EXPECTED byte for byte; on a
// mismatch a unified diff is printed and the run fails. The exit code must agree with the
// report's last line (`exit N`, or 2 after a `script error`). The report is also kept as
// WORK/../NAME.actual.
//
// Re-recording an expected report on purpose: run the script's test with QV_RECORD=1, e.g.
//   QV_RECORD=1 ctest --test-dir build -R '^script\.NAME$'
// The report then replaces EXPECTED (the exit code is still checked); read `git diff` of the
// .expected file before committing it.
//
// The header is the block of comment and blank lines at the top of the script. These lines in
// it set up the run (the automation mode itself skips them as comments):
//
//   # args: WORDS...            the command-line words (shell-like quoting: "a b" is one word)
//   # module: PATH              the module path, relative to WORK (default: quilvane)
//   # file NAME "BYTES"         creates WORK/NAME with BYTES, written with the script's escapes
//                               \\ \" \n \r \t \xHH (directories are created as needed)
//   # copy NAME FROM            copies SOURCE_DIR/FROM to WORK/NAME
//   # generate NAME SIZE PATTERN
//                               creates WORK/NAME of SIZE bytes after PATTERN:
//                                 lines  numbered text lines "0000000 text line\n" (18 bytes each,
//                                        numbered from 0; the last one is cut at SIZE)
//                                 zeros  all 0x00
//                                 bytes  0x00, 0x01 ... 0xFF, 0x00 ... repeating
//                                 lf     all LF (0x0A)
//                                 holes  all 0x00, written as one hole (takes no disk)
//
// The absolute path of WORK is written as WORK in the report before it is compared, so the
// expected reports do not depend on where the build lies.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kTimeoutSeconds = 100;

[[noreturn]] void Die(const std::string& why) {
  std::cerr << "run_script: " << why << "\n";
  std::exit(1);
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Die("cannot read " + path.string());
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  if (!out) Die("cannot write " + path.string());
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The script's escapes: \\ \" \n \r \t \xHH (one or two hex digits); others stay as written.
std::string Unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char next = text[++i];
    switch (next) {
      case '\\':
      case '"':
        out += next;
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case 'x': {
        int value = 0, digits = 0;
        while (digits < 2 && i + 1 < text.size() && HexValue(text[i + 1]) >= 0) {
          value = value * 16 + HexValue(text[++i]);
          ++digits;
        }
        if (digits == 0) {
          out += "\\x";
        } else {
          out += static_cast<char>(value);
        }
        break;
      }
      default:
        out += '\\';
        out += next;
        break;
    }
  }
  return out;
}

// Shell-like words: blanks separate, "..." and '...' group, a backslash takes the next byte.
std::vector<std::string> SplitWords(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ' ' || c == '\t') {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else if (c == '"' || c == '\'') {
      inWord = true;
      for (++i; i < text.size() && text[i] != c; ++i) {
        if (c == '"' && text[i] == '\\' && i + 1 < text.size()) ++i;
        word += text[i];
      }
    } else if (c == '\\' && i + 1 < text.size()) {
      inWord = true;
      word += text[++i];
    } else {
      inWord = true;
      word += c;
    }
  }
  if (inWord) words.push_back(word);
  return words;
}

std::string Generate(uint64_t size, const std::string& pattern) {
  std::string bytes;
  bytes.reserve(size);
  if (pattern == "zeros") {
    bytes.assign(size, '\0');
  } else if (pattern == "lf") {
    bytes.assign(size, '\n');
  } else if (pattern == "bytes") {
    for (uint64_t i = 0; i < size; ++i) bytes += static_cast<char>(i & 0xFF);
  } else if (pattern == "lines") {
    char line[64];
    for (unsigned long long n = 0; bytes.size() < size; ++n) {
      std::snprintf(line, sizeof line, "%07llu text line\n", n);
      bytes += line;
    }
    bytes.resize(size);
  } else {
    Die("unknown pattern " + pattern);
  }
  return bytes;
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string TrimBlanks(std::string text) {
  while (!text.empty() && IsBlank(text.back())) text.pop_back();
  size_t start = 0;
  while (start < text.size() && IsBlank(text[start])) ++start;
  return text.substr(start);
}

// The blank-separated words of text.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// After "# KEYWORD" at the start of line, at least one blank: answers what follows.
bool After(const std::string& line, const std::string& keyword, std::string* rest) {
  const std::string start = "# " + keyword;
  if (line.rfind(start, 0) != 0 || line.size() == start.size() || !IsBlank(line[start.size()]))
    return false;
  *rest = line.substr(start.size());
  return true;
}

bool IsHeaderLine(const std::string& line) {
  const std::string text = TrimBlanks(line);
  return text.empty() || text[0] == '#';
}

// Sets up WORK from the script's header; answers the command-line words and the module path.
void ReadHeader(const std::string& script, const fs::path& work, const fs::path& source,
                std::vector<std::string>* args, std::string* module) {
  std::istringstream lines(script);
  std::string line;
  while (std::getline(lines, line)) {
    std::erase(line, '\r');
    if (!IsHeaderLine(line)) break;
    std::string rest;
    if (line.rfind("# args:", 0) == 0) {
      *args = SplitWords(line.substr(7));
      continue;
    }
    if (line.rfind("# module:", 0) == 0 && !TrimBlanks(line.substr(9)).empty()) {
      *module = TrimBlanks(line.substr(9));
      continue;
    }
    if (After(line, "file", &rest)) {
      // NAME "BYTES": the bytes run to the last quote, blanks only after it.
      rest = TrimBlanks(rest);
      const size_t blank = rest.find_first_of(" \t");
      const std::string name = rest.substr(0, blank);
      const std::string bytes = blank == std::string::npos ? "" : TrimBlanks(rest.substr(blank));
      if (bytes.size() >= 2 && bytes.front() == '"' && bytes.back() == '"') {
        WriteFile(work / name, Unescape(bytes.substr(1, bytes.size() - 2)));
        continue;
      }
    }
    if (After(line, "copy", &rest)) {
      const std::vector<std::string> words = Words(rest);
      if (words.size() == 2) {
        const fs::path to = work / words[0];
        fs::create_directories(to.parent_path());
        std::error_code error;
        fs::copy_file(source / words[1], to, fs::copy_options::overwrite_existing, error);
        if (error) Die("cannot copy " + (source / words[1]).string() + ": " + error.message());
        continue;
      }
    }
    if (After(line, "generate", &rest)) {
      const std::vector<std::string> words = Words(rest);
      if (words.size() == 3 && !words[1].empty() &&
          words[1].find_first_not_of("0123456789") == std::string::npos &&
          words[2].find_first_not_of("abcdefghijklmnopqrstuvwxyz") == std::string::npos) {
        if (words[2] == "holes") {
          // A file of any size at once: the system reads its holes as zeros.
          WriteFile(work / words[0], "");
          fs::resize_file(work / words[0], std::stoull(words[1]));
        } else {
          WriteFile(work / words[0], Generate(std::stoull(words[1]), words[2]));
        }
        continue;
      }
    }
    for (const char* keyword : {"args", "module", "file", "copy", "generate"}) {
      if (line.rfind(std::string("# ") + keyword, 0) == 0)
        Die("cannot read the header line: " + line);
    }
  }
}

struct Outcome {
  std::string report, errors;
  int code = -1;
};

// Runs the program in work; its standard output and error are collected in files there so
// that neither pipe can fill up.
Outcome Run(const std::vector<std::string>& command, const fs::path& work, const fs::path& source) {
  const fs::path out = work.parent_path() / (work.filename().string() + ".stdout");
  const fs::path err = work.parent_path() / (work.filename().string() + ".stderr");
  const pid_t child = fork();
  if (child < 0) Die("cannot start the program");
  if (child == 0) {
    const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int nullFd = open("/dev/null", O_RDONLY);
    if (outFd < 0 || errFd < 0 || nullFd < 0 || chdir(work.c_str()) != 0) _exit(127);
    dup2(nullFd, 0);
    dup2(outFd, 1);
    dup2(errFd, 2);
    setenv("QV_SOURCE_DIR", source.c_str(), 1);
    std::vector<char*> argv;
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kTimeoutSeconds);
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      Die("the program ran longer than " + std::to_string(kTimeoutSeconds) + " s");
    }
    poll(nullptr, 0, 10);
  }
  Outcome outcome;
  outcome.report = ReadFile(out);
  outcome.errors = ReadFile(err);
  fs::remove(out);
  fs::remove(err);
  outcome.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

void ReplaceAll(std::string* text, const std::string& from, const std::string& to) {
  if (from.empty()) return;
  for (size_t at = text->find(from); at != std::string::npos; at = text->find(from, at + to.size()))
    text->replace(at, from.size(), to);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5 || argc > 6) {
    std::cerr << "usage: run_script QUILVANE SCRIPT.qvs EXPECTED WORK [SOURCE_DIR]\n";
    return 1;
  }
  const fs::path quilvane = fs::absolute(argv[1]);
  const fs::path script = fs::absolute(argv[2]);
  const fs::path expectedPath = argv[3];
  const fs::path work = fs::absolute(argv[4]).lexically_normal();
  const fs::path source = argc == 6 ? fs::path(argv[5]) : fs::path();
  const std::string name = script.stem().string();

  fs::remove_all(work);
  fs::create_directories(work);

  std::vector<std::string> args;
  std::string module = "quilvane";
  ReadHeader(ReadFile(script), work, source, &args, &module);

  std::vector<std::string> command = {
      quilvane.string(), "--headless",    "--module", (work / module).string(),
      "--script",        script.string(), "--"};
  command.insert(command.end(), args.begin(), args.end());
  Outcome outcome = Run(command, work, source);
  ReplaceAll(&outcome.report, work.string(), "WORK");
  const fs::path actual = work.parent_path() / (name + ".actual");
  WriteFile(actual, outcome.report);

  const char* record = std::getenv("QV_RECORD");
  if (record != nullptr && std::strcmp(record, "1") == 0) {
    WriteFile(expectedPath, outcome.report);
    std::cout << "re-recorded " << expectedPath.string() << "\n";
  }
  const std::string expected = ReadFile(expectedPath);
  if (outcome.report != expected) {
    std::fflush(stdout);
    const std::string diff = "diff -u '" + expectedPath.string() + "' '" + actual.string() + "'";
    if (std::system(diff.c_str()) == -1) std::cout << "(diff could not run)\n";
    if (!outcome.errors.empty()) std::cout << "standard error:\n" << outcome.errors;
    std::cout << "The report of " << name << " differs from " << expectedPath.string()
              << " (the whole report is in " << actual.string() << ")\n";
    return 1;
  }

  // The exit code must be the one the report ends with.
  const std::string& report = outcome.report;
  const size_t start = report.size() < 2 ? 0 : report.rfind('\n', report.size() - 2) + 1;
  const std::string last = report.substr(start);
  int reported = 0;
  const bool scriptError =
      last.rfind("script error ", 0) == 0 && last.find(": ") != std::string::npos;
  if (last.rfind("exit ", 0) == 0 && last.size() > 6 && last.back() == '\n' &&
      last.find_first_not_of("-0123456789", 5) == last.size() - 1) {
    reported = std::stoi(last.substr(5));
  } else if (scriptError && last.back() == '\n') {
    reported = 2;
  } else {
    std::cout << "The report of " << name << " ends with neither exit nor a script error\n";
    return 1;
  }
  if (outcome.code != reported) {
    std::cout << name << " ended with " << outcome.code << ", its report says " << reported << "\n";
    return 1;
  }
  return 0;
}
