// The last searches, the newest first, shared by Find and Filter and kept in the profile
// (Find1 ... Find16, each the kind's letter and the text).
#pragma once

#include <string>
#include <vector>

#include "search/engine/pattern.h"

inline constexpr int kFindHistory = 16;

struct FindEntry {
  PatternKind kind = PatternKind::text;
  std::string text;
};

void LoadFindHistory(const char* profile);
// Puts the search first, dropping an equal older one and the oldest past kFindHistory.
void NoteFindHistory(const FindEntry& entry);
const std::vector<FindEntry>& FindHistory();
// The keys to write at exit (empty ones for entries that are no more).
void AddFindHistoryKeys(const char* profile, std::vector<std::string>* keys,
                        std::vector<std::string>* values);
