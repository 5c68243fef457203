// What the screen-saver library does around the saver's window procedure:
// the process entry and its command line, the saver window and its class,
// the message loop, and the default procedure that ends a full-screen saver
// on user input.
#include <cstdint>
#include <cstdlib>

#include "hosts/win32/close_rules.h"
#include "hosts/win32/screen_saver.h"

namespace {

const char* const SaverClassName = "WindowsScreenSaverClass";
const char* const SaverTitle = "Screen Saver";
const char* const PreviewTitle = "Preview";

static_assert(MessageActivateApp == WM_ACTIVATEAPP && MessageKeyDown == WM_KEYDOWN &&
                  MessageSysKeyDown == WM_SYSKEYDOWN && MessageMouseMove == WM_MOUSEMOVE &&
                  MessageLeftButtonDown == WM_LBUTTONDOWN &&
                  MessageRightButtonDown == WM_RBUTTONDOWN &&
                  MessageMiddleButtonDown == WM_MBUTTONDOWN && MessageMouseWheel == WM_MOUSEWHEEL &&
                  MessageExtraButtonDown == WM_XBUTTONDOWN &&
                  MessageMouseHorizontalWheel == WM_MOUSEHWHEEL,
              "the close rules use Windows' message numbers");

enum SaverMode { RunFullScreen, RunPreview, RunConfigure, ChangePassword };

struct SaverCommand {
  SaverMode mode = RunConfigure;
  HWND window = nullptr;  // preview parent, or the configuration dialog's owner
};

bool fullScreen = false;
HWND previewParent = nullptr;
// A preview out of sight skips its ticks, looking this often whether it
// shows again.
bool previewSkipping = false;
constexpr UINT HiddenLookMilliseconds = 100;
POINT startPointer = {0, 0};

// "/s", "-S", "/p 1234", "/l 1234", "/c:1234", "/c", "/a 1234" or nothing.
SaverCommand ParseCommandLine(const char* text) {
  SaverCommand command;
  while (*text == ' ' || *text == '\t' || *text == '-' || *text == '/') ++text;
  char option = *text;
  if (option != '\0') ++text;
  while (*text == ' ' || *text == '\t' || *text == ':') ++text;
  // Window handles come as decimal numbers.
  command.window = reinterpret_cast<HWND>(static_cast<uintptr_t>(std::strtoull(text, nullptr, 10)));
  switch (option) {
    case 's': case 'S': command.mode = RunFullScreen; break;
    case 'p': case 'P': case 'l': case 'L': command.mode = RunPreview; break;
    case 'a': case 'A': command.mode = ChangePassword; break;
    default: command.mode = RunConfigure; break;
  }
  return command;
}

// The screen comes back at once: an empty window region leaves nothing of the
// window on the screen, without the wait that hiding a full-screen window may
// bring (Wine waits up to 2 s for a window manager to confirm it). The window
// itself goes when the WM_CLOSE is handled, before any further tick.
void CloseSaver(HWND hwnd) {
  SetWindowRgn(hwnd, CreateRectRgn(0, 0, 0, 0), TRUE);
  PostMessageA(hwnd, WM_CLOSE, 0, 0);
}

bool PointerLeftStart(HWND hwnd, LPARAM lParam) {
  // Client coordinates are signed while the pointer is captured outside.
  POINT now = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  ClientToScreen(hwnd, &now);
  return PointerMovedAway(now.x - startPointer.x, now.y - startPointer.y);
}

// A preview is out of sight while the window it lies in is minimised or
// hidden (IsWindowVisible asks every ancestor).
bool PreviewCanBeSeen(HWND preview) {
  return IsWindowVisible(preview) && !IsIconic(GetAncestor(preview, GA_ROOT));
}

LRESULT CALLBACK SaverWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER && previewParent != nullptr) {
    // A preview whose host window is gone ends instead of running on unseen;
    // one that nobody can see skips its ticks until it shows again, and the
    // flight then goes on where the clock has taken it.
    if (!IsWindow(previewParent)) {
      DestroyWindow(hwnd);
      return 0;
    }
    // The ticks' timer runs slower meanwhile: it only looks whether the
    // preview shows again.
    const bool seen = PreviewCanBeSeen(hwnd);
    if (seen == previewSkipping) {
      previewSkipping = !seen;
      SetTimer(hwnd, TickTimerId, seen ? TickMilliseconds : HiddenLookMilliseconds, nullptr);
    }
    if (!seen) return 0;
  }
  if (message == WM_TIMER) Sleep(0);
  return ScreenSaverProc(hwnd, message, wParam, lParam);
}

bool RegisterSaverClass(HINSTANCE instance) {
  WNDCLASSA saverClass = {};
  saverClass.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;  // GL keeps the one DC
  saverClass.lpfnWndProc = SaverWindowProc;
  saverClass.hInstance = instance;
  saverClass.hCursor = nullptr;
  saverClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  saverClass.lpszClassName = SaverClassName;
  return RegisterClassA(&saverClass) != 0;
}

// A topmost popup over every monitor.
HWND CreateFullScreenWindow(HINSTANCE instance) {
  GetCursorPos(&startPointer);
  fullScreen = true;
  return CreateWindowExA(WS_EX_TOPMOST, SaverClassName, SaverTitle, WS_POPUP | WS_VISIBLE,
                         GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                         GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN),
                         nullptr, nullptr, instance, nullptr);
}

// A child filling the client area of the window that shows the preview.
HWND CreatePreviewWindow(HINSTANCE instance, HWND parent) {
  RECT area;
  if (!IsWindow(parent) || !GetClientRect(parent, &area)) return nullptr;
  previewParent = parent;
  return CreateWindowExA(0, SaverClassName, PreviewTitle, WS_CHILD | WS_VISIBLE, 0, 0, area.right,
                         area.bottom, parent, nullptr, instance, nullptr);
}

int RunMessageLoop() {
  MSG message;
  BOOL result;
  while ((result = GetMessageA(&message, nullptr, 0, 0)) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return result == 0 ? static_cast<int>(message.wParam) : 1;
}

INT_PTR CALLBACK ConfigureDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return ScreenSaverConfigureDialog(dialog, message, wParam, lParam);
}

}  // namespace

bool SaverFullScreen() { return fullScreen; }

LRESULT WINAPI DefScreenSaverProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (CloseRuleFor(fullScreen, message)) {
    case CloseNow:
      CloseSaver(hwnd);
      return 0;
    case CloseIfPointerMovedAway:
      if (PointerLeftStart(hwnd, lParam)) CloseSaver(hwnd);
      break;
    case CloseIfDeactivatedWhileShown:
      // Only a saver on screen is left by deactivation. An error box shown
      // during start-up takes the activation away with it when dismissed,
      // before the window is visible; the saver must carry on then.
      if (!wParam && IsWindowVisible(hwnd)) CloseSaver(hwnd);
      break;
    case KeepRunning:
      break;
  }
  if (fullScreen) {
    switch (message) {
      case WM_SETCURSOR:
        SetCursor(nullptr);
        return TRUE;
      case WM_SYSCOMMAND:
        // Windows must not start another saver over this one.
        if ((wParam & 0xFFF0) == SC_SCREENSAVE) return 0;
        break;
      default:
        break;
    }
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
  SaverCommand command = ParseCommandLine(commandLine != nullptr ? commandLine : "");
  switch (command.mode) {
    case RunConfigure: {
      // The dialog belongs to the window that asked for it (the screen-saver
      // panel passes its own); without one it stands alone.
      HWND owner = IsWindow(command.window) ? command.window : nullptr;
      if (!RegisterDialogClasses(instance)) return 1;
      INT_PTR result = DialogBoxParamA(instance, MAKEINTRESOURCEA(DLG_SCRNSAVECONFIGURE), owner,
                                       ConfigureDialogProc, 0);
      return result == -1 ? 1 : 0;
    }
    case ChangePassword:
      return 0;  // only Windows 9x had saver passwords
    case RunFullScreen:
      if (HWND running = FindWindowA(SaverClassName, SaverTitle)) {
        SetForegroundWindow(running);
        return 0;
      }
      break;
    case RunPreview:
      break;
  }
  if (!RegisterSaverClass(instance)) return 1;
  HWND window = command.mode == RunFullScreen ? CreateFullScreenWindow(instance)
                                              : CreatePreviewWindow(instance, command.window);
  if (window == nullptr) return 1;
  return RunMessageLoop();
}
