// PLACEHOLDER: to be replaced by its owner.
#include "textures/window_textures.h"
void WindowGrid(const TextureEntry&) {}
void WindowCell(int, int, int, int, ColorRgba) {}
void WindowRect(int, int, int, int, ColorRgba) {}
