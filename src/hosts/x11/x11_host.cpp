// The Linux host: plays the screen-saver library's part on X11 with GLX. It
// makes (or adopts) the window, the GL context and the tick timer (16 ms, or
// what --delay asks for), and hands the shell create, size, move, key, timer
// and pointer events on one thread.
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

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "hosts/posix/keysyms.h"
#include "hosts/posix/message_text.h"
#include "hosts/posix/settings_file.h"
#include "hosts/x11/monitors.h"
#include "hosts/x11/options.h"
#include "hosts/x11/window_icon.h"
#include "platform/platform.h"
#include "shell/app.h"

namespace {

Display* display = nullptr;
Window window = 0;
bool ownWindow = true;  // false: a window we were given (--root, --window-id)
GLXContext context = nullptr;
Cursor invisibleCursor = 0;
Atom deleteWindowAtom = None;
volatile std::sig_atomic_t stopRequested = 0;

// Full screen of its own window: asked of the window manager where it
// supports it, else done by moving the window over the screen ourselves.
bool fullScreen = false;
PlatformRect windowedRect = {0, 0, 0, 0};  // the window before it covered the screen

// The first X error since the main loop last looked (0: none).
int pendingXError = 0;

void OnStopSignal(int) { stopRequested = 1; }

int RecordXError(Display*, XErrorEvent* error) {
  if (pendingXError == 0) pendingXError = error->error_code;
  return 0;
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

// Whether the atom-list property of a window holds the atom.
bool AtomListHas(Window owner, const char* property, Atom wanted) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  bool found = false;
  if (XGetWindowProperty(display, owner, AtomNamed(property), 0, 4096, False, XA_ATOM, &type,
                         &format, &count, &remaining, &data) == Success &&
      data != nullptr) {
    const Atom* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < count && !found; ++i) found = atoms[i] == wanted;
  }
  if (data != nullptr) XFree(data);
  return found;
}

bool WindowManagerSupports(Atom feature) {
  return AtomListHas(DefaultRootWindow(display), "_NET_SUPPORTED", feature);
}

PlatformRect ScreenRect() {
  return PlatformRect{0, 0, DisplayWidth(display, DefaultScreen(display)),
                      DisplayHeight(display, DefaultScreen(display))};
}

void SetFullScreen(bool on) {
  const Atom fullScreenState = AtomNamed("_NET_WM_STATE_FULLSCREEN");
  fullScreen = on;
  if (WindowManagerSupports(fullScreenState)) {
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

// A window of our own, at the given size and place, or covering the screen.
void CreateOwnWindow(XVisualInfo* visual, const WindowGeometry& geometry, bool startFullScreen,
                     int argc, char** argv) {
  Window root = RootWindow(display, visual->screen);
  XSetWindowAttributes attributes;
  attributes.colormap = XCreateColormap(display, root, visual->visual, AllocNone);
  attributes.background_pixel = BlackPixel(display, visual->screen);
  attributes.border_pixel = 0;
  attributes.event_mask = StructureNotifyMask | KeyPressMask | ButtonPressMask |
                          ButtonReleaseMask | PointerMotionMask | ExposureMask |
                          PropertyChangeMask;
  window = XCreateWindow(display, root, geometry.x, geometry.y,
                         static_cast<unsigned>(geometry.width), static_cast<unsigned>(geometry.height),
                         0, visual->depth, InputOutput, visual->visual,
                         CWColormap | CWBackPixel | CWBorderPixel | CWEventMask, &attributes);
  DescribeOwnWindow(geometry, argc, argv);
  windowedRect = {geometry.x, geometry.y, geometry.x + geometry.width, geometry.y + geometry.height};
  if (startFullScreen) {
    fullScreen = true;
    Atom fullScreenState = AtomNamed("_NET_WM_STATE_FULLSCREEN");
    if (WindowManagerSupports(fullScreenState)) {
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

uint64_t MonotonicMicroseconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000000u + static_cast<uint64_t>(now.tv_nsec) / 1000u;
}

// Handles one X event; returns false when the saver should end.
bool HandleEvent(XEvent& event, int& width, int& height) {
  switch (event.type) {
    case ConfigureNotify:
      if (event.xconfigure.width != width || event.xconfigure.height != height) {
        width = event.xconfigure.width;
        height = event.xconfigure.height;
        // Full screen stores no size, so the next run opens at the window's.
        AppWindowSized(width, height, fullScreen);
      }
      return true;
    case PropertyNotify:  // the window manager may leave full screen by itself
      if (event.xproperty.atom == AtomNamed("_NET_WM_STATE"))
        fullScreen = AtomListHas(window, "_NET_WM_STATE", AtomNamed("_NET_WM_STATE_FULLSCREEN"));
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

uint32_t PlatformTickCount() { return static_cast<uint32_t>(MonotonicMicroseconds() / 1000u); }
int64_t PlatformCalendarTime() { return static_cast<int64_t>(std::time(nullptr)); }

void PlatformPresent() {
  if (context != nullptr) glXSwapBuffers(display, window);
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

int main(int argc, char** argv) {
  // First of all: a daemon may end a display mode at any moment, and a stop
  // asked for during start-up ends the program as normally as one asked for
  // later, once start-up is through.
  struct sigaction stop;
  std::memset(&stop, 0, sizeof stop);
  stop.sa_handler = OnStopSignal;
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &stop, nullptr);

  HostOptions options = ParseHostOptions(argc - 1, argv + 1);
  if (options.outcome == HostOptions::ShowHelp) {
    std::fputs(HostUsageText().c_str(), stdout);
    return 0;
  }
  if (options.outcome == HostOptions::ShowVersion) {
    std::printf("lumenvale %s\n%s", LUMENVALE_VERSION, HostLicenceText());
    return 0;
  }
  if (options.outcome == HostOptions::Invalid) {
    std::fprintf(stderr, "lumenvale: %s\n", EscapedForMessage(options.error).c_str());
    std::fputs(HostUsageText().c_str(), stderr);
    return 2;
  }
  std::string targetError;
  if (!ResolveDrawTarget(options, std::getenv("XSCREENSAVER_WINDOW"), targetError)) {
    std::fprintf(stderr, "lumenvale: %s\n", EscapedForMessage(targetError).c_str());
    return 2;
  }

  OpenDisplay(options.displayName);
  XSetErrorHandler(RecordXError);
  int glxErrorBase = 0, glxEventBase = 0;
  if (!glXQueryExtension(display, &glxErrorBase, &glxEventBase))
    ExitWithoutGl("no OpenGL visual");

  ownWindow = !IsDisplayMode(options);
  if (ownWindow) {
    std::string settingsPath = DefaultSettingsPath();
    if (settingsPath.empty())
      std::fprintf(stderr, "lumenvale: no HOME or XDG_CONFIG_HOME; settings are not stored\n");
    UseSettingsFile(settingsPath);
  } else {
    // A display mode keeps its settings in memory: its look comes from the
    // command line, and nothing it does is stored.
    UseSettingsInMemory(std::string());
  }

  XVisualInfo* visual = nullptr;
  if (ownWindow) {
    visual = ChooseVisual();
    if (visual == nullptr) ExitWithoutGl("no OpenGL visual");
    const int screen = DefaultScreen(display);
    WindowGeometry geometry =
        ViewerWindowGeometry(options, DisplayWidth(display, screen), DisplayHeight(display, screen),
                             ReadSettingInt("WindowWidth"), ReadSettingInt("WindowHeight"));
    CreateOwnWindow(visual, geometry, options.fullScreen, argc, argv);
  } else {
    window = options.windowId != 0 ? static_cast<Window>(options.windowId)
                                   : DefaultRootWindow(display);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) {
      // A bad value given for where to draw, like any other bad value.
      std::fprintf(stderr, "lumenvale: window 0x%lx does not exist\n",
                   static_cast<unsigned long>(window));
      return 2;
    }
    pendingXError = 0;
    visual = GivenWindowVisual(attributes);
    if (visual == nullptr) ExitWithoutGl("no OpenGL visual");
    // Follow size changes of the window we were given.
    XSelectInput(display, window, StructureNotifyMask);
  }
  StartGl(visual);
  XFree(visual);
  XWindowAttributes drawn;
  XGetWindowAttributes(display, window, &drawn);
  int width = drawn.width, height = drawn.height;

  AppStartUp();
  ApplyLookOptions(options);
  AppWindowSized(width, height, fullScreen);
  if (!fullScreen) AppWindowMoved(width, height);

  const uint64_t tickInterval = static_cast<uint64_t>(options.delayMicroseconds);
  uint64_t nextTick = MonotonicMicroseconds();
  bool running = true;
  while (running && !stopRequested) {
    while (running && XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      running = HandleEvent(event, width, height);
    }
    if (running && pendingXError != 0) running = SettleXError();
    if (!running) break;
    uint64_t now = MonotonicMicroseconds();
    if (now >= nextTick) {
      AppTick();
      nextTick += tickInterval;
      if (nextTick <= now) nextTick = now + tickInterval;  // timer messages coalesce
      continue;
    }
    // Sleep until the next tick or an X event, to the microsecond.
    uint64_t wait = nextTick - now;
    timespec timeout = {static_cast<time_t>(wait / 1000000u), static_cast<long>(wait % 1000000u) * 1000};
    pollfd connection = {ConnectionNumber(display), POLLIN, 0};
    ppoll(&connection, 1, &timeout, nullptr);
  }
  // Off the screen before anything is torn down: the user wants the desktop
  // back at once, not when the process has ended.
  if (ownWindow) {
    XUnmapWindow(display, window);
    XFlush(display);
  }
  AppShutDown();
  // The context and the connection go with the process. Closing them here
  // would unload the GL driver before the leak check at exit, which could
  // then no longer tell the driver's own allocations from ours.
  return 0;
}
