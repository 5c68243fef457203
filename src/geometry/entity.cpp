// PLACEHOLDER: to be replaced by the entity registry work.
#include "geometry/entity.h"

void EntityTick() {}
void EntityDraw() {}
void EntityClear() {}
int EntityCount() { return 0; }
int EntityPolygonCount() { return 0; }
float EntityProgress() { return 0; }
bool EntitiesReady() { return false; }
