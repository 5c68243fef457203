// PLACEHOLDER: to be replaced by its owner.
#include "buildings/geometry_ops.h"
void AddFlatBox(Building&, float, float, float, float, float, float) {}
void AddTexturedBox(Building&, int, int, int, int, int, int) {}
float AddWindowWall(Building&, int, int, int, int, int, int, int, float u, bool) { return u; }
