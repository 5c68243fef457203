#include "render/glow_canvas.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "display/framebuffer.h"
#include "display/gl_context.h"
#include "platform/gl.h"
#include "textures/texture_bank.h"

namespace {

constexpr int Step = 5;  // screen pixels between neighbouring shifted copies
constexpr int FromCapture = -1;
constexpr int CanvasCount = 4;
// Canvas cells per texel of the capture at least, across and up. The direct
// way rounds each copy where a pixel samples the capture, between two of its
// texels; a canvas interpolates sums rounded at its own cells. Two cells per
// texel keep that within a level or two; with one, up to 2 % of the pixels
// stray further.
constexpr int CellsPerCaptureTexel = 2;

// One pass: copies of a source (the capture, or a canvas holding a sum of
// copies) added into a target canvas. A pass clears its target first unless
// the pass before it wrote the same canvas.
struct Stage {
  int source;
  int target;
  std::vector<GlowCopy> copies;
};

struct GlowPlan {
  std::vector<Stage> stages;  // the last stage's target is laid over the frame
  int margin = 0;             // pixels around the render area that the canvases keep
  // A cell per pixel, instead of two cells per texel of the capture: the wide
  // glow's copies are faint (0 to 3 levels each) and 441 of them add up to a
  // pattern of the pixels' own rounding, which only pixels reproduce.
  bool pixelLattice = false;
};

std::vector<GlowCopy> Row(std::initializer_list<int> xs) {
  std::vector<GlowCopy> copies;
  for (int x : xs) copies.push_back(GlowCopy{x, 0, 0});
  return copies;
}

std::vector<GlowCopy> Column(std::initializer_list<int> ys) {
  std::vector<GlowCopy> copies;
  for (int y : ys) copies.push_back(GlowCopy{0, y, 0});
  return copies;
}

// Effect 1: the 7 × 7 grid without its 12 off-centre diagonal copies. Each of
// its rows is the full row of 7 less the two copies at ±|y|; the rows are
// made of shifted copies of two partial rows, {0, 1, 2, 4} and {0, 1, 3, 5, 6},
// and of single copies: 1 + 4 + 5 + 13 passes instead of 37.
GlowPlan GlowPlanOne() {
  const int capture = 0, partialFour = 1, partialFive = 2, sum = 3;
  GlowPlan plan;
  plan.margin = 3 * Step;
  plan.stages = {
      {FromCapture, capture, {GlowCopy{}}},
      {capture, partialFour, Row({0, 1, 2, 4})},
      {capture, partialFive, Row({0, 1, 3, 5, 6})},
      // Rows 0 and ±1: −3, −2, 0, 2, 3, and row 0 adds −1 and 1.
      {partialFive, sum, {{-3, 0, 0}, {-3, 1, 0}, {-3, -1, 0}}},
      // Rows ±2: −3 alone and −1, 0, 1, 3; rows ±3: −2, −1, 0, 2 and 1 alone.
      {capture, sum, {{-1, 0, 0}, {1, 0, 0}, {-3, 2, 0}, {-3, -2, 0}, {1, 3, 0}, {1, -3, 0}}},
      {partialFour, sum, {{-1, 2, 0}, {-1, -2, 0}, {-2, 3, 0}, {-2, -3, 0}}},
  };
  return plan;
}

// Effect 7: the full 21 × 21 grid, a row of 21 from a row of 3 and then 7 of
// those, and a column of the rows the same way: 1 + 3 + 7 + 3 + 7 passes.
GlowPlan GlowPlanWide() {
  GlowPlan plan;
  plan.margin = 10 * Step;
  plan.pixelLattice = true;
  plan.stages = {
      {FromCapture, 0, {GlowCopy{}}},
      {0, 1, Row({-1, 0, 1})},
      {1, 2, Row({-9, -6, -3, 0, 3, 6, 9})},
      {2, 1, Column({-1, 0, 1})},
      {1, 3, Column({-9, -6, -3, 0, 3, 6, 9})},
  };
  return plan;
}

// Effect 2: eleven enlargements straight from the capture.
GlowPlan GlowPlanZoom() {
  GlowPlan plan;
  plan.stages = {{FromCapture, 0, DirectGlowCopies(Effect::ZoomGlow)}};
  return plan;
}

// Made once: a glow is drawn every frame.
const GlowPlan& PlanFor(Effect effect) {
  static const GlowPlan glow = GlowPlanOne(), zoom = GlowPlanZoom(), wide = GlowPlanWide(), none;
  switch (effect) {
    case Effect::Glow: return glow;
    case Effect::ZoomGlow: return zoom;
    case Effect::WideGlow: return wide;
    default: return none;
  }
}

// The canvases' lattice over the render area (y up from its bottom, in screen
// pixels): cells pitchX wide and pitchY high, so that a step of the copies
// moves by stepX whole columns and stepY whole rows.
struct CanvasLattice {
  int stepX = Step, stepY = Step;
  float pitchX = 1, pitchY = 1;
  float originX = 0, originY = 0;  // the lower-left corner of texel (0, 0)
  int width = 0, height = 0;       // texels the canvases use
};

// Cells per step of the copies along an axis of the given pixels: one per
// pixel on the pixel lattice, else the fewest that give CellsPerCaptureTexel
// cells to a texel of the capture stretched over those pixels.
int CellsPerStep(const GlowPlan& plan, int pixels, int captureSize) {
  if (plan.pixelLattice) return Step;
  return std::min(Step, (CellsPerCaptureTexel * Step * captureSize + pixels - 1) / pixels);
}

CanvasLattice LatticeFor(const GlowPlan& plan, int renderWidth, int renderHeight, int captureSize) {
  CanvasLattice lattice;
  lattice.stepX = CellsPerStep(plan, renderWidth, captureSize);
  lattice.stepY = CellsPerStep(plan, renderHeight, captureSize);
  lattice.pitchX = static_cast<float>(Step) / static_cast<float>(lattice.stepX);
  lattice.pitchY = static_cast<float>(Step) / static_cast<float>(lattice.stepY);
  const int marginColumns = (plan.margin * lattice.stepX + Step - 1) / Step;
  const int marginRows = (plan.margin * lattice.stepY + Step - 1) / Step;
  lattice.originX = -static_cast<float>(marginColumns) * lattice.pitchX;
  lattice.originY = -static_cast<float>(marginRows) * lattice.pitchY;
  lattice.width = 2 * marginColumns + (renderWidth * lattice.stepX + Step - 1) / Step;
  lattice.height = 2 * marginRows + (renderHeight * lattice.stepY + Step - 1) / Step;
  return lattice;
}

struct Canvas {
  unsigned texture = 0;
  int width = 0, height = 0;  // of the texture, at least the lattice's
  bool drawable = false;      // the framebuffer takes it at this size
};

unsigned framebuffer = 0;
Canvas canvases[CanvasCount];
float canvasArea = 0;

bool TexturesAnySize() {
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  return GlVersionAtLeast(version, 2, 0) || GlExtensionListed(extensions, "GL_ARB_texture_non_power_of_two");
}

int TextureEdge(int texels) {
  static const bool anySize = TexturesAnySize();
  if (anySize) return texels;
  int edge = 1;
  while (edge < texels) edge *= 2;
  return edge;
}

// Gives the canvas a texture that holds the lattice; false when the GL's
// textures cannot be that large or the framebuffer cannot draw into it.
bool SizeCanvas(Canvas& canvas, const CanvasLattice& lattice) {
  GLint largest = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
  const int width = TextureEdge(lattice.width), height = TextureEdge(lattice.height);
  if (width > largest || height > largest) return false;
  glBindTexture(GL_TEXTURE_2D, canvas.texture);
  if (canvas.width != width || canvas.height != height) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    const GLint clamp = EdgeClampWrapMode();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, clamp);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, clamp);
    canvas.width = width;
    canvas.height = height;
    canvas.drawable = DrawIntoTexture(framebuffer, canvas.texture);
  }
  return canvas.drawable;
}

// Texels of the lattice that a quad from (left, bottom) to (right, top) in
// texels covers.
float CoveredTexels(const CanvasLattice& lattice, float left, float bottom, float right, float top) {
  const float width = std::min(right, static_cast<float>(lattice.width)) - std::max(left, 0.0f);
  const float height = std::min(top, static_cast<float>(lattice.height)) - std::max(bottom, 0.0f);
  return width > 0 && height > 0 ? width * height : 0;
}

void SetFilter(GLint filter) {
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
}

// A quad from (left, bottom) to (right, top), texture corners (0, 0) to (s, t).
void Quad(float left, float bottom, float right, float top, float s, float t) {
  glTexCoord2f(0, 0);
  glVertex2f(left, bottom);
  glTexCoord2f(0, t);
  glVertex2f(left, top);
  glTexCoord2f(s, t);
  glVertex2f(right, top);
  glTexCoord2f(s, 0);
  glVertex2f(right, bottom);
}

// Draws one stage into its target, in lattice texels.
void DrawStage(const Stage& stage, const CanvasLattice& lattice, ColorRgba color, bool clearFirst) {
  const Canvas& target = canvases[stage.target];
  DrawIntoTexture(framebuffer, target.texture);
  glViewport(0, 0, lattice.width, lattice.height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, lattice.width, 0, lattice.height, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  if (clearFirst) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, lattice.width, lattice.height);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
  }

  const int renderWidth = RenderWidth(), renderHeight = RenderHeight();
  float texels = 0;
  if (stage.source == FromCapture) {
    // The capture covers the render area; a copy is moved and enlarged on
    // the screen, y down as the overlay counts.
    const TextureEntry& capture = *FindTextureEntry(TextureKind::Bloom);
    glBindTexture(GL_TEXTURE_2D, capture.glName);
    // Copies are never smaller than the capture, so level 0 serves, as when
    // the direct way stretches them over the frame.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glColor3fv(color.data());
    glBegin(GL_QUADS);
    for (const GlowCopy& copy : stage.copies) {
      const float left = static_cast<float>(Step * copy.x - copy.grow);
      const float right = static_cast<float>(renderWidth + Step * copy.x + copy.grow);
      const float bottom = static_cast<float>(-Step * copy.y - copy.grow);
      const float top = static_cast<float>(renderHeight - Step * copy.y + copy.grow);
      const float l = (left - lattice.originX) / lattice.pitchX, r = (right - lattice.originX) / lattice.pitchX;
      const float b = (bottom - lattice.originY) / lattice.pitchY, t = (top - lattice.originY) / lattice.pitchY;
      Quad(l, b, r, t, 1, 1);
      texels += CoveredTexels(lattice, l, b, r, t);
    }
    glEnd();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  } else {
    // Whole shifts of whole numbers: texels taken as they are.
    const Canvas& source = canvases[stage.source];
    glBindTexture(GL_TEXTURE_2D, source.texture);
    SetFilter(GL_NEAREST);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    const float s = static_cast<float>(lattice.width) / static_cast<float>(source.width);
    const float t = static_cast<float>(lattice.height) / static_cast<float>(source.height);
    glBegin(GL_QUADS);
    for (const GlowCopy& copy : stage.copies) {
      const float dx = static_cast<float>(copy.x * lattice.stepX), dy = static_cast<float>(-copy.y * lattice.stepY);
      const float r = dx + static_cast<float>(lattice.width), t2 = dy + static_cast<float>(lattice.height);
      Quad(dx, dy, r, t2, s, t);
      texels += CoveredTexels(lattice, dx, dy, r, t2);
    }
    glEnd();
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  }
  canvasArea += texels / static_cast<float>(renderWidth * renderHeight);
}

// Lays the finished canvas over the render area, in the overlay's pixel
// projection (y down).
void LayOver(const Canvas& canvas, const CanvasLattice& lattice) {
  glBindTexture(GL_TEXTURE_2D, canvas.texture);
  SetFilter(GL_LINEAR);
  glColor4f(1, 1, 1, 1);
  const float height = static_cast<float>(RenderHeight());
  const float right = lattice.originX + lattice.pitchX * static_cast<float>(lattice.width);
  const float top = lattice.originY + lattice.pitchY * static_cast<float>(lattice.height);
  glBegin(GL_QUADS);
  Quad(lattice.originX, height - lattice.originY, right, height - top,
       static_cast<float>(lattice.width) / static_cast<float>(canvas.width),
       static_cast<float>(lattice.height) / static_cast<float>(canvas.height));
  glEnd();
}

}  // namespace

bool GlowCopy::operator<(const GlowCopy& other) const {
  return std::tie(x, y, grow) < std::tie(other.x, other.y, other.grow);
}
bool GlowCopy::operator==(const GlowCopy& other) const {
  return x == other.x && y == other.y && grow == other.grow;
}

std::vector<GlowCopy> DirectGlowCopies(Effect effect) {
  std::vector<GlowCopy> copies;
  if (effect == Effect::ZoomGlow) {
    for (int i = 0; i <= 10; ++i) copies.push_back(GlowCopy{0, 0, 10 * i});
  } else if (effect == Effect::Glow || effect == Effect::WideGlow) {
    // Effect 1: shifts of −15 … 15 pixels without the off-centre diagonals;
    // effect 7: −50 … 50, all of them.
    const int reach = effect == Effect::Glow ? 3 : 10;
    for (int x = -reach; x <= reach; ++x)
      for (int y = -reach; y <= reach; ++y)
        if (effect == Effect::WideGlow || !((x == y || x == -y) && x != 0)) copies.push_back(GlowCopy{x, y, 0});
  }
  return copies;
}

std::vector<GlowCopy> SummedGlowCopies(Effect effect) {
  const GlowPlan& plan = PlanFor(effect);
  std::map<int, std::vector<GlowCopy>> held;  // what each canvas holds so far
  for (const Stage& stage : plan.stages) {
    const std::vector<GlowCopy> source =
        stage.source == FromCapture ? std::vector<GlowCopy>{GlowCopy{}} : held[stage.source];
    std::vector<GlowCopy>& target = held[stage.target];
    if (&stage == &plan.stages.front() || (&stage - 1)->target != stage.target) target.clear();
    for (const GlowCopy& shift : stage.copies)
      for (const GlowCopy& copy : source)
        target.push_back(GlowCopy{copy.x + shift.x, copy.y + shift.y, copy.grow + shift.grow});
  }
  return plan.stages.empty() ? std::vector<GlowCopy>{} : held[plan.stages.back().target];
}

bool DrawSummedGlow(Effect effect, ColorRgba color) {
  canvasArea = 0;
  const GlowPlan& plan = PlanFor(effect);
  const TextureEntry* capture = FindTextureEntry(TextureKind::Bloom);
  // A render area without pixels (a minimized window) has no lattice.
  if (plan.stages.empty() || capture == nullptr || RenderWidth() <= 0 || RenderHeight() <= 0 ||
      !FramebuffersAvailable())
    return false;
  if (framebuffer == 0) {
    // Every canvas at once: the set of GL names stays the same from the
    // first glow on, whichever glows follow.
    framebuffer = CreateFramebuffer();
    for (Canvas& canvas : canvases) {
      glGenTextures(1, &canvas.texture);
      glBindTexture(GL_TEXTURE_2D, canvas.texture);
    }
  }
  const CanvasLattice lattice = LatticeFor(plan, RenderWidth(), RenderHeight(), capture->builtSize);
  bool used[CanvasCount] = {};
  for (const Stage& stage : plan.stages) used[stage.target] = true;
  const unsigned window = CurrentFramebuffer();
  // Sizing binds the canvases; the state pushed below is the window's.
  bool sized = true;
  for (int i = 0; i < CanvasCount && sized; ++i) sized = !used[i] || SizeCanvas(canvases[i], lattice);
  BindFramebuffer(window);
  if (!sized) return false;

  glPushAttrib(GL_VIEWPORT_BIT | GL_SCISSOR_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  int previousTarget = -1;
  for (const Stage& stage : plan.stages) {
    DrawStage(stage, lattice, color, stage.target != previousTarget);
    previousTarget = stage.target;
  }
  BindFramebuffer(window);
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glPopAttrib();

  LayOver(canvases[plan.stages.back().target], lattice);
  glBindTexture(GL_TEXTURE_2D, capture->glName);
  return true;
}

float SummedGlowCanvasArea() { return canvasArea; }
