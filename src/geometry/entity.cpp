/*
 * Keeps the entities in one registry and records them, ground block by ground block, into display
 * lists. EntityTick drives the work: it waits for the texture bank, sorts the registry, then
 * compiles blocks until its time budget is spent, and the saved cursor lets the next tick carry
 * on. A reserved slot must be filled before that, since sorting and drawing dereference each
 * pointer. EntityClear deletes the entities and rewinds the cursor but keeps the list names for
 * the next recording.
 */
#include "geometry/entity.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "foundations/world.h"
#include "geometry/mesh.h"
#include "platform/gl.h"
#include "platform/platform.h"
#include "textures/texture_bank.h"

namespace {

constexpr uint32_t RecordBudgetMs = 100;
constexpr int TotalBlocks = BlockCount * BlockCount;

// Every entity, sorted for drawing once the textures are ready.
struct Registry {
  std::vector<Entity*> entities;
  bool sorted = false;
  int polygonCache = 0;  // 0: to be counted again
};
Registry registry;

// The blocks' display lists, recorded one block after another.
struct BlockRecording {
  int cursorX = 0;  // the next block to record
  int cursorZ = 0;
  int blocksDone = 0;
  bool done = false;
  BlockLists blocks[BlockCount][BlockCount];
};
BlockRecording recording;

// qsort hands over pointers to the array's elements, which are pointers themselves, hence the
// double indirection.
int CompareForSort(const void* a, const void* b) {
  return CompareEntities(*static_cast<Entity* const*>(a), *static_cast<Entity* const*>(b));
}

// The position alone decides: an entity at x = 70.5 belongs to block column 2 (70.5 / 32,
// truncated), even where its geometry reaches into column 3.
bool InBlock(const Entity& entity, int bx, int bz) {
  return BlockIndexOf(entity.position.x) == bx && BlockIndexOf(entity.position.z) == bz;
}

// A name is generated on first use and then reused, so recording again replaces the old contents
// under the same name.
void BeginList(unsigned& name) {
  if (name == 0) name = glGenLists(1);
  glNewList(name, GL_COMPILE);
}

// Walks the registry in its sorted order, so entities sharing a texture are drawn one after
// another.
void DrawTexturedEntities(int bx, int bz, bool blended) {
  for (Entity* entity : registry.entities) {
    if (entity->UsesAlpha() != blended || !InBlock(*entity, bx, bz)) continue;
    glBindTexture(GL_TEXTURE_2D, entity->TextureId());
    entity->Draw();
  }
}

void DrawFlatEntities(int bx, int bz, bool setColor) {
  glEnable(GL_CULL_FACE);
  for (Entity* entity : registry.entities)
    if (!entity->UsesAlpha() && InBlock(*entity, bx, bz)) entity->DrawFlat(setColor);
}

void CompileNextBlock() {
  if (recording.done) return;
  int bx = recording.cursorX;
  int bz = recording.cursorZ;
  BlockLists& lists = recording.blocks[bx][bz];
  // From here to EndGatheringBounds, each mesh that is rendered widens the block's box, so all
  // four lists must be recorded in between.
  BeginGatheringBounds();

  BeginList(lists.textured);
  DrawTexturedEntities(bx, bz, false);
  glEndList();

  BeginList(lists.flat);
  DrawFlatEntities(bx, bz, false);
  glEndList();

  BeginList(lists.flatColor);
  DrawFlatEntities(bx, bz, true);
  glEndList();

  BeginList(lists.blended);
  // Blended surfaces are still depth-tested but leave no depth, so they cannot hide what is drawn
  // behind them later.
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  DrawTexturedEntities(bx, bz, true);
  glDepthMask(GL_TRUE);
  glEndList();
  lists.bounds = EndGatheringBounds();

  // x runs fastest: after block (31, 0) comes (0, 1), and finishing (31, 31) ends the recording.
  if (++recording.cursorX == BlockCount) {
    recording.cursorX = 0;
    if (++recording.cursorZ == BlockCount) recording.done = true;
  }
  ++recording.blocksDone;
}

// Recording nothing under an existing name drops the old commands but keeps the name valid. 0 is
// not a list name, so it is skipped.
void EmptyList(unsigned name) {
  if (name == 0) return;
  glNewList(name, GL_COMPILE);
  glEndList();
}

}  // namespace

// Returns an index, not a pointer: a constructor may reserve further slots, and the growing vector
// may then move its storage.
size_t ReserveEntitySlot() {
  registry.entities.push_back(nullptr);
  return registry.entities.size() - 1;
}

void FillEntitySlot(size_t slot, Entity* entity) {
  registry.entities[slot] = entity;
  registry.polygonCache = 0;
}

Entity::~Entity() {}
void Entity::Draw() {}
void Entity::DrawFlat(bool) {}
unsigned Entity::TextureId() { return 0; }
bool Entity::UsesAlpha() { return false; }
int Entity::PolygonCount() { return 0; }

int CompareEntities(Entity* a, Entity* b) {
  bool alphaA = a->UsesAlpha();
  bool alphaB = b->UsesAlpha();
  if (alphaA && !alphaB) return 1;
  if (!alphaA && alphaB) return -1;
  unsigned textureA = a->TextureId();
  unsigned textureB = b->TextureId();
  if (textureA > textureB) return 1;
  if (textureA < textureB) return -1;
  return 0;
}

void EntityTick() {
  if (!TextureBankReady()) {
    registry.sorted = false;
    return;
  }
  if (!registry.sorted) {
    std::vector<Entity*>& entities = registry.entities;
    if (!entities.empty())
      std::qsort(entities.data(), entities.size(), sizeof(Entity*), CompareForSort);
    registry.sorted = true;
  }
  // The unsigned difference stays right when the tick count wraps. A clock that stands still
  // during the loop, like the headless host's, lets one call record every block.
  uint32_t start = PlatformTickCount();
  // The clock is tested before each block, so a block begun in time finishes.
  while (!recording.done && PlatformTickCount() - start < RecordBudgetMs) CompileNextBlock();
}

void EntityClear() {
  for (Entity* entity : registry.entities) delete entity;
  registry.entities.clear();
  registry.entities.shrink_to_fit();
  recording.cursorX = 0;
  recording.cursorZ = 0;
  recording.blocksDone = 0;
  recording.done = false;
  registry.sorted = false;
  for (auto& column : recording.blocks) {
    for (BlockLists& lists : column) {
      EmptyList(lists.textured);
      EmptyList(lists.blended);
      EmptyList(lists.flatColor);
      EmptyList(lists.flat);
      lists.bounds = BoxClear();
    }
  }
}

int EntityCount() { return static_cast<int>(registry.entities.size()); }

// Gives 0 until the registry is sorted. A sum of 0 is not remembered, as 0 in the cache means
// uncounted.
int EntityPolygonCount() {
  if (!registry.sorted) return 0;
  if (registry.polygonCache != 0) return registry.polygonCache;
  int sum = 0;
  for (Entity* entity : registry.entities) sum += entity->PolygonCount();
  registry.polygonCache = sum;
  return registry.polygonCache;
}

float EntityProgress() { return static_cast<float>(recording.blocksDone) * (1.0f / TotalBlocks); }

bool EntitiesReady() { return recording.done; }

Entity* EntityAt(int index) {
  if (index < 0 || index >= EntityCount()) return nullptr;
  return registry.entities[index];
}

const BlockLists& EntityBlockLists(int bx, int bz) {
  static const BlockLists none;
  return BlockInGrid(bx, bz) ? recording.blocks[bx][bz] : none;
}
