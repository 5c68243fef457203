#include "textures/window_textures.h"

#include "foundations/random.h"
#include "platform/gl.h"

namespace {

constexpr int GridCells = 64;  // cells per side of a window texture
constexpr int RowsPerBand = 8;  // runs change their odds every band of rows

// Colour of the window of the next cell: lit ones light grey with a faint
// tint, dark ones nearly black.
ColorRgba WindowColor(bool lit) {
  if (lit) {
    int blue = static_cast<int>(RandomBelow(10));
    int green = static_cast<int>(RandomBelow(10));
    int red = static_cast<int>(RandomBelow(10));
    ColorRgba tint(0.02f * static_cast<float>(red), 0.02f * static_cast<float>(green),
                   0.02f * static_cast<float>(blue));
    uint32_t v = RandomNext() & 127u;
    return ColorGrey(static_cast<float>(v) / 256.0f + 0.5f) + tint;
  }
  uint32_t v = RandomNext() % 40u;
  return ColorGrey(static_cast<float>(v) / 256.0f);
}

void Line(int x1, int y1, int x2, int y2) {
  glBegin(GL_LINES);
  glVertex2i(x1, y1);
  glVertex2i(x2, y2);
  glEnd();
}

// Soft coloured dots on every interior texel of a bright window.
void Speckle(int x1, int y1, int x2, int y2, ColorRgba color) {
  float brightness = (color.red + color.green + color.blue) * 0.33333334f;
  if (!(brightness > 0.5f)) return;
  uint32_t maxAlpha = static_cast<uint32_t>(brightness * 255.0f);
  glBegin(GL_POINTS);
  for (int x = x1 + 1; x < x2 - 1; ++x) {
    for (int y = y1 + 1; y < y2 - 1; ++y) {
      float hue = static_cast<float>(RandomBelow(100)) * 0.0033333334f;
      hue += static_cast<float>(RandomBelow(100)) * 0.0033333334f;
      hue += static_cast<float>(RandomBelow(100)) * 0.0033333334f;
      ColorRgba dot = ColorFromHsl(0.2f + hue, 0.3f, 0.5f);
      dot.alpha = static_cast<float>(RandomBelow(maxAlpha)) * 0.0069444445f;
      glColor4fv(dot.data());
      glVertex2i(x, y);
    }
  }
  glEnd();
}

// Black translucent strokes rising from the bottom edge, one per column:
// curtains and furniture.
void Streaks(int x1, int y1, int x2, int y2) {
  int height = y2 - y1;
  int length = static_cast<int>(RandomBelow(3));
  length += static_cast<int>(RandomBelow(3));
  length += height - 2;
  glBegin(GL_LINES);
  for (int x = x1; x < x2; ++x) {
    if (RandomBelow(6) == 0) {
      uint32_t inner = RandomBelow(static_cast<uint32_t>(height));
      inner = RandomBelow(inner);
      inner = RandomBelow(inner);
      length = (height + static_cast<int>(inner)) / 2;
    }
    glColor4f(0, 0, 0, static_cast<float>(RandomBelow(256)) / 256.0f);
    glVertex2i(x, y2 - length);
    glColor4f(0, 0, 0, static_cast<float>(RandomBelow(256)) / 256.0f);
    glVertex2i(x, y2);
  }
  glEnd();
}

}  // namespace

void WindowGrid(const TextureEntry& entry) {
  int c = entry.cellSize;
  int run = 0;
  int maxRun = 0;
  int litOdds = 0;
  bool lit = false;
  for (int i = 0; i < GridCells; ++i) {
    if (i % RowsPerBand == 0) {
      run = 0;
      maxRun = static_cast<int>(RandomBelow(9)) + 2;
      litOdds = static_cast<int>(RandomBelow(2));
      litOdds += static_cast<int>(RandomBelow(2)) + 2;
      lit = false;
    }
    for (int j = 0; j < GridCells; ++j) {
      // Runs carry over from one row to the next within a band.
      if (run < 1) {
        run = static_cast<int>(RandomBelow(static_cast<uint32_t>(maxRun)));
        lit = RandomBelow(static_cast<uint32_t>(litOdds)) == 0;
      }
      WindowCell(j * c, i * c, c, entry.kind, WindowColor(lit));
      --run;
    }
  }
}

void WindowCell(int x, int y, int c, TextureKind kind, ColorRgba color) {
  int t = c / 3;
  int h = c / 2;
  switch (kind) {
    case TextureKind::WindowsPlain: WindowRect(x + 1, y + 1, x + c - 1, y + c - 1, color); break;
    case TextureKind::WindowsNarrow: WindowRect(x + t, y + 1, x + c - t, y + c - 1, color); break;
    case TextureKind::WindowsPaired:
      WindowRect(x + 1, y + 1, x + h - 1, y + c - t, color);
      WindowRect(x + h + 1, y + 1, x + c - 1, y + c - t, color);
      break;
    case TextureKind::WindowsShaded: {
      WindowRect(x + 1, y + 1, x + c - 1, y + c - 1, color);
      int shade = static_cast<int>(RandomBelow(static_cast<uint32_t>(c - 2)));
      WindowRect(x + 1, y + 1, x + c - 1, y + 1 + shade, color * 0.3f);
      break;
    }
    case TextureKind::WindowsPaned:
      WindowRect(x + 1, y + 1, x + c - 1, y + c - 1, color);
      WindowRect(x + t, y + 1, x + t, y + c - 1, color * 0.7f);
      WindowRect(x + c - 1 - t, y + 1, x + c - 1 - t, y + c - 1, color * 0.3f);
      break;
    case TextureKind::WindowsShort: WindowRect(x + 1, y + 1, x + c - 1, y + c - t, color); break;
    case TextureKind::WindowsCross:
      WindowRect(x + 2, y + 1, x + c - 1, y + c - 1, color);
      WindowRect(x + 2, y + h, x + c - 1, y + h, color * 0.2f);
      WindowRect(x + h, y + 1, x + h, y + c - 1, color * 0.2f);
      break;
    case TextureKind::WindowsSlit: WindowRect(x + h - 1, y + 1, x + h + 1, y + c - t, color); break;
    case TextureKind::WindowsLow: WindowRect(x + 1, y + t, x + c - 1, y + c - t - 1, color); break;
    default:
      break;
  }
}

void WindowRect(int x1, int y1, int x2, int y2, ColorRgba color) {
  glDisable(GL_CULL_FACE);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_BLEND);
  glLineWidth(1);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  // Alpha 1 stated explicitly: Mesa's glColor3f can keep a stale alpha after
  // per-vertex glColor4f calls such as the streaks'.
  glColor4f(color.red, color.green, color.blue, 1.0f);

  // Degenerate rectangles are lines: a vertical one still makes the streak
  // set-up draws below, a horizontal one draws nothing else.
  if (x1 == x2) Line(x1, y1, x1, y2);
  if (y1 == y2) {
    Line(x1, y1, x2, y1);
    return;
  }

  glBegin(GL_QUADS);
  glVertex2i(x1, y1);
  glVertex2i(x2, y1);
  glVertex2i(x2, y2);
  glVertex2i(x1, y2);
  glEnd();

  Speckle(x1, y1, x2, y2, color);
  Streaks(x1, y1, x2, y2);
}
