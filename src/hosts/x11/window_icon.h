// The window's icon for the window manager and task bar: the PNG files of
// data/icons/ (drawn by scripts/make-icons, transparent around a rounded
// square), built into the program, as the _NET_WM_ICON property wants them.
#pragma once

#include <cstddef>
#include <vector>

struct EmbeddedFile {
  const unsigned char* bytes;
  size_t size;
};

// The icons, smallest first; generated from data/icons/ at build time.
extern const EmbeddedFile WindowIconPngs[];
extern const size_t WindowIconPngCount;

// _NET_WM_ICON data of the PNG images: for each, its width and height, then
// its pixels row by row from the top, one 0xAARRGGBB value each (Xlib keeps
// 32-bit property items in longs). An image that cannot be decoded is left out.
std::vector<unsigned long> NetWmIconData(const EmbeddedFile* pngs, size_t count);
