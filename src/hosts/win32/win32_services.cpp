// Clocks, the error box and the pointer of the saver window.
#include <malloc.h>

#include <ctime>

#include "hosts/win32/screen_saver.h"
#include "platform/platform.h"

uint32_t PlatformTickCount() { return GetTickCount(); }

int64_t PlatformCalendarTime() { return static_cast<int64_t>(std::time(nullptr)); }

void PlatformReleaseFreeMemory() { _heapmin(); }

void PlatformShowError(const char* text) {
  // Topmost and in front, or the full-screen saver window would hide it.
  MessageBoxA(nullptr, text, "Lumenvale",
              MB_TASKMODAL | MB_ICONERROR | MB_TOPMOST | MB_SETFOREGROUND);
}

void PlatformCapturePointer() { SetCapture(GetWindowHandle()); }

void PlatformReleasePointer() { ReleaseCapture(); }

void PlatformHideCursor() { SetCursor(nullptr); }

void PlatformSetCursorPos(int x, int y) { SetCursorPos(x, y); }

PlatformRect PlatformWindowRect() {
  RECT r = {0, 0, 0, 0};
  GetWindowRect(GetWindowHandle(), &r);
  return PlatformRect{r.left, r.top, r.right, r.bottom};
}
