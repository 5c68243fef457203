// The Linux host: plays the screen-saver library's part on X11 with GLX. It
// makes (or adopts) the window, the GL context and the tick timer (7 ms, or
// what --delay asks for), and hands the shell create, size, move, key, timer
// and pointer events on one thread.
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <poll.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "hosts/posix/settings_file.h"
#include "hosts/x11/options.h"
#include "platform/platform.h"
#include "shell/app.h"

namespace {

const int DefaultWidth = 1280;
const int DefaultHeight = 720;

Display* display = nullptr;
Window window = 0;
bool ownWindow = true;  // false: a window we were given (--root, --window-id)
GLXContext context = nullptr;
Cursor invisibleCursor = 0;
Atom deleteWindowAtom = None;
volatile std::sig_atomic_t stopRequested = 0;

void OnStopSignal(int) { stopRequested = 1; }

int IgnoreXError(Display*, XErrorEvent* error) {
  static bool reported = false;
  if (!reported) {
    reported = true;
    std::fprintf(stderr, "lumenvale: X error %d ignored\n", error->error_code);
  }
  return 0;
}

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

// The visual the window was made with: ours from ChooseVisual, or that of a
// window we were given, which we must not change.
XVisualInfo* WindowVisual() {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes)) return nullptr;
  XVisualInfo wanted;
  wanted.visualid = XVisualIDFromVisual(attributes.visual);
  int count = 0;
  return XGetVisualInfo(display, VisualIDMask, &wanted, &count);
}

void CreateOwnWindow(XVisualInfo* visual) {
  Window root = RootWindow(display, visual->screen);
  XSetWindowAttributes attributes;
  attributes.colormap = XCreateColormap(display, root, visual->visual, AllocNone);
  attributes.background_pixel = BlackPixel(display, visual->screen);
  attributes.border_pixel = 0;
  attributes.event_mask = StructureNotifyMask | KeyPressMask | ButtonPressMask |
                          ButtonReleaseMask | PointerMotionMask | ExposureMask;
  window = XCreateWindow(display, root, 0, 0, DefaultWidth, DefaultHeight, 0, visual->depth,
                         InputOutput, visual->visual,
                         CWColormap | CWBackPixel | CWBorderPixel | CWEventMask, &attributes);
  XStoreName(display, window, "Lumenvale");
  deleteWindowAtom = XInternAtom(display, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(display, window, &deleteWindowAtom, 1);
  XMapWindow(display, window);
}

unsigned VirtualKeyFor(KeySym symbol) {
  switch (symbol) {
    case XK_e: case XK_E: return KeyE;
    case XK_f: case XK_F: return KeyF;
    case XK_g: case XK_G: return KeyG;
    case XK_l: case XK_L: return KeyL;
    case XK_r: case XK_R: return KeyR;
    case XK_t: case XK_T: return KeyT;
    case XK_w: case XK_W: return KeyW;
    case XK_F1: return KeyF1;
    case XK_Escape: return KeyEscape;
    default: return 0x100u + static_cast<unsigned>(symbol & 0xFFFF);  // outside the key table
  }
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
        AppWindowSized(width, height, false);
      }
      return true;
    case KeyPress: {
      KeySym symbol = XLookupKeysym(&event.xkey, 0);
      bool used = AppKeyDown(VirtualKeyFor(symbol));
      return used || !ownWindow;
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

}  // namespace

uint32_t PlatformTickCount() { return static_cast<uint32_t>(MonotonicMicroseconds() / 1000u); }
int64_t PlatformCalendarTime() { return static_cast<int64_t>(std::time(nullptr)); }

void PlatformPresent() {
  if (context != nullptr) glXSwapBuffers(display, window);
}

PlatformGlFunction PlatformGetProcAddress(const char* name) {
  return glXGetProcAddress(reinterpret_cast<const GLubyte*>(name));
}

void PlatformShowError(const char* text) { std::fprintf(stderr, "Lumenvale: %s\n", text); }

PlatformContextResult PlatformCreateContext() {
  if (display == nullptr || window == 0) return ContextNoDeviceContext;
  XVisualInfo* visual = WindowVisual();
  if (visual == nullptr) return ContextNoPixelFormat;
  int usesGl = 0;
  if (glXGetConfig(display, visual, GLX_USE_GL, &usesGl) != 0 || !usesGl) {
    XFree(visual);
    return ContextSetPixelFormatFailed;
  }
  GLXContext created = glXCreateContext(display, visual, nullptr, True);
  XFree(visual);
  if (created == nullptr) return ContextCreateFailed;
  if (!glXMakeCurrent(display, window, created)) {
    glXDestroyContext(display, created);
    return ContextMakeCurrentFailed;
  }
  context = created;
  return ContextReady;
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

int main(int argc, char** argv) {
  HostOptions options = ParseHostOptions(argc - 1, argv + 1);
  if (options.outcome == HostOptions::ShowHelp) {
    std::fputs(HostUsageText(), stdout);
    return 0;
  }
  if (options.outcome == HostOptions::Invalid) {
    std::fprintf(stderr, "lumenvale: %s\n", options.error.c_str());
    std::fputs(HostUsageText(), stderr);
    return 2;
  }

  display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0')
      std::fprintf(stderr, "lumenvale: no X display to run on (DISPLAY is not set)\n");
    else
      std::fprintf(stderr, "lumenvale: cannot open the X display '%s'\n", name);
    return 1;
  }

  if (options.target == DrawTarget::GivenWindow) {
    window = static_cast<Window>(options.windowId);
    ownWindow = false;
  } else if (options.target == DrawTarget::Root) {
    unsigned long id = 0;
    window = ParseWindowId(std::getenv("XSCREENSAVER_WINDOW"), id) ? static_cast<Window>(id)
                                                                   : DefaultRootWindow(display);
    ownWindow = false;
  }
  XSetErrorHandler(IgnoreXError);

  int width = DefaultWidth, height = DefaultHeight;
  if (ownWindow) {
    XVisualInfo* visual = ChooseVisual();
    if (visual == nullptr) {
      std::fprintf(stderr, "lumenvale: the X server offers no OpenGL visual\n");
      return 1;
    }
    CreateOwnWindow(visual);
    XFree(visual);
  } else {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes)) {
      std::fprintf(stderr, "lumenvale: window 0x%lx does not exist\n",
                   static_cast<unsigned long>(window));
      return 1;
    }
    width = attributes.width;
    height = attributes.height;
    // Follow size changes of the window we were given.
    XSelectInput(display, window, StructureNotifyMask);
  }

  std::signal(SIGTERM, OnStopSignal);
  std::signal(SIGINT, OnStopSignal);

  std::string settingsPath = DefaultSettingsPath();
  if (settingsPath.empty())
    std::fprintf(stderr, "lumenvale: no HOME or XDG_CONFIG_HOME; settings are not stored\n");
  UseSettingsFile(settingsPath);

  AppStartUp();
  ApplyLookOptions(options);
  AppWindowSized(width, height, false);
  AppWindowMoved(width, height);

  const uint64_t tickInterval = static_cast<uint64_t>(options.delayMicroseconds);
  uint64_t nextTick = MonotonicMicroseconds();
  bool running = true;
  while (running && !stopRequested) {
    while (running && XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      running = HandleEvent(event, width, height);
    }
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
  if (context != nullptr) glXMakeCurrent(display, None, nullptr);
  XCloseDisplay(display);
  return 0;
}
