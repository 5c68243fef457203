// The Linux host: plays the screen-saver library's part on X11 with GLX. It
// makes (or adopts) the window, the GL context and the tick timer (16 ms, or
// what --delay asks for), and hands the shell create, size, move, key, timer
// and pointer events on one thread. It draws only while the window can be
// seen, and ends at once, with status 0, when asked to stop.
//
// Two modes: a viewer window of its own, whose keys change the look and are
// stored in the settings file; and a display mode, drawing into a window that
// XScreenSaver or a screen locker gives it, which takes its look from the
// command line alone and neither reads nor writes the settings file.
#include <GL/glx.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <malloc.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "hosts/posix/frame_clock.h"
#include "hosts/posix/keysyms.h"
#include "hosts/posix/message_text.h"
#include "hosts/posix/settings_file.h"
#include "hosts/posix/signals.h"
#include "hosts/x11/monitors.h"
#include "hosts/x11/options.h"
#include "hosts/x11/window_icon.h"
#include "hosts/x11/window_properties.h"
#include "hosts/x11/window_visibility.h"
#include "platform/platform.h"
#include "shell/app.h"

namespace {

Display* display = nullptr;
Window window = 0;
bool ownWindow = true;  // false: a window we were given (--root, --window-id)
GLXContext context = nullptr;
Cursor invisibleCursor = 0;
Atom deleteWindowAtom = None;
// The size of the window drawn into, as the last ConfigureNotify gave it.
int width = 0, height = 0;

// Full screen of its own window: asked of the window manager where it
// supports it, else done by moving the window over the screen ourselves.
bool fullScreen = false;
PlatformRect windowedRect = {0, 0, 0, 0};  // the window before it covered the screen

// The first X error since the main loop last looked (0: none).
int pendingXError = 0;

int RecordXError(Display*, XErrorEvent* error) {
  if (pendingXError == 0) pendingXError = error->error_code;
  return 0;
}

// The connection to the server is gone (xkill, the server ended): said as the
// program's other messages are, with the status that Xlib's own handler gives.
int EndOnLostDisplay(Display* lost) {
  static bool ending = false;
  if (ending) _exit(1);  // what runs at exit met the lost connection again
  ending = true;
  std::fprintf(stderr, "lumenvale: lost the connection to the X display %s\n",
               EscapedForMessage(DisplayString(lost)).c_str());
  std::exit(1);
}

Atom AtomNamed(const char* name) { return XInternAtom(display, name, False); }

// The visual for a window of our own: double-buffered RGB, as deep as the
// screen allows, with 8 bits of destination alpha where the server has them
// (the window textures are then painted in the back buffer). Only visuals of
// the screen's own depth are taken: a deeper (ARGB) visual would let a
// compositor show the desktop through wherever the clouds leave alpha below one.
XVisualInfo* ChooseVisual() {
  const int screen = DefaultScreen(display);
  for (int alphaBits : {8, 0}) {
    const int attributes[] = {GLX_X_RENDERABLE, True, GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT,
                              GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_DOUBLEBUFFER, True,
                              GLX_RED_SIZE, 1, GLX_GREEN_SIZE, 1, GLX_BLUE_SIZE, 1,
                              GLX_ALPHA_SIZE, alphaBits, GLX_DEPTH_SIZE, 16, None};
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(display, screen, attributes, &count);
    XVisualInfo* chosen = nullptr;
    for (int i = 0; i < count && chosen == nullptr; ++i) {
      XVisualInfo* visual = glXGetVisualFromFBConfig(display, configs[i]);
      if (visual == nullptr) continue;
      if (visual->depth == DefaultDepth(display, screen)) chosen = visual;
      else XFree(visual);
    }
    if (configs != nullptr) XFree(configs);
    if (chosen != nullptr) return chosen;
  }
  return nullptr;
}

// The visual of a window we were given, which we must not change; nullptr
// when GL cannot draw with it.
XVisualInfo* GivenWindowVisual(const XWindowAttributes& attributes) {
  XVisualInfo wanted;
  wanted.visualid = XVisualIDFromVisual(attributes.visual);
  int count = 0;
  XVisualInfo* visual = XGetVisualInfo(display, VisualIDMask, &wanted, &count);
  int usesGl = 0;
  if (visual != nullptr && (glXGetConfig(display, visual, GLX_USE_GL, &usesGl) != 0 || !usesGl)) {
    XFree(visual);
    visual = nullptr;
  }
  return visual;
}

// Ends start-up when the display offers no way to draw with OpenGL: one line
// that the daemon or locker can log, and a failure status so that it can
// fall back to another display mode.
[[noreturn]] void ExitWithoutGl(const char* what) {
  std::fprintf(stderr, "lumenvale: %s on display %s\n", what,
               EscapedForMessage(DisplayString(display)).c_str());
  XCloseDisplay(display);
  std::exit(1);
}

// Makes the context current for the window, before the shell starts, so that
// a display without OpenGL ends the program at once.
void StartGl(XVisualInfo* visual) {
  context = glXCreateContext(display, visual, nullptr, True);
  if (context == nullptr) ExitWithoutGl("cannot create an OpenGL context");
  if (!glXMakeCurrent(display, window, context)) ExitWithoutGl("cannot use an OpenGL context");
}

bool WindowManagerSupports(const char* feature) {
  return AtomListHas(display, DefaultRootWindow(display), "_NET_SUPPORTED", feature);
}

PlatformRect ScreenRect() {
  return PlatformRect{0, 0, DisplayWidth(display, DefaultScreen(display)),
                      DisplayHeight(display, DefaultScreen(display))};
}

void SetFullScreen(bool on) {
  const Atom fullScreenState = AtomNamed("_NET_WM_STATE_FULLSCREEN");
  fullScreen = on;
  if (WindowManagerSupports("_NET_WM_STATE_FULLSCREEN")) {
    XEvent request;
    std::memset(&request, 0, sizeof request);
    request.xclient.type = ClientMessage;
    request.xclient.window = window;
    request.xclient.message_type = AtomNamed("_NET_WM_STATE");
    request.xclient.format = 32;
    request.xclient.data.l[0] = on ? 1 : 0;  // _NET_WM_STATE_ADD / _REMOVE
    request.xclient.data.l[1] = static_cast<long>(fullScreenState);
    request.xclient.data.l[3] = 1;  // from a normal application
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &request);
    return;
  }
  PlatformRect to = windowedRect;
  if (on) {
    windowedRect = PlatformWindowRect();
    to = ScreenRect();
  }
  XMoveResizeWindow(display, window, to.left, to.top, static_cast<unsigned>(to.right - to.left),
                    static_cast<unsigned>(to.bottom - to.top));
  if (on) XRaiseWindow(display, window);
}

// What the window manager and the desktop read: the title, WM_CLASS (for
// the desktop entry and per-application rules), size hints, the process
// id, the icon and the close button's protocol.
void DescribeOwnWindow(const WindowGeometry& geometry, int argc, char** argv) {
  XTextProperty title;
  char name[] = "Lumenvale";
  char* names[] = {name};
  XStringListToTextProperty(names, 1, &title);
  XSizeHints* sizeHints = XAllocSizeHints();
  sizeHints->flags = geometry.placed ? USPosition | USSize : PSize;
  sizeHints->x = geometry.x;
  sizeHints->y = geometry.y;
  sizeHints->width = geometry.width;
  sizeHints->height = geometry.height;
  XClassHint* classHint = XAllocClassHint();
  char resourceName[] = "lumenvale";
  char resourceClass[] = "Lumenvale";
  classHint->res_name = resourceName;
  classHint->res_class = resourceClass;
  // Also WM_CLIENT_MACHINE, which gives _NET_WM_PID its meaning.
  XSetWMProperties(display, window, &title, &title, argv, argc, sizeHints, nullptr, classHint);
  XFree(title.value);
  XFree(sizeHints);
  XFree(classHint);

  const Atom utf8 = AtomNamed("UTF8_STRING");
  XChangeProperty(display, window, AtomNamed("_NET_WM_NAME"), utf8, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(name), static_cast<int>(std::strlen(name)));
  long pid = static_cast<long>(getpid());
  XChangeProperty(display, window, AtomNamed("_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pid), 1);
  std::vector<unsigned long> icon = NetWmIconData(WindowIconPngs, WindowIconPngCount);
  if (!icon.empty())
    XChangeProperty(display, window, AtomNamed("_NET_WM_ICON"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(icon.data()),
                    static_cast<int>(icon.size()));
  deleteWindowAtom = AtomNamed("WM_DELETE_WINDOW");
  XSetWMProtocols(display, window, &deleteWindowAtom, 1);
}

// A window of our own, not yet mapped, its size not yet known: GL must be
// current before the largest size it can draw is known.
void CreateOwnWindow(XVisualInfo* visual) {
  Window root = RootWindow(display, visual->screen);
  XSetWindowAttributes attributes;
  attributes.colormap = XCreateColormap(display, root, visual->visual, AllocNone);
  attributes.background_pixel = BlackPixel(display, visual->screen);
  attributes.border_pixel = 0;
  attributes.event_mask = VisibilityEventMask | KeyPressMask | ButtonPressMask |
                          ButtonReleaseMask | PointerMotionMask | ExposureMask;
  window = XCreateWindow(display, root, 0, 0, 1, 1, 0, visual->depth, InputOutput, visual->visual,
                         CWColormap | CWBackPixel | CWBorderPixel | CWEventMask, &attributes);
}

// The largest window that this display and its OpenGL can draw.
WindowLimits DisplayWindowLimits() {
  GLint viewport[2] = {0, 0};
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
  long requestUnits = XExtendedMaxRequestSize(display);
  if (requestUnits == 0) requestUnits = XMaxRequestSize(display);
  return WindowLimitsOf(viewport[0], viewport[1], requestUnits * 4);
}

// Gives our window its size and place, or the whole screen, and maps it.
void ShowOwnWindow(const WindowGeometry& geometry, bool startFullScreen, int argc, char** argv) {
  XMoveResizeWindow(display, window, geometry.x, geometry.y, static_cast<unsigned>(geometry.width),
                    static_cast<unsigned>(geometry.height));
  DescribeOwnWindow(geometry, argc, argv);
  windowedRect = {geometry.x, geometry.y, geometry.x + geometry.width, geometry.y + geometry.height};
  if (startFullScreen) {
    fullScreen = true;
    Atom fullScreenState = AtomNamed("_NET_WM_STATE_FULLSCREEN");
    if (WindowManagerSupports("_NET_WM_STATE_FULLSCREEN")) {
      // Before mapping, the state is a property the window manager reads.
      XChangeProperty(display, window, AtomNamed("_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&fullScreenState), 1);
    } else {
      PlatformRect screen = ScreenRect();
      XMoveResizeWindow(display, window, 0, 0, static_cast<unsigned>(screen.right),
                        static_cast<unsigned>(screen.bottom));
    }
  }
  XMapWindow(display, window);
}

// Keys that belong to the desktop rather than to the saver: a modifier or
// lock key alone (the start of Alt+Tab, the Super overview or a shortcut),
// Print Screen, and the vendor keys (media, volume, brightness, launchers).
bool IsDesktopKey(KeySym symbol) {
  return IsModifierKey(symbol) || symbol == XK_Scroll_Lock || symbol == XK_Print ||
         symbol == XK_Sys_Req || (symbol >= 0x1008FF00 && symbol <= 0x1008FFFF);
}

// Handles one X event; returns false when the saver should end.
bool HandleEvent(XEvent& event) {
  switch (event.type) {
    case ConfigureNotify:  // also of the windows ours lies in, which are not ours to follow
      if (event.xconfigure.window != window) return true;
      if (event.xconfigure.width != width || event.xconfigure.height != height) {
        width = event.xconfigure.width;
        height = event.xconfigure.height;
        // Full screen stores no size, so the next run opens at the window's.
        AppWindowSized(width, height, fullScreen);
      }
      return true;
    case PropertyNotify:  // the window manager may leave full screen by itself
      if (event.xproperty.window == window && event.xproperty.atom == AtomNamed("_NET_WM_STATE"))
        fullScreen = AtomListHas(display, window, "_NET_WM_STATE", "_NET_WM_STATE_FULLSCREEN");
      return true;
    case KeyPress: {
      if (!ownWindow) return true;
      KeySym symbol = XLookupKeysym(&event.xkey, 0);
      if (IsDesktopKey(symbol)) return true;
      if (symbol == XK_F11) {
        SetFullScreen(!fullScreen);
        return true;
      }
      return AppKeyDown(VirtualKeyForKeysym(symbol));  // any other key ends it
    }
    case ButtonPress:
    case ButtonRelease: {
      if (event.xbutton.button != Button1 && event.xbutton.button != Button3) return true;
      PointerButton button = event.xbutton.button == Button1 ? PointerLeft : PointerRight;
      if (event.type == ButtonPress)
        AppButtonDown(button);
      else
        AppButtonUp(button);
      return true;
    }
    case MotionNotify:
      AppPointerMove(static_cast<unsigned>(event.xmotion.x) & 0xFFFFu,
                     static_cast<unsigned>(event.xmotion.y) & 0xFFFFu);
      return true;
    case DestroyNotify:  // a window we were given is gone: nothing left to draw into
      return event.xdestroywindow.window != window;
    case ClientMessage:  // the window manager's close button
      return !ownWindow || static_cast<Atom>(event.xclient.data.l[0]) != deleteWindowAtom;
    default:
      return true;
  }
}

// Looks at an X error the handler recorded. A window we were given that is
// gone is how a display mode normally ends (the daemon destroys it, often
// before its SIGTERM arrives): no message, the saver ends. Any other error is
// reported once and the saver carries on. Returns false when it should end.
bool SettleXError() {
  static bool reported = false;
  int code = pendingXError;
  if (!ownWindow) {
    XWindowAttributes attributes;
    bool gone = !XGetWindowAttributes(display, window, &attributes);
    pendingXError = 0;  // also the error of asking about a window that is gone
    if (gone) return false;
  }
  pendingXError = 0;
  if (!reported) {
    reported = true;
    std::fprintf(stderr, "lumenvale: X error %d ignored\n", code);
  }
  return true;
}

// The X display named with -display, else $DISPLAY; exits with a message
// when there is none.
void OpenDisplay(const std::string& name) {
  display = XOpenDisplay(name.empty() ? nullptr : name.c_str());
  if (display != nullptr) return;
  const char* shown = name.empty() ? std::getenv("DISPLAY") : name.c_str();
  if (shown == nullptr || *shown == '\0')
    std::fprintf(stderr, "lumenvale: no X display to run on (DISPLAY is not set)\n");
  else
    std::fprintf(stderr, "lumenvale: cannot open the X display '%s'\n",
                 EscapedForMessage(shown).c_str());
  std::exit(1);
}

}  // namespace

// Both clocks are those of the frame being drawn (frame_clock.h).
uint32_t PlatformTickCount() { return FrameTickCount(); }
int64_t PlatformCalendarTime() { return FrameCalendarSeconds(); }

void PlatformPresent() {
  if (context == nullptr) return;
  // Kept in step with other processes, a frame is shown at its instant.
  SleepUnlessStopped(FramePresentWaitUs());
  glXSwapBuffers(display, window);
}

void PlatformReleaseFreeMemory() { malloc_trim(0); }

PlatformGlFunction PlatformGetProcAddress(const char* name) {
  return glXGetProcAddress(reinterpret_cast<const GLubyte*>(name));
}

void PlatformShowError(const char* text) { std::fprintf(stderr, "Lumenvale: %s\n", text); }

// The context was made before the shell started (StartGl).
PlatformContextResult PlatformCreateContext() {
  return context != nullptr ? ContextReady : ContextNoDeviceContext;
}

void PlatformCapturePointer() {
  if (!ownWindow) return;  // a window we were given never grabs input
  XGrabPointer(display, window, True, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
               GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
}

void PlatformReleasePointer() {
  if (ownWindow) XUngrabPointer(display, CurrentTime);
}

void PlatformHideCursor() {
  if (!ownWindow) return;
  if (invisibleCursor == 0) {
    static const char empty[1] = {0};
    Pixmap blank = XCreateBitmapFromData(display, window, empty, 1, 1);
    XColor black;
    std::memset(&black, 0, sizeof black);
    invisibleCursor = XCreatePixmapCursor(display, blank, blank, &black, &black, 0, 0);
    XFreePixmap(display, blank);
  }
  XDefineCursor(display, window, invisibleCursor);
}

void PlatformSetCursorPos(int x, int y) {
  if (ownWindow) XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, x, y);
}

PlatformRect PlatformWindowRect() {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes)) return PlatformRect{0, 0, 0, 0};
  int x = 0, y = 0;
  Window child;
  XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
  return PlatformRect{x, y, x + attributes.width, y + attributes.height};
}

// A window we were given (the daemon's on one monitor, or the root window)
// lies among the screen's monitors; a window of our own is one monitor.
PlatformMonitors PlatformListMonitors() {
  if (!ownWindow) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes))
      return ScreenMonitors(display, XScreenNumberOfScreen(attributes.screen));
  }
  PlatformMonitors own;
  own.rects.push_back(PlatformWindowRect());
  own.primary = 0;
  return own;
}

namespace {

// Start or exit: what the command line asks for before anything is drawn.
// Returns true with the status to exit with when the run ends here.
bool EndsBeforeStart(HostOptions& options, int& status) {
  status = 0;
  switch (options.outcome) {
    case HostOptions::ShowHelp:
      std::fputs(HostUsageText().c_str(), stdout);
      return true;
    case HostOptions::ShowVersion:
      std::printf("lumenvale %s\n%s", LUMENVALE_VERSION, HostLicenceText());
      return true;
    case HostOptions::Invalid:
      std::fprintf(stderr, "lumenvale: %s\n", EscapedForMessage(options.error).c_str());
      std::fputs(HostUsageText().c_str(), stderr);
      status = 2;
      return true;
    case HostOptions::Run:
      break;
  }
  std::string targetError;
  if (!ResolveDrawTarget(options, std::getenv("XSCREENSAVER_WINDOW"), targetError)) {
    std::fprintf(stderr, "lumenvale: %s\n", EscapedForMessage(targetError).c_str());
    status = 2;
    return true;
  }
  return false;
}

// The settings: a file in its own window; in memory as a display mode, whose
// look comes from the command line and which stores nothing.
void OpenSettings() {
  if (!ownWindow) {
    UseSettingsInMemory(std::string());
    return;
  }
  std::string settingsPath = DefaultSettingsPath();
  if (settingsPath.empty())
    std::fprintf(stderr, "lumenvale: no HOME or XDG_CONFIG_HOME; settings are not stored\n");
  UseSettingsFile(settingsPath);
}

// Open the place to draw, a window of its own: made, with GL current on it,
// then given the size asked for, restored or chosen within what the display
// can draw, and shown. A size asked for that it cannot draw ends the run.
void OpenOwnWindow(const HostOptions& options, int argc, char** argv) {
  XVisualInfo* visual = ChooseVisual();
  if (visual == nullptr) ExitWithoutGl("no OpenGL visual");
  CreateOwnWindow(visual);
  StartGl(visual);
  XFree(visual);
  const WindowLimits limits = DisplayWindowLimits();
  const std::string tooLarge = GeometryBeyondLimits(options, limits);
  if (!tooLarge.empty()) {
    std::fprintf(stderr, "lumenvale: %s\n", tooLarge.c_str());
    std::exit(2);
  }
  const int screen = DefaultScreen(display);
  WindowGeometry geometry =
      ViewerWindowGeometry(options, DisplayWidth(display, screen), DisplayHeight(display, screen),
                           ReadSettingInt("WindowWidth"), ReadSettingInt("WindowHeight"), limits);
  ShowOwnWindow(geometry, options.fullScreen, argc, argv);
}

// Open the place to draw, a window we were given: it must exist and take GL;
// its size changes and whether it can be seen are followed.
void OpenGivenWindow(const HostOptions& options) {
  window = options.windowId != 0 ? static_cast<Window>(options.windowId) : DefaultRootWindow(display);
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes)) {
    // A bad value given for where to draw, like any other bad value.
    std::fprintf(stderr, "lumenvale: window 0x%lx does not exist\n", static_cast<unsigned long>(window));
    std::exit(2);
  }
  pendingXError = 0;
  XVisualInfo* visual = GivenWindowVisual(attributes);
  if (visual == nullptr) ExitWithoutGl("no OpenGL visual");
  XSelectInput(display, window, VisibilityEventMask);
  StartGl(visual);
  XFree(visual);
}

// Start the shell on the window as it now is, with the command line's look.
void StartShell(const HostOptions& options) {
  WatchVisibility(display, window);
  XWindowAttributes drawn;
  XGetWindowAttributes(display, window, &drawn);
  width = drawn.width;
  height = drawn.height;
  AppStartUp();
  ApplyLookOptions(options);
  AppWindowSized(width, height, fullScreen);
  if (!fullScreen) AppWindowMoved(width, height);
}

// Handles every event that has come; false when the run should end.
bool HandlePendingEvents() {
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    NoteVisibilityEvent(event);
    if (!HandleEvent(event)) return false;
  }
  return pendingXError == 0 || SettleXError();
}

// Sleeps until an X event or a stop signal comes, or for at most waitUs
// microseconds (no bound when negative).
void WaitForInput(int64_t waitUs) {
  timespec timeout = {static_cast<time_t>(waitUs / 1000000), static_cast<long>(waitUs % 1000000) * 1000};
  pollfd wakers[2] = {{ConnectionNumber(display), POLLIN, 0}, {StopSignalFd(), POLLIN, 0}};
  ppoll(wakers, StopSignalFd() >= 0 ? 2 : 1, waitUs < 0 ? nullptr : &timeout, nullptr);
}

// Run the loop: a frame on every instant of the frame grid while the window
// can be seen, events as they come, until the run ends or a stop comes.
void RunLoop(const HostOptions& options) {
  StartFrames(options.delayMicroseconds);
  while (!StopRequested()) {
    if (!HandlePendingEvents()) return;
    if (!WindowCanBeSeen()) {
      // Nothing to draw for: no ticks, until an event shows it again.
      WaitForInput(-1);
      continue;
    }
    KeepFramesInStep(AppDrawsPartOfWiderPicture());
    const FrameStep step = NextFrame();
    if (step.draw)
      AppTick();
    else
      WaitForInput(step.waitUs);
  }
}

// The end, in order: off the screen before anything is torn down (the user
// wants the desktop back at once, not when the process has ended), which may
// still wait for the server, then the city freed, which waits for nothing
// outside the program. The context and the connection go with the process:
// closing them here would unload the GL driver before the leak check at exit,
// which could then no longer tell the driver's own allocations from ours.
void EndRun() {
  if (ownWindow) {
    XUnmapWindow(display, window);
    XFlush(display);
  }
  EndingInOrder();
  AppShutDown();
}

}  // namespace

int main(int argc, char** argv) {
  // First of all: a daemon may end a display mode at any moment, and a stop
  // asked for during start-up ends the program as normally as one asked for
  // later.
  InstallSignalHandlers();
  HostOptions options = ParseHostOptions(argc - 1, argv + 1);
  int status = 0;
  if (EndsBeforeStart(options, status)) return status;

  OpenDisplay(options.displayName);
  XSetErrorHandler(RecordXError);
  XSetIOErrorHandler(EndOnLostDisplay);
  int glxErrorBase = 0, glxEventBase = 0;
  if (!glXQueryExtension(display, &glxErrorBase, &glxEventBase)) ExitWithoutGl("no OpenGL visual");
  ownWindow = !IsDisplayMode(options);
  OpenSettings();
  if (ownWindow)
    OpenOwnWindow(options, argc, argv);
  else
    OpenGivenWindow(options);

  StartShell(options);
  RunLoop(options);
  EndRun();
  return 0;
}
