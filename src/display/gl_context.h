// The GL context: made once at start-up with the fonts and the fog distance,
// and the error box that reports why it could not be made.
#pragma once

// Creates the context and the fonts and sets the fog distance. A failure is
// reported in an error box and returns false: nothing else is set up then.
bool InitGraphics();
// Clears and presents the window once and sets the first projection, with the
// look loaded.
void ShowFirstView();

// Formats printf-style into a 1024-byte buffer and shows it as an error box.
void ShowErrorBox(const char* format, ...);
