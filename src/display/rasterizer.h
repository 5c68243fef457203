// What rasterises the context's pictures: a GPU, or the CPU alone.
#pragma once

// True when the renderer string (GL_RENDERER) names a rasteriser that runs
// on the CPU: Mesa's llvmpipe, softpipe and classic software rasteriser,
// Windows' GDI renderer and its basic render driver.
bool IsSoftwareRenderer(const char* renderer);

// Whether the current context's renderer is such a software rasteriser
// (asked once; the saver keeps one context for its whole run).
bool SoftwareRasterizer();
