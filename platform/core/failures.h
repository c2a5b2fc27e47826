// Failure injection of the kernel services: the automation mode and the tests arm a failure
// with platform::ArmFailure (platform/core/backend.h); the service that can fail asks here.
#pragma once

#include "platform/core/backend.h"

namespace platform {
bool TakeFailure(Failure what);
}
