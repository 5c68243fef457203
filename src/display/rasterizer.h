// What rasterises the context's pictures: a GPU, or the CPU alone; and how a
// frame keeps a CPU rasteriser's threads in step with the thread that draws.
#pragma once

// True when the renderer string (GL_RENDERER) names a rasteriser that runs
// on the CPU: Mesa's llvmpipe, softpipe and classic software rasteriser,
// Windows' GDI renderer and its basic render driver.
bool IsSoftwareRenderer(const char* renderer);

// Whether the current context's renderer is such a software rasteriser
// (asked once; the saver keeps one context for its whole run).
bool SoftwareRasterizer();

// Whether the GL can wait for part of the work it was given (fences: GL 3.2
// or ARB_sync), looked up once.
bool RasterizerFences();

// Hands the rasteriser's threads the draws issued since the last hand-over
// and, with fences, waits until they have finished the part handed over
// before it: they draw one part while the caller issues the next, and the
// driver holds the binned data of two parts at most. Without fences it
// waits for everything.
void HandOverToRasterizer();
