// A search on worker threads, run from a command: the window's thread waits for the outcome,
// taking the workers' posts; Esc stops them all (keys typed meanwhile are kept for after); the
// title shows how far it is from about half a second on.
#pragma once

#include "platform/api.h"
#include "search/engine/findjob.h"

struct FindRunResult {
  ScanResult result;
  int stoppedAt = 0;  // percent of the way when Esc stopped it
};

// title: the window's title, given back when the search ends. Without a window the search
// runs to its end.
FindRunResult RunFind(HWND window, FindRequest request, const char* title);
