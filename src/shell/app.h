// The application shell: start-up, the per-tick driver and the input
// handlers. Hosts translate their own window events into these calls, on one
// thread, and do the closing-on-input themselves.
#pragma once

#include "shell/settings.h"

// Virtual-key codes, in the Windows numbering that every host translates its
// keys into (letters are their capitals' ASCII codes). The shell's key table
// says what each does and what the help screen writes for it.
enum VirtualKey : unsigned {
  KeyEscape = 0x1B,
  KeyE = 0x45,
  KeyF = 0x46,
  KeyG = 0x47,
  KeyL = 0x4C,
  KeyR = 0x52,
  KeyT = 0x54,
  KeyW = 0x57,
  KeyF1 = 0x70,
};

enum PointerButton { PointerLeft, PointerRight };

// Window creation: starts every subsystem. The host sets its timer afterwards.
void AppStartUp();
// The end of the run: frees the city (buildings, decorations, their meshes
// and the lights) while the GL context is still current, so that a leak check
// at the very end of the process finds nothing of ours. The host calls it
// once, after its last tick; harmless when start-up never ran.
void AppShutDown();
// The graphics part of start-up: the context and fonts, then (when they came
// up) the stored look and the first view.
void AppStartGraphics();
// One tick: camera, entities, city, textures, visibility, cars, frame.
void AppTick();
// The same tick without its frame (and without the capture that only feeds
// the frame), for tools that keep only some frames.
void AppTickWithoutFrame();
// The frame of the tick just run without one, drawn only for the GL state it
// leaves (its effect shows the last capture).
void AppDrawFrame();
// True when the next tick paints textures, which start from the GL state a
// frame leaves: a tool that skips frames draws the one before.
bool AppNextTickPaints();

// The window moved; clientWidth/Height is the client rectangle's size.
void AppWindowMoved(int clientWidth, int clientHeight);
// The window was resized. Once a few frames have been drawn at a smaller
// size, the heap's free pages go back to the system.
void AppWindowSized(int width, int height, bool maximized);
// True when the window shows only its monitors' part of a picture that goes
// on over other monitors, which other processes draw (XScreenSaver's display
// modes, one per monitor): the host keeps its frames in step with theirs.
bool AppDrawsPartOfWiderPicture();
// A key went down (also on auto-repeat). Returns true when the shell used it;
// any other key goes on to the host's default handling.
bool AppKeyDown(unsigned virtualKey);
void AppButtonDown(PointerButton button);
void AppButtonUp(PointerButton button);
// Pointer position in client coordinates, each taken as the low 16 bits of an
// unsigned value (a position left of or above the window is a large value).
void AppPointerMove(unsigned x, unsigned y);

// The look in force: the stored settings after start-up, or the one a host
// put in force.
const DisplaySettings& AppLook();
// Puts a look in force for this run without storing it (command-line
// options, tools); the render area follows its letterbox setting.
void AppUseLook(const DisplaySettings& look);
// The look stored in the settings file as the next start-up will load it
// (first-run defaults included), read without writing anything.
DisplaySettings AppStoredLook();
// Stores a look for the next start-ups (a settings dialog); the file's other
// lines stay. False when the file could not be written.
bool AppStoreLook(const DisplaySettings& look);

