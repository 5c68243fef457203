// OpenGL 1.1 and GLU for the system code, on every target.
#pragma once

#if defined(_WIN32)
// The Windows GL headers expect these from the OS headers; define them here so
// that the system code does not pull in the whole Windows API.
#ifndef APIENTRY
#define APIENTRY __stdcall
#endif
#ifndef WINGDIAPI
#define WINGDIAPI __declspec(dllimport)
#endif
#ifndef CALLBACK
#define CALLBACK __stdcall
#endif
#endif

#include <GL/gl.h>
#include <GL/glu.h>

#ifndef GL_CLAMP_TO_EDGE
#define GL_CLAMP_TO_EDGE 0x812F
#endif
