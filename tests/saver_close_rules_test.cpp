// When input ends the Windows saver: every kind of user input ends it full
// screen (keys, every button, both wheels, the pointer moved away, another
// application activated), other messages do not, and a preview ignores all.
#include <gtest/gtest.h>

#include "hosts/win32/close_rules.h"

namespace {

struct RuleCase {
  const char* name;
  unsigned message;
  CloseRule fullScreen;
};

TEST(SaverCloseRules, EveryInputEndsTheFullScreenSaverAndNoneEndsAPreview) {
  const RuleCase cases[] = {
      {"key", MessageKeyDown, CloseNow},
      {"key with Alt", MessageSysKeyDown, CloseNow},
      {"left button", MessageLeftButtonDown, CloseNow},
      {"right button", MessageRightButtonDown, CloseNow},
      {"middle button", MessageMiddleButtonDown, CloseNow},
      {"back or forward button", MessageExtraButtonDown, CloseNow},
      {"wheel", MessageMouseWheel, CloseNow},
      {"horizontal wheel", MessageMouseHorizontalWheel, CloseNow},
      {"pointer move", MessageMouseMove, CloseIfPointerMovedAway},
      {"activation change", MessageActivateApp, CloseIfDeactivatedWhileShown},
      // Windows' numbers of messages that are no user action of their own.
      {"key up", 0x0101, KeepRunning},
      {"left button up", 0x0202, KeepRunning},
      {"extra button up", 0x020C, KeepRunning},
      {"timer", 0x0113, KeepRunning},
      {"paint", 0x000F, KeepRunning},
      {"set cursor", 0x0020, KeepRunning},
  };
  for (const RuleCase& c : cases) {
    EXPECT_EQ(CloseRuleFor(true, c.message), c.fullScreen) << c.name;
    EXPECT_EQ(CloseRuleFor(false, c.message), KeepRunning) << "preview, " << c.name;
  }
}

struct MoveCase {
  int dx, dy;
  bool away;
};

TEST(SaverCloseRules, ThePointerMayMoveFourPixelsInAnyDirection) {
  const MoveCase cases[] = {
      {0, 0, false},  {4, 0, false},   {0, -4, false},  {-2, 2, false}, {-1, -3, false},
      {5, 0, true},   {0, -5, true},   {3, -2, true},   {-3, -2, true}, {-2000, 1500, true},
  };
  for (const MoveCase& c : cases)
    EXPECT_EQ(PointerMovedAway(c.dx, c.dy), c.away) << c.dx << ", " << c.dy;
}

}  // namespace
