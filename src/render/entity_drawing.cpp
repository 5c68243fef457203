#include "render/entity_drawing.h"

#include "camera/visibility.h"
#include "display/display_settings.h"
#include "foundations/world.h"
#include "geometry/entity.h"
#include "platform/gl.h"

namespace {

// Plays one of the four lists of every visible block. A block not yet
// recorded since start-up has no list (name 0, which GL rejects).
void CallVisibleBlocks(unsigned BlockLists::*which) {
  for (int x = 0; x < BlockCount; ++x) {
    for (int z = 0; z < BlockCount; ++z) {
      unsigned list = EntityBlockLists(x, z).*which;
      if (IsBlockVisible(x, z) && list != 0) glCallList(list);
    }
  }
}

}  // namespace

void EntityDraw() {
  GLint polygonMode[2] = {GL_FILL, GL_FILL};
  glGetIntegerv(GL_POLYGON_MODE, polygonMode);
  bool lines = polygonMode[0] != GL_FILL;
  if (IsFlat()) glDisable(GL_TEXTURE_2D);

  CallVisibleBlocks(&BlockLists::textured);

  // Flat geometry is black in the filled view and in each entity's own colour
  // when drawn as lines.
  // Opaque black; alpha stated because Mesa's glColor3f can keep a stale one.
  glBindTexture(GL_TEXTURE_2D, 0);
  glColor4f(0, 0, 0, 1);
  CallVisibleBlocks(lines ? &BlockLists::flatColor : &BlockLists::flat);

  glBindTexture(GL_TEXTURE_2D, 0);
  glColor4f(0, 0, 0, 1);
  glEnable(GL_BLEND);
  CallVisibleBlocks(&BlockLists::blended);
}
