// PLACEHOLDER: to be replaced by the entity registry work.
#include "geometry/entity.h"

void EntityTick() {}
void EntityDraw() {}
void EntityClear() {}
int EntityCount() { return 0; }
int EntityPolygonCount() { return 0; }
float EntityProgress() { return 0; }
bool EntitiesReady() { return false; }
Entity::Entity() {}
Entity::~Entity() {}
void Entity::Draw() {}
void Entity::DrawFlat(bool) {}
unsigned Entity::TextureId() { return 0; }
void Entity::Tick() {}
bool Entity::UsesAlpha() { return false; }
int Entity::PolygonCount() { return 0; }
int CompareEntities(Entity*, Entity*) { return 0; }
Entity* EntityAt(int) { return nullptr; }
