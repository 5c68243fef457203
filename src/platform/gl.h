// OpenGL 1.1 and GLU for the system code, on every target.
#pragma once

#if defined(_WIN32) && !defined(APIENTRY)
// The Windows GL headers expect these from the OS headers. Define them only
// for the GL declarations, so that the system code does not pull in the whole
// Windows API and a later <windows.h> can define them its own way.
#define APIENTRY __stdcall
#define LUMENVALE_GL_OWN_APIENTRY
#ifndef WINGDIAPI
#define WINGDIAPI __declspec(dllimport)
#define LUMENVALE_GL_OWN_WINGDIAPI
#endif
#ifndef CALLBACK
#define CALLBACK __stdcall
#define LUMENVALE_GL_OWN_CALLBACK
#endif
#endif

#include <GL/gl.h>
#include <GL/glu.h>

#ifdef LUMENVALE_GL_OWN_APIENTRY
#undef APIENTRY
#undef LUMENVALE_GL_OWN_APIENTRY
#endif
#ifdef LUMENVALE_GL_OWN_WINGDIAPI
#undef WINGDIAPI
#undef LUMENVALE_GL_OWN_WINGDIAPI
#endif
#ifdef LUMENVALE_GL_OWN_CALLBACK
#undef CALLBACK
#undef LUMENVALE_GL_OWN_CALLBACK
#endif

#include <cstdlib>
#include <cstring>

#ifndef GL_CLAMP_TO_EDGE
#define GL_CLAMP_TO_EDGE 0x812F
#endif

// Whether a GL version string ("4.5 (Compatibility Profile) Mesa 22.3.6") names
// this version or a later one.
inline bool GlVersionAtLeast(const char* version, long major, long minor) {
  if (version == nullptr) return false;
  char* minorText = nullptr;
  long versionMajor = std::strtol(version, &minorText, 10);
  long versionMinor = *minorText == '.' ? std::strtol(minorText + 1, nullptr, 10) : 0;
  return versionMajor > major || (versionMajor == major && versionMinor >= minor);
}

// Whether a GL extension string lists this extension as a whole name.
inline bool GlExtensionListed(const char* extensions, const char* name) {
  size_t length = std::strlen(name);
  for (const char* found = extensions; found != nullptr && (found = std::strstr(found, name));
       found += length) {
    bool wholeName = (found == extensions || found[-1] == ' ') &&
                     (found[length] == ' ' || found[length] == '\0');
    if (wholeName) return true;
  }
  return false;
}

// The wrap mode that keeps a texture to its edge texels, for a GL with this
// version and extension string: GL_CLAMP_TO_EDGE from GL 1.2 on or with an
// edge-clamp extension, else GL_CLAMP, the closest a plain 1.1 implementation
// (Windows' generic one) offers; it would reject GL_CLAMP_TO_EDGE and leave
// the texture repeating.
inline GLint EdgeClampWrapModeFor(const char* version, const char* extensions) {
  if (version == nullptr) return GL_CLAMP_TO_EDGE;  // no context: nothing to ask
  if (GlVersionAtLeast(version, 1, 2) ||
      GlExtensionListed(extensions, "GL_EXT_texture_edge_clamp") ||
      GlExtensionListed(extensions, "GL_SGIS_texture_edge_clamp"))
    return GL_CLAMP_TO_EDGE;
  return GL_CLAMP;
}

// The same for the current context.
inline GLint EdgeClampWrapMode() {
  return EdgeClampWrapModeFor(reinterpret_cast<const char*>(glGetString(GL_VERSION)),
                              reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)));
}
