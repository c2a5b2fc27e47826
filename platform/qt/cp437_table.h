// The desktop's name for the shared code page 437 table.
#pragma once

#include "platform/cp437.h"

namespace platform::qt {
using platform::kCp437;
}  // namespace platform::qt
