// Entry point of every test executable: one headless GL context, settings
// kept in memory so that no test touches a user's file.
#include <gtest/gtest.h>

#include "hosts/headless/headless.h"
#include "hosts/posix/settings_file.h"
#include "support/test_support.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  UseSettingsInMemory("");
  if (!HeadlessInit(1280, 720)) return 1;
  HeadlessSetWindowSize(1280, 720);
  int result = RUN_ALL_TESTS();
  return result;
}
