#include "platform/device/device.h"

#include <gtest/gtest.h>

#include "platform/window.h"

namespace {

// The platform used before any device is installed is a start-up mistake, told and stopped at
// once, whatever reaches for the device first.
TEST(NoDevice, UsingThePlatformAbortsWithAMessage) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  SetDevice(nullptr);  // whatever an earlier test in this process left
  EXPECT_DEATH(CurrentDevice(), "no device installed");
  EXPECT_DEATH(timeGetTime(), "no device installed");
  EXPECT_DEATH(MessageBoxA(nullptr, "text", "caption", MB_OK), "no device installed");
}

}  // namespace
