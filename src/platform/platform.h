// The seam between the saver and the operating system. Every host (Windows,
// X11, headless) implements these functions. Only the hosts talk to the OS;
// the rest of the saver reaches it through these functions alone.
#pragma once

#include <cstdint>
#include <vector>

// Milliseconds since some start point, unsigned 32-bit, wrapping at 2^32.
// Differences must be taken in unsigned arithmetic.
uint32_t PlatformTickCount();

// Calendar time in seconds since 1970.
int64_t PlatformCalendarTime();

// Presents the back buffer of the saver window.
void PlatformPresent();

// Gives the pages that the heap holds free back to the system. Called once
// a new city is built: the old city's objects and display lists are freed by
// then, and the scattered holes they leave would otherwise stay resident and
// add up, build after build.
void PlatformReleaseFreeMemory();

// Shows an error to the user, captioned "Lumenvale"; returns when dismissed.
void PlatformShowError(const char* text);

// Which step of GL start-up failed; the renderer turns it into its message.
enum PlatformContextResult {
  ContextReady = 0,
  ContextNoDeviceContext,   // no drawing surface for the window
  ContextNoPixelFormat,     // no suitable pixel format
  ContextSetPixelFormatFailed,
  ContextCreateFailed,
  ContextMakeCurrentFailed,
};

// Makes a double-buffered RGBA context with 8 alpha bits and at least 16
// depth bits current for the saver window.
PlatformContextResult PlatformCreateContext();

// An OpenGL function beyond 1.1 (a later version's or an extension's) of the
// current context, or nullptr when the host has none by that name. Some hosts
// hand out an address for any name, so ask only for functions that the
// context's version or extension string promises.
using PlatformGlFunction = void (*)();
PlatformGlFunction PlatformGetProcAddress(const char* name);

// Builds 96 display lists (character codes 32 … 127) starting at listBase
// from a bold bitmap font of about 28 pixels with the given face name (or the
// closest installed face). Returns false when no font could be loaded; the
// lists are then left empty.
bool PlatformBuildFont(const char* faceName, unsigned listBase);

// Pointer and cursor of the saver window.
struct PlatformRect {
  int left, top, right, bottom;
};
void PlatformCapturePointer();
void PlatformReleasePointer();
void PlatformHideCursor();
void PlatformSetCursorPos(int x, int y);
PlatformRect PlatformWindowRect();  // the window in screen coordinates

// The monitors of the screen the window is on, in the coordinates of
// PlatformWindowRect (pixels, y down), and the one the system calls primary
// (-1 when it names none). A window that is no full-screen saver (a viewer
// window, a preview) reports itself as the one monitor, so that it shows
// the view of a single monitor.
struct PlatformMonitors {
  std::vector<PlatformRect> rects;
  int primary = -1;
};
PlatformMonitors PlatformListMonitors();

// The settings file: one INI file in the per-user settings folder.
// Missing key, section or file reads as 0; a value that is not a number reads
// as its leading integer or 0.
int PlatformReadProfileInt(const char* section, const char* key);
// Replaces the key's line (or adds it), keeping every other line; creates the
// file, its folder and the section when missing. Returns false on failure.
bool PlatformWriteProfileString(const char* section, const char* key, const char* value);
