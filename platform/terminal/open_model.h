// The terminal's Open dialog apart from its drawing: the folder shown, its entries (folders
// first, then the files the filter or a typed pattern lets through), the file type chosen,
// the name typed and the selection, and what Enter on a name or an entry does.
#pragma once

#include <string>
#include <vector>

#include "platform/core/backend.h"

namespace platform::terminal {

// An absolute path for path (relative to the current folder; empty: the current folder).
std::string AbsolutePath(const std::string& path);

class OpenModel {
 public:
  struct Entry {
    std::string name;
    bool folder = false;
    bool operator==(const Entry&) const = default;
  };

  // Starts in the folder of the last chosen file, else the request's initial folder, else the
  // current one; with the request's filter (the first when it names none).
  explicit OpenModel(const OpenFileRequest& request);

  const std::string& Folder() const { return folder_; }
  const std::vector<Entry>& Entries() const { return entries_; }
  int Selected() const { return selected_; }  // -1 with no entries
  const std::string& Name() const { return name_; }
  std::string& Name() { return name_; }  // the name field, as typed
  // What the file type shows: the filter's name, or the patterns typed.
  std::string TypeLabel() const;
  // The problem to show (a folder that cannot be read), or empty.
  const std::string& Problem() const { return problem_; }

  // Reads folder and shows it, the selection on its first entry.
  void Enter(const std::string& folder);
  void Up();  // the folder above
  // Moves the selection by step entries (within the list); a file reached fills the name.
  void Move(int step);
  // Selects entry index (a file fills the name).
  void Select(int index);
  // The next (direction 1) or the one before (-1) of the filters; typed patterns are dropped.
  void NextFilter(int direction);
  // Enter on input: a pattern (`*.log`, `*.c *.h`) filters the folder, a folder is entered
  // (`..` the one above), anything else is the chosen file. True when a file was chosen.
  bool Accept(const std::string& input);
  // Enter where the list has the focus: on a folder, or with no name typed, the entry is
  // what Enter takes; else the name.
  bool AcceptSelection();

  const std::string& Chosen() const { return chosen_; }
  // The filter the user left chosen, -1 when a typed pattern stands instead.
  int AnswerFilter() const;

 private:
  std::vector<std::string> Patterns() const;

  std::vector<OpenFileRequest::Filter> filters_;
  size_t filter_ = 0;
  std::vector<std::string> typed_;  // patterns typed into the name field
  std::string folder_;
  std::vector<Entry> entries_;
  int selected_ = -1;
  std::string name_, chosen_, problem_;
};

}  // namespace platform::terminal
