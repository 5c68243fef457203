#include "render/entity_drawing.h"

#include "camera/visibility.h"
#include "display/display_settings.h"
#include "display/fog.h"
#include "display/rasterizer.h"
#include "foundations/world.h"
#include "geometry/entity.h"
#include "platform/gl.h"
#include "render/draw_method.h"
#include "render/entity_drawing_testing.h"
#include "render/view_culling.h"

namespace {

// What this pass does with a block.
enum class Play : unsigned char { Nothing, Silhouette, Everything };
Play plays[BlockCount][BlockCount];
BlockPlanCounts counts;

// The visible blocks, and with the shortcuts which of them cannot show.
void PlanBlocks(BeyondFog beyondFog) {
  const bool direct = DrawingDirect();
  const ViewMatrices view = direct ? ViewMatrices{} : CurrentViewMatrices();
  counts = BlockPlanCounts();
  for (int x = 0; x < BlockCount; ++x) {
    for (int z = 0; z < BlockCount; ++z) {
      Play& play = plays[x][z] = IsBlockVisible(x, z) ? Play::Everything : Play::Nothing;
      if (play == Play::Nothing) continue;
      ++counts.visible;
      if (direct) continue;
      // A block whose lists render no mesh has no bounds to judge by.
      const BoundingBox& bounds = EntityBlockLists(x, z).bounds;
      if (bounds.min.x > bounds.max.x) continue;
      if (BoxOutsideView(view, bounds)) {
        play = Play::Nothing;
      } else if (beyondFog != BeyondFog::Draw && BoxBeyondDepth(view, bounds, FogDistance())) {
        play = beyondFog == BeyondFog::Skip ? Play::Nothing : Play::Silhouette;
      }
      counts.leftOut += play == Play::Nothing;
      counts.silhouettes += play == Play::Silhouette;
    }
  }
}

// A rasteriser on the CPU bins the draws of a scene in memory while its
// threads rasterise earlier scenes; when they fall behind, it starts another
// scene, up to dozens, and keeps each one's binned data (up to 36 MB) until
// it uses that scene again, so a loaded machine's memory swings by hundreds
// of megabytes. Handing the threads a part of the frame every so many block
// lists, and waiting for the part before it, keeps two scenes in use while
// the threads and this one work side by side. Without fences the hand-over
// waits for everything, which bounds the memory the same way but makes the
// threads and this one take turns, so it comes more often, as each part then
// lies in one scene. A GPU would only stall on such a wait, so there it is
// left out.
constexpr int ListsPerPartWithFences = 128;
constexpr int ListsPerPartWithoutFences = 16;
int listsSinceHandOver = 0;

void PlayBlockList(unsigned list) {
  glCallList(list);
  if (!SoftwareRasterizer()) return;
  const int listsPerPart = RasterizerFences() ? ListsPerPartWithFences : ListsPerPartWithoutFences;
  if (++listsSinceHandOver < listsPerPart) return;
  HandOverToRasterizer();
  listsSinceHandOver = 0;
}

// Plays one of the four lists of every block planned for it. A block not yet
// recorded since start-up has no list (name 0, which GL rejects).
void CallBlocks(unsigned BlockLists::*which, Play least) {
  for (int x = 0; x < BlockCount; ++x) {
    for (int z = 0; z < BlockCount; ++z) {
      unsigned list = EntityBlockLists(x, z).*which;
      if (plays[x][z] >= least && list != 0) PlayBlockList(list);
    }
  }
}

// The textured lists of every block planned for them, in block order; a
// silhouette's without texturing, since fog makes its fragments black either
// way. Kept in the direct way's order: where fragments tie in depth, the
// order decides which one shows.
void CallTexturedBlocks() {
  const bool texturing = glIsEnabled(GL_TEXTURE_2D);
  for (int x = 0; x < BlockCount; ++x) {
    for (int z = 0; z < BlockCount; ++z) {
      unsigned list = EntityBlockLists(x, z).textured;
      if (plays[x][z] == Play::Nothing || list == 0) continue;
      const bool silhouette = plays[x][z] == Play::Silhouette;
      if (texturing && silhouette) glDisable(GL_TEXTURE_2D);
      PlayBlockList(list);
      if (texturing && silhouette) glEnable(GL_TEXTURE_2D);
    }
  }
}

}  // namespace

void EntityDraw(BeyondFog beyondFog) {
  EntityDrawOpaque(beyondFog);
  EntityDrawBlended();
}

void EntityDrawOpaque(BeyondFog beyondFog) {
  GLint polygonMode[2] = {GL_FILL, GL_FILL};
  glGetIntegerv(GL_POLYGON_MODE, polygonMode);
  bool lines = polygonMode[0] != GL_FILL;
  if (IsFlat()) glDisable(GL_TEXTURE_2D);
  PlanBlocks(beyondFog);

  CallTexturedBlocks();

  // Flat geometry is black in the filled view and in each entity's own colour
  // when drawn as lines.
  // Opaque black; alpha stated because Mesa's glColor3f can keep a stale one.
  glBindTexture(GL_TEXTURE_2D, 0);
  glColor4f(0, 0, 0, 1);
  CallBlocks(lines ? &BlockLists::flatColor : &BlockLists::flat, Play::Silhouette);
}

void EntityDrawBlended() {
  glBindTexture(GL_TEXTURE_2D, 0);
  glColor4f(0, 0, 0, 1);
  glEnable(GL_BLEND);
  CallBlocks(&BlockLists::blended, Play::Silhouette);
}

BlockPlanCounts LastBlockPlanCounts() { return counts; }
