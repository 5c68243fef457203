// The night-sky band around the camera.
#pragma once

// Records the band's display list once and makes it the current sky.
void BuildSky();
// Where the band is drawn: over the cleared window before anything else, or
// after the opaque scene, only on the pixels that it left empty (those whose
// depth is still the cleared far value). Both give the same picture where
// the opaque scene overwrites what lies behind it; the second spends nothing
// on the sky hidden behind the city.
enum class SkyPlace { First, BehindOpaqueScene };

// Draws the current sky for the current camera (skipped in the untextured view
// and while textures are being painted).
void DrawSky(SkyPlace place);
