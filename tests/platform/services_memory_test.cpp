// Global and local memory blocks, and the failure injection of the kernel services.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "platform/api.h"
#include "platform/core/backend.h"
#include "platform/core/failures.h"

namespace {

TEST(ServicesMemory, GlobalBlockLocksCountsAndFrees) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 32768);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(GlobalSize(block), 32768u);
  auto* bytes = static_cast<unsigned char*>(GlobalLock(block));
  ASSERT_NE(bytes, nullptr);
  for (size_t i = 0; i < 32768; ++i) ASSERT_EQ(bytes[i], 0) << "byte " << i;
  std::memset(bytes, 0xAB, 32768);
  // A moveable block stays put: a second lock answers the same bytes.
  EXPECT_EQ(GlobalLock(block), bytes);
  EXPECT_EQ(GlobalUnlock(block), TRUE);  // still locked once
  EXPECT_EQ(GlobalUnlock(block), FALSE);
  EXPECT_EQ(GlobalUnlock(block), FALSE);  // never below zero
  EXPECT_EQ(bytes[32767], 0xAB);
  EXPECT_EQ(GlobalFree(block), nullptr);
}

TEST(ServicesMemory, LocalBlockLocksCountsAndFrees) {
  HLOCAL block = LocalAlloc(LMEM_ZEROINIT, 100);
  ASSERT_NE(block, nullptr);
  auto* bytes = static_cast<unsigned char*>(LocalLock(block));
  ASSERT_NE(bytes, nullptr);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(bytes[i], 0);
  EXPECT_EQ(LocalUnlock(block), FALSE);
  EXPECT_EQ(LocalFree(block), nullptr);
}

TEST(ServicesMemory, EmptyBlockStillLocksToAnAddress) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 0);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(GlobalSize(block), 0u);
  EXPECT_NE(GlobalLock(block), nullptr);
  EXPECT_EQ(GlobalFree(block), nullptr);
}

TEST(ServicesMemory, SizeThatCannotBeHadAnswersNull) {
  EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, SIZE_MAX), nullptr);
  EXPECT_EQ(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, SIZE_MAX / 2), nullptr);
  EXPECT_EQ(LocalAlloc(LMEM_MOVEABLE, SIZE_MAX), nullptr);
}

TEST(ServicesMemory, FreedOrForeignHandlesAreRefused) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 16);
  ASSERT_NE(block, nullptr);
  ASSERT_EQ(GlobalFree(block), nullptr);
  EXPECT_EQ(GlobalLock(block), nullptr);
  EXPECT_EQ(GlobalSize(block), 0u);
  EXPECT_EQ(GlobalFree(block), block);  // a second free fails and says so

  // A local handle is not a global block, even at the same address.
  HLOCAL local = LocalAlloc(LMEM_FIXED, 16);
  ASSERT_NE(local, nullptr);
  EXPECT_EQ(GlobalLock(reinterpret_cast<HGLOBAL>(local)), nullptr);
  EXPECT_EQ(LocalFree(local), nullptr);
  EXPECT_EQ(GlobalLock(nullptr), nullptr);
}

// Arming makes exactly the next count allocations of that kind fail, and no other kind.
TEST(ServicesMemory, ArmedAllocationFailures) {
  struct Case {
    platform::Failure what;
    int count;
    bool global;
  };
  const Case cases[] = {{platform::Failure::GlobalAlloc, 1, true},
                        {platform::Failure::GlobalAlloc, 3, true},
                        {platform::Failure::LocalAlloc, 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.global ? "global" : "local") + " x" + std::to_string(c.count));
    platform::ArmFailure(c.what, c.count);
    // The other kind is untouched.
    if (c.global) {
      HLOCAL other = LocalAlloc(LMEM_MOVEABLE, 8);
      EXPECT_NE(other, nullptr);
      LocalFree(other);
    } else {
      HGLOBAL other = GlobalAlloc(GMEM_MOVEABLE, 8);
      EXPECT_NE(other, nullptr);
      GlobalFree(other);
    }
    for (int i = 0; i <= c.count; ++i) {
      bool ok;
      if (c.global) {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 8);
        ok = block != nullptr;
        GlobalFree(block);
      } else {
        HLOCAL block = LocalAlloc(LMEM_MOVEABLE, 8);
        ok = block != nullptr;
        LocalFree(block);
      }
      EXPECT_EQ(ok, i == c.count) << "allocation " << i;
    }
  }
}

TEST(ServicesMemory, ArmedFailuresOfOtherServices) {
  using platform::Failure;
  platform::ArmFailure(Failure::OpenClipboard, 2);
  platform::ArmFailure(Failure::CreateDialog, 1);
  EXPECT_TRUE(platform::TakeFailure(Failure::OpenClipboard));
  EXPECT_TRUE(platform::TakeFailure(Failure::CreateDialog));
  EXPECT_FALSE(platform::TakeFailure(Failure::CreateDialog));
  EXPECT_TRUE(platform::TakeFailure(Failure::OpenClipboard));
  EXPECT_FALSE(platform::TakeFailure(Failure::OpenClipboard));
  EXPECT_FALSE(platform::TakeFailure(Failure::GlobalAlloc));  // never armed

  // Arming again replaces the count; zero disarms.
  platform::ArmFailure(Failure::OpenClipboard, 5);
  platform::ArmFailure(Failure::OpenClipboard, 0);
  EXPECT_FALSE(platform::TakeFailure(Failure::OpenClipboard));
}

}  // namespace
