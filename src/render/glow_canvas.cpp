#include "render/glow_canvas.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "display/framebuffer.h"
#include "display/window_views.h"
#include "platform/gl.h"
#include "render/glow_canvas_testing.h"
#include "textures/texture_bank.h"

// Two units meet here: screen pixels (the render area, where the copies are
// moved) and canvas cells (the texels of the canvases, where they are
// summed). Names say which: ...Pixels for the one, cells, columns and rows
// for the other.
namespace {

constexpr int StepPixels = 5;  // between neighbouring shifted copies
constexpr int FromCapture = -1;
constexpr int CanvasCount = 4;
// Canvas cells per texel of the capture at least, across and up. The direct
// way rounds each copy where a pixel samples the capture, between two of its
// texels; a canvas interpolates sums rounded at its own cells. Two cells per
// texel keep that within a level or two; with one, up to 2 % of the pixels
// stray further.
constexpr int CellsPerCaptureTexel = 2;

// One pass: copies of a source (the capture, or a canvas holding a sum of
// copies) added into a target canvas.
struct Stage {
  int source;
  int target;
  std::vector<GlowCopy> copies;
};

struct GlowPlan {
  std::vector<Stage> stages;  // the last stage's target is laid over the frame
  // Pixels around the render area that the canvases keep, at least a step:
  // the lay-over's filter reads the sums half a cell beyond the render area.
  int marginPixels = StepPixels;
  // A cell per pixel, instead of two cells per texel of the capture: the wide
  // glow's copies are faint (0 to 3 levels each) and 441 of them add up to a
  // pattern of the pixels' own rounding, which only pixels reproduce.
  bool cellPerPixel = false;
};

// The one rule of the passes: a stage clears its target first, unless the
// stage before it wrote the same canvas (then it adds to that sum).
bool ClearsTarget(const GlowPlan& plan, size_t stage) {
  return stage == 0 || plan.stages[stage - 1].target != plan.stages[stage].target;
}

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

// Effect 1: the 7 × 7 grid of shifts without its 12 off-centre diagonal
// copies. Two partial rows are summed first, {0, 1, 2, 4} and {0, 1, 3, 5,
// 6}; the grid is then made of shifted partial fives (a), single copies (b)
// and shifted partial fours (c), 1 + 4 + 5 + 13 passes instead of 37:
//
//            x = −3 −2 −1  0  1  2  3
//     y = −3:       .  c  c  c  b  c  .
//     y = −2:       b  .  c  c  c  .  c
//     y = −1:       a  a  .  a  .  a  a
//     y =  0:       a  a  b  a  b  a  a
//     y =  1:       a  a  .  a  .  a  a
//     y =  2:       b  .  c  c  c  .  c
//     y =  3:       .  c  c  c  b  c  .
//
// SummedGlowCopies lists what the passes add up; the tests check it against
// the direct way's copies.
GlowPlan GlowPlanOne() {
  const int capture = 0, partialFour = 1, partialFive = 2, sum = 3;
  GlowPlan plan;
  plan.marginPixels = 3 * StepPixels;
  plan.stages = {
      {FromCapture, capture, {GlowCopy{}}},
      {capture, partialFour, Row({0, 1, 2, 4})},
      {capture, partialFive, Row({0, 1, 3, 5, 6})},
      // a: rows 0 and ±1 at −3, −2, 0, 2, 3.
      {partialFive, sum, {{-3, 0, 0}, {-3, 1, 0}, {-3, -1, 0}}},
      // b: −1 and 1 of row 0, −3 of rows ±2, 1 of rows ±3.
      {capture, sum, {{-1, 0, 0}, {1, 0, 0}, {-3, 2, 0}, {-3, -2, 0}, {1, 3, 0}, {1, -3, 0}}},
      // c: rows ±2 at −1, 0, 1, 3; rows ±3 at −2, −1, 0, 2.
      {partialFour, sum, {{-1, 2, 0}, {-1, -2, 0}, {-2, 3, 0}, {-2, -3, 0}}},
  };
  return plan;
}

// Effect 7: the full 21 × 21 grid, a row of 21 from a row of 3 and then 7 of
// those, and a column of the rows the same way: 1 + 3 + 7 + 3 + 7 passes.
GlowPlan GlowPlanWide() {
  GlowPlan plan;
  plan.marginPixels = 10 * StepPixels;
  plan.cellPerPixel = true;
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
  switch (EffectEntryOf(effect).pass) {
    case EffectPass::Glow: return glow;
    case EffectPass::ZoomGlow: return zoom;
    case EffectPass::WideGlow: return wide;
    default: return none;
  }
}

// The canvases' lattice of cells over the render area (y up from its
// bottom): a step of the copies moves by cellsPerStepX whole columns and
// cellsPerStepY whole rows.
struct CanvasLattice {
  int cellsPerStepX = StepPixels, cellsPerStepY = StepPixels;
  float cellWidthPixels = 1, cellHeightPixels = 1;
  float originXPixels = 0, originYPixels = 0;  // the lower-left corner of cell (0, 0)
  int columns = 0, rows = 0;                   // cells the canvases use
};

// Cells per step of the copies along an axis of the given pixels: one per
// pixel, or the fewest that give CellsPerCaptureTexel cells to a texel of
// the capture stretched over those pixels.
int CellsPerStep(const GlowPlan& plan, int pixels, int captureTexels) {
  if (plan.cellPerPixel) return StepPixels;
  return std::min(StepPixels, (CellsPerCaptureTexel * StepPixels * captureTexels + pixels - 1) / pixels);
}

CanvasLattice LatticeFor(const GlowPlan& plan, int renderWidth, int renderHeight, int captureTexels) {
  CanvasLattice lattice;
  lattice.cellsPerStepX = CellsPerStep(plan, renderWidth, captureTexels);
  lattice.cellsPerStepY = CellsPerStep(plan, renderHeight, captureTexels);
  lattice.cellWidthPixels = static_cast<float>(StepPixels) / static_cast<float>(lattice.cellsPerStepX);
  lattice.cellHeightPixels = static_cast<float>(StepPixels) / static_cast<float>(lattice.cellsPerStepY);
  const int marginColumns = (plan.marginPixels * lattice.cellsPerStepX + StepPixels - 1) / StepPixels;
  const int marginRows = (plan.marginPixels * lattice.cellsPerStepY + StepPixels - 1) / StepPixels;
  lattice.originXPixels = -static_cast<float>(marginColumns) * lattice.cellWidthPixels;
  lattice.originYPixels = -static_cast<float>(marginRows) * lattice.cellHeightPixels;
  lattice.columns = 2 * marginColumns + (renderWidth * lattice.cellsPerStepX + StepPixels - 1) / StepPixels;
  lattice.rows = 2 * marginRows + (renderHeight * lattice.cellsPerStepY + StepPixels - 1) / StepPixels;
  return lattice;
}

struct Canvas {
  unsigned texture = 0;
  int width = 0, height = 0;  // of the texture, in cells: at least the lattice's
  bool drawable = false;      // the framebuffer takes it at this size
};

unsigned framebuffer = 0;
Canvas canvases[CanvasCount];
float canvasArea = 0;
CanvasRefusal refusal = CanvasRefusal::None;
bool powerOfTwoOnly = false;

bool TexturesAnySize() {
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  return GlVersionAtLeast(version, 2, 0) || GlExtensionListed(extensions, "GL_ARB_texture_non_power_of_two");
}

int TextureEdge(int cells) {
  static const bool anySize = TexturesAnySize();
  if (anySize && !powerOfTwoOnly) return cells;
  int edge = 1;
  while (edge < cells) edge *= 2;
  return edge;
}

// Gives the canvas a texture that holds the lattice; false when the GL's
// textures cannot be that large or the framebuffer cannot draw into it.
// Binds the canvas's texture and the framebuffer.
bool SizeCanvas(Canvas& canvas, const CanvasLattice& lattice) {
  GLint largest = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
  const int width = TextureEdge(lattice.columns), height = TextureEdge(lattice.rows);
  if (width > largest || height > largest || refusal == CanvasRefusal::TooLarge) return false;
  glBindTexture(GL_TEXTURE_2D, canvas.texture);
  if (canvas.width != width || canvas.height != height) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    const GLint clamp = EdgeClampWrapMode();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, clamp);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, clamp);
    canvas.width = width;
    canvas.height = height;
    canvas.drawable = DrawIntoTexture(framebuffer, canvas.texture) && refusal != CanvasRefusal::Incomplete;
  }
  return canvas.drawable;
}

// Cells of the lattice that a quad from (left, bottom) to (right, top), in
// cells, covers.
float CoveredCells(const CanvasLattice& lattice, float left, float bottom, float right, float top) {
  const float width = std::min(right, static_cast<float>(lattice.columns)) - std::max(left, 0.0f);
  const float height = std::min(top, static_cast<float>(lattice.rows)) - std::max(bottom, 0.0f);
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

// The overlay's texture state that the glow changes and puts back: the bound
// texture (the capture), its minification filter and the texture
// environment.
struct TextureState {
  GLint texture = 0;
  GLint minFilter = GL_LINEAR;
  GLint environment = GL_MODULATE;
};

TextureState KeepTextureState() {
  TextureState state;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &state.texture);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &state.minFilter);
  glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &state.environment);
  return state;
}

void RestoreTextureState(const TextureState& state) {
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(state.texture));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, state.minFilter);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, state.environment);
}

// Set-up: the framebuffer, every canvas (with the first glow, so that the
// set of GL names stays the same whichever glows follow) and the textures of
// the canvases this glow uses, sized for its lattice. False when a canvas
// cannot be had; the window's framebuffer is bound again either way.
bool PrepareCanvases(const GlowPlan& plan, const CanvasLattice& lattice) {
  if (framebuffer == 0) {
    framebuffer = CreateFramebuffer();
    // Bound once, so that each name is a texture from now on.
    for (Canvas& canvas : canvases) {
      glGenTextures(1, &canvas.texture);
      glBindTexture(GL_TEXTURE_2D, canvas.texture);
    }
  }
  bool used[CanvasCount] = {};
  for (const Stage& stage : plan.stages) used[stage.target] = true;
  const unsigned window = CurrentFramebuffer();
  bool sized = true;
  for (int i = 0; i < CanvasCount && sized; ++i) sized = !used[i] || SizeCanvas(canvases[i], lattice);
  BindFramebuffer(window);
  return sized;
}

// Copies of the capture, moved and enlarged in pixels on the screen (y down,
// as the overlay counts), tinted, into the target's cells.
float AddCaptureCopies(const Stage& stage, const CanvasLattice& lattice, ColorRgba color, unsigned capture) {
  const int renderWidth = RenderWidth(), renderHeight = RenderHeight();
  glBindTexture(GL_TEXTURE_2D, capture);
  // Copies are never smaller than the capture, so level 0 serves, as when
  // the direct way stretches them over the frame.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glColor3fv(color.data());
  float cells = 0;
  glBegin(GL_QUADS);
  for (const GlowCopy& copy : stage.copies) {
    const float leftPixels = static_cast<float>(StepPixels * copy.x - copy.grow);
    const float rightPixels = static_cast<float>(renderWidth + StepPixels * copy.x + copy.grow);
    const float bottomPixels = static_cast<float>(-StepPixels * copy.y - copy.grow);
    const float topPixels = static_cast<float>(renderHeight - StepPixels * copy.y + copy.grow);
    const float left = (leftPixels - lattice.originXPixels) / lattice.cellWidthPixels;
    const float right = (rightPixels - lattice.originXPixels) / lattice.cellWidthPixels;
    const float bottom = (bottomPixels - lattice.originYPixels) / lattice.cellHeightPixels;
    const float top = (topPixels - lattice.originYPixels) / lattice.cellHeightPixels;
    Quad(left, bottom, right, top, 1, 1);
    cells += CoveredCells(lattice, left, bottom, right, top);
  }
  glEnd();
  return cells;
}

// Copies of a canvas's sum, moved by whole steps of whole cells: its cells
// taken as they are.
float AddCanvasCopies(const Stage& stage, const CanvasLattice& lattice) {
  const Canvas& source = canvases[stage.source];
  glBindTexture(GL_TEXTURE_2D, source.texture);
  SetFilter(GL_NEAREST);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  const float s = static_cast<float>(lattice.columns) / static_cast<float>(source.width);
  const float t = static_cast<float>(lattice.rows) / static_cast<float>(source.height);
  float cells = 0;
  glBegin(GL_QUADS);
  for (const GlowCopy& copy : stage.copies) {
    const float left = static_cast<float>(copy.x * lattice.cellsPerStepX);
    const float bottom = static_cast<float>(-copy.y * lattice.cellsPerStepY);
    const float right = left + static_cast<float>(lattice.columns);
    const float top = bottom + static_cast<float>(lattice.rows);
    Quad(left, bottom, right, top, s, t);
    cells += CoveredCells(lattice, left, bottom, right, top);
  }
  glEnd();
  return cells;
}

// The stages, each into its target canvas, in cells.
void DrawStages(const GlowPlan& plan, const CanvasLattice& lattice, ColorRgba color, unsigned capture) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, lattice.columns, 0, lattice.rows, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE);
  const float renderPixels = static_cast<float>(RenderWidth()) * static_cast<float>(RenderHeight());
  for (size_t i = 0; i < plan.stages.size(); ++i) {
    const Stage& stage = plan.stages[i];
    const Canvas& target = canvases[stage.target];
    DrawIntoTexture(framebuffer, target.texture);
    glViewport(0, 0, lattice.columns, lattice.rows);
    if (ClearsTarget(plan, i)) {
      // The lay-over's filter reads a cell beyond the lattice where the
      // texture has one (a power-of-two texture larger than the lattice).
      glEnable(GL_SCISSOR_TEST);
      glScissor(0, 0, std::min(lattice.columns + 1, target.width), std::min(lattice.rows + 1, target.height));
      glClearColor(0, 0, 0, 0);
      glClear(GL_COLOR_BUFFER_BIT);
      glDisable(GL_SCISSOR_TEST);
    }
    const float cells = stage.source == FromCapture ? AddCaptureCopies(stage, lattice, color, capture)
                                                    : AddCanvasCopies(stage, lattice);
    // The cells drawn, counted in screens of pixels: the work of the pass.
    canvasArea += cells / renderPixels;
  }
}

// Lays the finished canvas over the render area, in the overlay's pixel
// projection (y down), adding it to the frame.
void LayOver(const Canvas& canvas, const CanvasLattice& lattice) {
  glBindTexture(GL_TEXTURE_2D, canvas.texture);
  SetFilter(GL_LINEAR);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE);
  glColor4f(1, 1, 1, 1);
  const float heightPixels = static_cast<float>(RenderHeight());
  const float rightPixels = lattice.originXPixels + lattice.cellWidthPixels * static_cast<float>(lattice.columns);
  const float topPixels = lattice.originYPixels + lattice.cellHeightPixels * static_cast<float>(lattice.rows);
  glBegin(GL_QUADS);
  Quad(lattice.originXPixels, heightPixels - lattice.originYPixels, rightPixels, heightPixels - topPixels,
       static_cast<float>(lattice.columns) / static_cast<float>(canvas.width),
       static_cast<float>(lattice.rows) / static_cast<float>(canvas.height));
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
  const EffectPass pass = EffectEntryOf(effect).pass;
  std::vector<GlowCopy> copies;
  if (pass == EffectPass::ZoomGlow) {
    for (int i = 0; i <= 10; ++i) copies.push_back(GlowCopy{0, 0, 10 * i});
  } else if (pass == EffectPass::Glow || pass == EffectPass::WideGlow) {
    // Effect 1: shifts of −15 … 15 pixels without the off-centre diagonals;
    // effect 7: −50 … 50, all of them.
    const int reach = pass == EffectPass::Glow ? 3 : 10;
    for (int x = -reach; x <= reach; ++x)
      for (int y = -reach; y <= reach; ++y)
        if (pass == EffectPass::WideGlow || !((x == y || x == -y) && x != 0)) copies.push_back(GlowCopy{x, y, 0});
  }
  return copies;
}

std::vector<GlowCopy> SummedGlowCopies(Effect effect) {
  const GlowPlan& plan = PlanFor(effect);
  std::map<int, std::vector<GlowCopy>> held;  // what each canvas holds so far
  for (size_t i = 0; i < plan.stages.size(); ++i) {
    const Stage& stage = plan.stages[i];
    const std::vector<GlowCopy> source =
        stage.source == FromCapture ? std::vector<GlowCopy>{GlowCopy{}} : held[stage.source];
    std::vector<GlowCopy>& target = held[stage.target];
    if (ClearsTarget(plan, i)) target.clear();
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
  const CanvasLattice lattice = LatticeFor(plan, RenderWidth(), RenderHeight(), capture->builtSize);

  // Sizing binds the canvases' textures: whatever happens, the capture is
  // bound again before the copies are drawn one by one, or anything else.
  const TextureState overlayTextures = KeepTextureState();
  if (!PrepareCanvases(plan, lattice)) {
    RestoreTextureState(overlayTextures);
    return false;
  }

  glPushAttrib(GL_VIEWPORT_BIT | GL_SCISSOR_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  const unsigned window = CurrentFramebuffer();
  DrawStages(plan, lattice, color, capture->glName);
  BindFramebuffer(window);
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glPopAttrib();

  glPushAttrib(GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT);
  LayOver(canvases[plan.stages.back().target], lattice);
  glPopAttrib();
  RestoreTextureState(overlayTextures);
  return true;
}

float SummedGlowCanvasArea() { return canvasArea; }

void RefuseCanvasesForTests(CanvasRefusal newRefusal) {
  refusal = newRefusal;
  // Sized again on the next glow, so that the refusal (or its end) applies.
  for (Canvas& canvas : canvases) canvas.width = canvas.height = 0;
}

void UsePowerOfTwoCanvasesForTests(bool only) { powerOfTwoOnly = only; }
