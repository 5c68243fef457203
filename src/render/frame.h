// One frame: the loading screen or the 3-D view with sky, city, lights, cars,
// wireframe pass and overlays, then the present.
#pragma once

void RenderFrame();
