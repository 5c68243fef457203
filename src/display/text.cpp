/*
 * Draws text with one display list per character. BuildFonts reserves and fills the lists and must
 * run first; both printers then format into a 256-byte buffer, which cuts text at 255 characters,
 * and pass it to DrawText. PrintText draws in the current projection, PrintHudLine in a pixel
 * projection of its own.
 */
#include "display/text.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "display/window_views.h"
#include "platform/gl.h"
#include "platform/platform.h"

namespace {

struct FontEntry {
  const char* faceName;
  unsigned base;
};

FontEntry fontTable[FontCount] = {
    {"Courier New", 0}, {"Arial", 0},  {"Times New Roman", 0}, {"Arial Black", 0},
    {"Impact", 0},      {"Agency FB", 0}, {"Book Antiqua", 0},
};

constexpr int HudLineHeight = 28;

void DrawText(int x, int y, unsigned font, ColorRgba color, const char* text) {
  glPushAttrib(GL_LIST_BIT);
  // Lists begin at character 32: with a base of 1, 'A' (65) calls list 1 - 32 + 65 = 34.
  glListBase(fontTable[font % FontCount].base - 32);
  // Set before glRasterPos2i, which latches the current colour for the bitmaps.
  glColor3fv(color.data());
  glRasterPos2i(x, y);
  glCallLists(static_cast<GLsizei>(std::strlen(text)), GL_UNSIGNED_BYTE, text);
  glPopAttrib();
}

}  // namespace

void BuildFonts() {
  for (FontEntry& font : fontTable) {
    font.base = glGenLists(96);
    PlatformBuildFont(font.faceName, font.base);
  }
}

unsigned FontListBase(int font) { return fontTable[font % FontCount].base; }

void PrintText(int x, int y, unsigned font, ColorRgba color, const char* format, ...) {
  if (format == nullptr) return;
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  DrawText(x, y, font, color, text);
}

void PrintHudLine(int line, const char* format, ...) {
  if (format == nullptr) return;
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);

  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(0, RenderWidth(), RenderHeight(), 0, 0.1, 2048);
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  // Brings the text within the 0.1 to 2048 depth range; at z = 0 it would be clipped.
  glTranslatef(0, 0, -1);
  glDisable(GL_BLEND);
  glDisable(GL_FOG);
  glDisable(GL_TEXTURE_2D);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  int y = HudLineHeight * line;
  DrawText(0, y - 2, 0, ColorGrey(0), text);
  DrawText(4, y + 2, 0, ColorGrey(0), text);
  DrawText(2, y, 0, ColorGrey(1), text);
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  // Only the matrices are restored; depth test, depth writes, blending, fog and texturing stay
  // off.
  glMatrixMode(GL_MODELVIEW);
}
