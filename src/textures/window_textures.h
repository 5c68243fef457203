// Painter of the nine window textures and the window rectangle primitive that
// the sky painter shares.
#pragma once

#include "foundations/vector_math.h"
#include "textures/texture_bank.h"

void WindowGrid(const TextureEntry& entry);
void WindowCell(int x, int y, int c, TextureKind kind, ColorRgba color);
void WindowRect(int x1, int y1, int x2, int y2, ColorRgba color);
