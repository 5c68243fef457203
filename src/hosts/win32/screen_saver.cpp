// The saver's window procedure: hands the window's messages to the shell and
// passes on what the shell does not consume to the library's default
// procedure, which ends a full-screen saver on input.
#include "hosts/win32/screen_saver.h"

#include "shell/app.h"

namespace {

HWND windowHandle = nullptr;

}  // namespace

HWND GetWindowHandle() { return windowHandle; }

LRESULT WINAPI ScreenSaverProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      windowHandle = hwnd;
      AppStartUp();
      SetTimer(hwnd, TickTimerId, TickMilliseconds, nullptr);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    case WM_MOVE: {
      RECT client;
      GetClientRect(hwnd, &client);
      AppWindowMoved(client.right - client.left, client.bottom - client.top);
      return 0;
    }
    case WM_SIZE:
      AppWindowSized(LOWORD(lParam), HIWORD(lParam), wParam == SIZE_MAXIMIZED);
      break;
    case WM_KEYDOWN:
      if (AppKeyDown(static_cast<unsigned>(wParam))) return 0;
      break;
    case WM_TIMER:
      AppTick();
      return 0;
    case WM_MOUSEMOVE:
      AppPointerMove(LOWORD(lParam), HIWORD(lParam));
      break;
    case WM_LBUTTONDOWN:
      AppButtonDown(PointerLeft);
      break;
    case WM_RBUTTONDOWN:
      AppButtonDown(PointerRight);
      break;
    case WM_LBUTTONUP:
      AppButtonUp(PointerLeft);
      break;
    case WM_RBUTTONUP:
      AppButtonUp(PointerRight);
      break;
    default:
      break;
  }
  return DefScreenSaverProc(hwnd, message, wParam, lParam);
}
