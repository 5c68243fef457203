/*
 * Keeps the registry of entities and records them, sorted, into display lists for a 32 × 32 grid
 * of ground blocks. EntityTick waits for the textures, sorts the registry, then has
 * CompileNextBlock record blocks within a time budget, with a cursor holding the place between
 * ticks. A block's bounds come from the Render calls made while its four lists are recorded.
 * EntityClear deletes the entities and rewinds the cursor but keeps the list names for reuse.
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

std::vector<Entity*> entities;
int polygonCache = 0;
bool sorted = false;
bool compileDone = false;
int cursorX = 0;
int cursorZ = 0;
int blocksCompiled = 0;
BlockLists blocks[BlockCount][BlockCount];

int CompareForSort(const void* a, const void* b) {
  return CompareEntities(*static_cast<Entity* const*>(a), *static_cast<Entity* const*>(b));
}

// Position alone picks the block, by truncation: x = 100 gives 3.125, so column 3. Geometry may
// still reach past the block's edges.
bool InBlock(const Entity& entity, int bx, int bz) {
  return BlockIndexOf(entity.position.x) == bx && BlockIndexOf(entity.position.z) == bz;
}

void BeginList(unsigned& name) {
  if (name == 0) name = glGenLists(1);
  glNewList(name, GL_COMPILE);
}

void DrawTexturedEntities(int bx, int bz, bool blended) {
  for (Entity* entity : entities) {
    if (entity->UsesAlpha() != blended || !InBlock(*entity, bx, bz)) continue;
    glBindTexture(GL_TEXTURE_2D, entity->TextureId());
    entity->Draw();
  }
}

void DrawFlatEntities(int bx, int bz, bool setColor) {
  glEnable(GL_CULL_FACE);
  for (Entity* entity : entities)
    if (!entity->UsesAlpha() && InBlock(*entity, bx, bz)) entity->DrawFlat(setColor);
}

void CompileNextBlock() {
  if (compileDone) return;
  int bx = cursorX;
  int bz = cursorZ;
  BlockLists& lists = blocks[bx][bz];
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
  // Recorded here, these states take effect at playback: blended surfaces write no depth, so they
  // do not hide one another. The mask must be on again before the list ends, or later depth writes
  // and depth clears would be lost. Blending stays on and culling off after playback.
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  DrawTexturedEntities(bx, bz, true);
  glDepthMask(GL_TRUE);
  glEndList();
  lists.bounds = EndGatheringBounds();

  if (++cursorX == BlockCount) {
    cursorX = 0;
    if (++cursorZ == BlockCount) compileDone = true;
  }
  ++blocksCompiled;
}

// Name 0 marks a block never recorded, and glNewList rejects it. Other names stay valid and draw
// nothing until BeginList redefines them.
void EmptyList(unsigned name) {
  if (name == 0) return;
  glNewList(name, GL_COMPILE);
  glEndList();
}

}  // namespace

// Returns an index because a constructor may reserve more slots and so move the vector's storage.
// The slot is null until FillEntitySlot, and EntityTick and EntityPolygonCount do not test for
// null, so neither may run in between.
size_t ReserveEntitySlot() {
  entities.push_back(nullptr);
  return entities.size() - 1;
}

void FillEntitySlot(size_t slot, Entity* entity) {
  entities[slot] = entity;
  polygonCache = 0;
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
    sorted = false;
    return;
  }
  if (!sorted) {
    if (!entities.empty())
      std::qsort(entities.data(), entities.size(), sizeof(Entity*), CompareForSort);
    sorted = true;
  }
  // Unsigned subtraction survives a wrap of the tick count: from 0xFFFFFFF0 to 0x10 is 32 ms.
  uint32_t start = PlatformTickCount();
  // The clock is tested before each block, so a block begun in time finishes.
  while (!compileDone && PlatformTickCount() - start < RecordBudgetMs) CompileNextBlock();
}

void EntityClear() {
  for (Entity* entity : entities) delete entity;
  entities.clear();
  entities.shrink_to_fit();
  cursorX = 0;
  cursorZ = 0;
  blocksCompiled = 0;
  compileDone = false;
  sorted = false;
  for (auto& column : blocks) {
    for (BlockLists& lists : column) {
      EmptyList(lists.textured);
      EmptyList(lists.blended);
      EmptyList(lists.flatColor);
      EmptyList(lists.flat);
      lists.bounds = BoxClear();
    }
  }
}

int EntityCount() { return static_cast<int>(entities.size()); }

int EntityPolygonCount() {
  if (!sorted) return 0;
  if (polygonCache != 0) return polygonCache;
  int sum = 0;
  for (Entity* entity : entities) sum += entity->PolygonCount();
  polygonCache = sum;
  return polygonCache;
}

// TotalBlocks is 1024, a power of two, so the factor is exact and the last block gives exactly 1.
float EntityProgress() { return static_cast<float>(blocksCompiled) * (1.0f / TotalBlocks); }

bool EntitiesReady() { return compileDone; }

Entity* EntityAt(int index) {
  if (index < 0 || index >= EntityCount()) return nullptr;
  return entities[index];
}

const BlockLists& EntityBlockLists(int bx, int bz) {
  static const BlockLists none;
  return BlockInGrid(bx, bz) ? blocks[bx][bz] : none;
}
