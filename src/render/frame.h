// One frame: the loading screen or the 3-D view with sky, city, lights, cars,
// wireframe pass and overlays, then the present.
#pragma once

// cityFade darkens the frame: 0 shows the city, 1 hides it (the build-and-fade
// cycle's value).
void RenderFrame(float cityFade);
