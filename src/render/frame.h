// One frame: the loading screen or the 3-D view with sky, city, lights, cars,
// wireframe pass and overlays, then the present.
#pragma once

void RenderFrame();

// World distance at which fog is complete (512 once the graphics are up).
float FogDistance();
void SetFogDistance(float distance);
