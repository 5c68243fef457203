/*
 * Brings up the GL context and what depends on it: InitGraphics has to succeed before
 * ShowFirstView issues GL calls, while ShowErrorBox makes none itself.
 */
#include "display/gl_context.h"

#include <cstdarg>
#include <cstdio>

#include "display/fog.h"
#include "display/text.h"
#include "display/window_views.h"
#include "platform/gl.h"
#include "platform/platform.h"

bool InitGraphics() {
  // Indexed by the result code, so the order must follow that enum's; ContextReady never gets to
  // the lookup.
  static const char* const failures[] = {
      nullptr,
      "Can't Create A GL Device Context.",
      "Can't Find A Suitable PixelFormat.",
      "Can't Set The PixelFormat.",
      "Can't Create A GL Rendering Context.",
      "Can't Activate The GL Rendering Context.",
  };
  PlatformContextResult result = PlatformCreateContext();
  if (result != ContextReady) {
    ShowErrorBox("%s", failures[result]);
    return false;
  }
  BuildFonts();
  SetFogDistance(512.0f);
  return true;
}

void ShowFirstView() {
  glViewport(0, 0, GetWindowWidth(), GetWindowHeight());
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  PlatformPresent();
  // Last, as it replaces the whole-window viewport set above.
  ResizeView();
}

void ShowErrorBox(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  PlatformShowError(text);
}
