// The Windows host. A Windows screen saver provides ScreenSaverProc,
// ScreenSaverConfigureDialog and RegisterDialogClasses (declared by
// <scrnsave.h>); the library around them (WinMain, the saver window and
// DefScreenSaverProc) is this host's own, since MinGW's is an empty stub.
#pragma once

#include <windows.h>
// The declarations of the screen-saver contract.
#include <scrnsave.h>

// The timer that drives the ticks, set when the window is created.
constexpr UINT_PTR TickTimerId = 1;
constexpr UINT TickMilliseconds = 7;

// The saver window, stored when it is created; null before.
HWND GetWindowHandle();
// True for the full-screen saver (/s), false for a preview.
bool SaverFullScreen();
