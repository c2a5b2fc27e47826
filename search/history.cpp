// The last searches and their profile keys.
#include "search/history.h"

#include <algorithm>

#include "platform/api.h"
#include "state/profilenames.h"

namespace {

std::vector<FindEntry> history;

std::string KeyFor(int index) {
  return kKeyFindPrefix + std::to_string(index + 1);
}

char LetterOf(PatternKind kind) {
  switch (kind) {
    case PatternKind::regex:
      return 'R';
    case PatternKind::hex:
      return 'H';
    case PatternKind::text:
      break;
  }
  return 'T';
}

}  // namespace

void LoadFindHistory(const char* profile) {
  history.clear();
  for (int i = 0; i < kFindHistory; ++i) {
    // A text of up to 1024 bytes, its kind's letter before it and the quotes that may keep it.
    char value[1100] = {};
    GetPrivateProfileString(kProfileSection, KeyFor(i).c_str(), "", value, sizeof value, profile);
    FindEntry e;
    switch (value[0]) {
      case 'T':
        e.kind = PatternKind::text;
        break;
      case 'R':
        e.kind = PatternKind::regex;
        break;
      case 'H':
        e.kind = PatternKind::hex;
        break;
      default:
        continue;  // empty, or not ours
    }
    e.text = value + 1;
    if (!e.text.empty()) history.push_back(e);
  }
}

void NoteFindHistory(const FindEntry& entry) {
  if (entry.text.empty()) return;
  history.erase(std::remove_if(history.begin(), history.end(),
                               [&](const FindEntry& e) {
                                 return e.kind == entry.kind && e.text == entry.text;
                               }),
                history.end());
  history.insert(history.begin(), entry);
  if (history.size() > static_cast<size_t>(kFindHistory)) history.resize(kFindHistory);
}

const std::vector<FindEntry>& FindHistory() {
  return history;
}

void AddFindHistoryKeys(const char* profile, std::vector<std::string>* keys,
                        std::vector<std::string>* values) {
  for (int i = 0; i < kFindHistory; ++i) {
    const size_t at = static_cast<size_t>(i);
    if (at < history.size()) {
      keys->push_back(KeyFor(i));
      // The profile writer quotes a value whose blanks or quotes would not read back.
      values->push_back(std::string(1, LetterOf(history[at].kind)) + history[at].text);
      continue;
    }
    // A key left from a longer list is emptied; a profile without it stays without it.
    char old[2] = {};
    GetPrivateProfileString(kProfileSection, KeyFor(i).c_str(), "", old, sizeof old, profile);
    if (old[0] == '\0') continue;
    keys->push_back(KeyFor(i));
    values->push_back("");
  }
}
