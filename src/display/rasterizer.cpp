/*
 * Looks for the names of known software renderers anywhere in the renderer string,
 * case-sensitively; a null string gives false.
 */
#include "display/rasterizer.h"

#include <cstring>
#include <initializer_list>

#include "platform/gl.h"

bool IsSoftwareRenderer(const char* renderer) {
  if (renderer == nullptr) return false;
  for (const char* name : {"llvmpipe", "softpipe", "Software Rasterizer", "GDI Generic",
                           "Basic Render Driver"}) {
    if (std::strstr(renderer, name) != nullptr) return true;
  }
  return false;
}

bool SoftwareRasterizer() {
  // The first call needs a current context, since its answer is kept.
  static const bool software =
      IsSoftwareRenderer(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  return software;
}
