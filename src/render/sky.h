// The night-sky band around the camera.
#pragma once

// Records the band's display list once and makes it the current sky.
void BuildSky();
// Draws the current sky for the current camera (skipped in the untextured view
// and while textures are being painted).
void DrawSky();
