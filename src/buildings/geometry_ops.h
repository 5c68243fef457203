// The pieces every building style is made of: flat boxes, window-textured
// boxes and window walls.
#pragma once

#include "buildings/building.h"

// One window of a 64 × 64-window texture: the texture step of one world unit.
constexpr float OneWindow = 0.015625f;

void AddFlatBox(Building& building, float x1, float x2, float z1, float z2, float y1, float y2);
void AddTexturedBox(Building& building, int x1, int x2, int z1, int z2, int y1, int y2);
// One face as a quad strip along direction (0 +z, 1 +x, 2 −z, 3 −x); returns
// the texture coordinate u where the wall ended.
float AddWindowWall(Building& building, int x, int y, int z, int direction, int length,
                    int height, int period, float uStart, bool blankEnds);
// The four walls around x1..x2 by z1..z2 from y, starting at the (x1, z2)
// corner and running −z, +x, +z, −x; each starts one window before the
// previous one ended so that the pattern runs on around the corners. Returns
// the last wall's u.
float AddWindowWallRing(Building& building, int x1, int x2, int z1, int z2, int y, int height,
                        int period, float uStart, bool blankEnds);
