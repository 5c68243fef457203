// The pieces every building style is made of: flat boxes, window-textured
// boxes and window walls.
#pragma once

#include "buildings/building.h"

void AddFlatBox(Building& building, float x1, float x2, float z1, float z2, float y1, float y2);
void AddTexturedBox(Building& building, int x1, int x2, int z1, int z2, int y1, int y2);
// One face as a quad strip along direction (0 +z, 1 +x, 2 −z, 3 −x); returns
// the texture coordinate u where the wall ended.
float AddWindowWall(Building& building, int x, int y, int z, int direction, int length,
                    int height, int period, float uStart, bool blankEnds);
