// The GL context of the saver window through WGL, its presentation, and the
// bitmap fonts made from GDI fonts.
#include "hosts/win32/screen_saver.h"
// <windows.h> first: it defines what the GL headers need.
#include "platform/gl.h"
#include "platform/platform.h"

namespace {

HDC deviceContext = nullptr;
HGLRC renderingContext = nullptr;

// wglUseFontBitmaps records a glyph without pixels (the space) as a glBitmap
// with no image, which some GL implementations (Mesa, as used under Wine) drop
// from a display list together with its advance: text would lose its spaces.
// Records those glyphs again with an empty one-byte image and the font's own
// advance; for other glyphs the lists stay as wglUseFontBitmaps made them.
void RecordBlankGlyphs(unsigned listBase) {
  static const GLubyte emptyImage[1] = {0};
  const MAT2 identity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
  for (unsigned code = 32; code < 128; ++code) {
    GLYPHMETRICS metrics;
    if (GetGlyphOutlineA(deviceContext, code, GGO_BITMAP, &metrics, 0, nullptr, &identity) != 0)
      continue;  // has pixels, or no glyph at all
    glNewList(listBase + code - 32, GL_COMPILE);
    glBitmap(0, 0, 0, 0, metrics.gmCellIncX, metrics.gmCellIncY, emptyImage);
    glEndList();
  }
}

}  // namespace

PlatformContextResult PlatformCreateContext() {
  PIXELFORMATDESCRIPTOR format = {};
  format.nSize = sizeof format;
  format.nVersion = 1;
  format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  format.iPixelType = PFD_TYPE_RGBA;
  format.cColorBits = 32;
  // The texture bank paints transparent textures with destination alpha.
  format.cAlphaBits = 8;
  format.cDepthBits = 16;
  format.cStencilBits = 0;
  format.cAuxBuffers = 1;
  format.iLayerType = PFD_MAIN_PLANE;

  deviceContext = GetDC(GetWindowHandle());
  if (deviceContext == nullptr) return ContextNoDeviceContext;
  int formatIndex = ChoosePixelFormat(deviceContext, &format);
  if (formatIndex == 0) return ContextNoPixelFormat;
  if (!SetPixelFormat(deviceContext, formatIndex, &format)) return ContextSetPixelFormatFailed;
  HGLRC created = wglCreateContext(deviceContext);
  if (created == nullptr) return ContextCreateFailed;
  if (!wglMakeCurrent(deviceContext, created)) return ContextMakeCurrentFailed;
  renderingContext = created;
  return ContextReady;
}

void PlatformPresent() {
  if (renderingContext != nullptr) SwapBuffers(deviceContext);
}

PlatformGlFunction PlatformGetProcAddress(const char* name) {
  PROC address = wglGetProcAddress(name);
  // Some drivers answer a missing function with a small number instead of null.
  intptr_t value = reinterpret_cast<intptr_t>(address);
  if (value >= -1 && value <= 3) return nullptr;
  return reinterpret_cast<PlatformGlFunction>(address);
}

bool PlatformBuildFont(const char* faceName, unsigned listBase) {
  if (renderingContext == nullptr) return false;
  HFONT font = CreateFontA(28, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                           OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, 0, faceName);
  if (font == nullptr) return false;
  HGDIOBJ previous = SelectObject(deviceContext, font);
  bool built = wglUseFontBitmapsA(deviceContext, 32, 96, listBase) != FALSE;
  if (built) RecordBlankGlyphs(listBase);
  SelectObject(deviceContext, previous);
  DeleteObject(font);
  return built;
}
