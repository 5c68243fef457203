/*
 * Maps a window message to a close rule without keeping any state; the conditional rules leave the
 * final check to the caller.
 */
#include "hosts/win32/close_rules.h"

#include <cstdlib>

namespace {

// The pointer may wander this far (|dx| + |dy|) before it counts as the user.
const int PointerSlack = 4;

}  // namespace

CloseRule CloseRuleFor(bool fullScreen, unsigned message) {
  if (!fullScreen) return KeepRunning;
  switch (message) {
    case MessageKeyDown:
    case MessageSysKeyDown:
    case MessageLeftButtonDown:
    case MessageRightButtonDown:
    case MessageMiddleButtonDown:
    case MessageExtraButtonDown:
    case MessageMouseWheel:
    case MessageMouseHorizontalWheel:
      return CloseNow;
    // Windows can send this without real movement, so the message alone must not close the saver.
    case MessageMouseMove:
      return CloseIfPointerMovedAway;
    case MessageActivateApp:
      return CloseIfDeactivatedWhileShown;
    default:
      return KeepRunning;
  }
}

// The limit itself still counts as near: (2, 2) sums to 4 and gives false, (3, -2) sums to 5 and
// gives true.
bool PointerMovedAway(int dx, int dy) { return std::abs(dx) + std::abs(dy) > PointerSlack; }
