// Armed failures of the kernel services, by kind: each TakeFailure of an armed kind uses up
// one. Only the main thread arms and takes them.
#include "platform/core/failures.h"

#include <array>

#include "platform/core/backend.h"

namespace platform {
namespace {

constexpr size_t kKinds = static_cast<size_t>(Failure::CreateDialog) + 1;

std::array<int, kKinds>& Armed() {
  static std::array<int, kKinds> armed{};
  return armed;
}

}  // namespace

// Arming replaces what was armed for that kind; a count of 0 or less disarms it.
void ArmFailure(Failure what, int count) {
  Armed()[static_cast<size_t>(what)] = count > 0 ? count : 0;
}

bool TakeFailure(Failure what) {
  int& left = Armed()[static_cast<size_t>(what)];
  if (left <= 0) return false;
  --left;
  return true;
}

}  // namespace platform
