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

// Lines and points run through texel centres, half a texel right of and
// below the whole coordinates that name a texel. A one-texel line or point on
// the whole coordinates lies on the boundary between two columns or rows, and
// each rasteriser picks its own side of that tie (llvmpipe the left, softpipe
// the right, GPUs either); through the centres every one paints the texel the
// coordinates name. Along a line the ends stay whole: a stroke from y1 to y2
// covers the rows y1 … y2 − 1 everywhere, as a rectangle's edges do, and its
// colour ramp keeps its place.
constexpr float TexelCentre = 0.5f;

// The column of texels x from row y1 to row y2 − 1.
void VerticalLine(int x, int y1, int y2) {
  glBegin(GL_LINES);
  glVertex2f(static_cast<float>(x) + TexelCentre, static_cast<float>(y1));
  glVertex2f(static_cast<float>(x) + TexelCentre, static_cast<float>(y2));
  glEnd();
}

// The row of texels y from column x1 to column x2 − 1.
void HorizontalLine(int x1, int x2, int y) {
  glBegin(GL_LINES);
  glVertex2f(static_cast<float>(x1), static_cast<float>(y) + TexelCentre);
  glVertex2f(static_cast<float>(x2), static_cast<float>(y) + TexelCentre);
  glEnd();
}

// Soft coloured dots on every interior texel of a bright window: the texels
// x1 + 1 … x2 − 2 across and y1 + 1 … y2 − 2 down, one texel of border free.
void Speckle(int x1, int y1, int x2, int y2, ColorRgba color) {
  float brightness = (color.red + color.green + color.blue) * 0.33333334f;
  if (!(brightness > 0.5f) || x2 - x1 < 3 || y2 - y1 < 3) return;  // no interior: no draws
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
      glVertex2f(static_cast<float>(x) + TexelCentre, static_cast<float>(y) + TexelCentre);
    }
  }
  glEnd();
}

// Black translucent strokes rising from the bottom edge, one in each column
// of the window: curtains and furniture.
void Streaks(int x1, int y1, int x2, int y2) {
  int height = y2 - y1;
  int length = static_cast<int>(RandomBelow(3));
  length += static_cast<int>(RandomBelow(3));
  length += height - 2;
  if (x1 >= x2) return;  // no column: the set-up draws only
  glBegin(GL_LINES);
  for (int x = x1; x < x2; ++x) {
    if (RandomBelow(6) == 0) {
      uint32_t inner = RandomBelow(static_cast<uint32_t>(height));
      inner = RandomBelow(inner);
      inner = RandomBelow(inner);
      length = (height + static_cast<int>(inner)) / 2;
    }
    const float column = static_cast<float>(x) + TexelCentre;
    const float startAlpha = static_cast<float>(RandomBelow(256)) / 256.0f;
    const float endAlpha = static_cast<float>(RandomBelow(256)) / 256.0f;
    // A thin shade's stroke can be of negative length and reach below the
    // bottom edge instead. Sent from its upper end down like the others, it
    // covers the same rows on every rasteriser (the texels between its ends).
    const int start = y2 - length;
    if (start <= y2) {
      glColor4f(0, 0, 0, startAlpha);
      glVertex2f(column, static_cast<float>(start));
      glColor4f(0, 0, 0, endAlpha);
      glVertex2f(column, static_cast<float>(y2));
    } else {
      glColor4f(0, 0, 0, endAlpha);
      glVertex2f(column, static_cast<float>(y2));
      glColor4f(0, 0, 0, startAlpha);
      glVertex2f(column, static_cast<float>(start));
    }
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

  // Degenerate rectangles are one-texel lines (mullions, a cross, the
  // thinnest shade): a vertical one still makes the streak set-up draws
  // below, a horizontal one draws nothing else. Nothing is sent for what
  // covers no texel (the fill of a line, a stroke-less glBegin/glEnd): Mesa
  // 22's llvmpipe, given a line, such an empty draw and another line, drops
  // the second line now and then (a mullion in one cell of a window texture).
  if (y1 == y2) {
    HorizontalLine(x1, x2, y1);
    return;
  }
  if (x1 == x2) {
    VerticalLine(x1, y1, y2);
  } else {
    glBegin(GL_QUADS);
    glVertex2i(x1, y1);
    glVertex2i(x2, y1);
    glVertex2i(x2, y2);
    glVertex2i(x1, y2);
    glEnd();
  }

  Speckle(x1, y1, x2, y2, color);
  Streaks(x1, y1, x2, y2);
}
