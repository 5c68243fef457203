// Entities: every building and decoration. The registry owns them and records
// the city into four display lists per ground block, a few blocks per tick
// once the textures are ready; the frame plays the lists back.
#pragma once

#include <cstddef>
#include <utility>

#include "foundations/vector_math.h"

class Entity {
 public:
  Entity() = default;
  virtual ~Entity();
  virtual void Draw();
  virtual void DrawFlat(bool setColor);
  virtual unsigned TextureId();
  virtual bool UsesAlpha();
  virtual int PolygonCount();

  Vector3 position;  // x and z choose the ground block

  Entity(const Entity&) = delete;
  Entity& operator=(const Entity&) = delete;
};

// The registry's place for the next entity, taken before it is constructed,
// and the entity put there (CreateEntity uses the pair).
size_t ReserveEntitySlot();
void FillEntitySlot(size_t slot, Entity* entity);

// Constructs an entity and hands it to the registry, which owns it until the
// next EntityClear. Its place in the registry is taken before its constructor
// runs, so the entities that a constructor creates (a building's signs and
// bands) come after it, as the drawing order expects.
template <typename T, typename... Args>
T& CreateEntity(Args&&... args) {
  size_t slot = ReserveEntitySlot();
  T* entity = new T(std::forward<Args>(args)...);
  FillEntitySlot(slot, entity);
  return *entity;
}

// Sort order: opaque before blended, then ascending texture name.
int CompareEntities(Entity* a, Entity* b);

void EntityTick();
void EntityClear();
int EntityCount();
int EntityPolygonCount();
float EntityProgress();
bool EntitiesReady();

// The registered entities in registry order (tools and tests).
Entity* EntityAt(int index);

// The four display lists of a ground block; a name is 0 until the block is
// first recorded. A block outside the grid has none. The bounds enclose every
// vertex the lists draw (BoxClear() while they draw none), so that a frame
// can tell a block that cannot show from one that can.
struct BlockLists {
  unsigned textured = 0;
  unsigned flat = 0;
  unsigned flatColor = 0;
  unsigned blended = 0;
  BoundingBox bounds = BoxClear();
};
const BlockLists& EntityBlockLists(int bx, int bz);
