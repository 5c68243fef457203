// When input ends a screen saver: the rules of the screen-saver library,
// apart from the window system so that the tests of every host build check
// them. A full-screen saver ends on user input; a preview never does.
#pragma once

// The window messages the rules look at, with Windows' numbers
// (saver_library.cpp checks them against <windows.h>).
enum SaverMessage : unsigned {
  MessageActivateApp = 0x001C,
  MessageKeyDown = 0x0100,
  MessageSysKeyDown = 0x0104,
  MessageMouseMove = 0x0200,
  MessageLeftButtonDown = 0x0201,
  MessageRightButtonDown = 0x0204,
  MessageMiddleButtonDown = 0x0207,
  MessageMouseWheel = 0x020A,
  MessageExtraButtonDown = 0x020B,  // the back and forward (X) buttons
  MessageMouseHorizontalWheel = 0x020E,
};

enum CloseRule {
  KeepRunning,
  CloseNow,
  CloseIfPointerMovedAway,   // see PointerMovedAway
  CloseIfDeactivatedWhileShown,
};

// What a message means for a saver running full screen or as a preview.
CloseRule CloseRuleFor(bool fullScreen, unsigned message);

// Whether the pointer, dx and dy pixels from where it was when the saver
// started, has gone further than a nudge.
bool PointerMovedAway(int dx, int dy);
