// A hook into the views for tests: the render area's aspect ratio, as the
// projection uses it.
#pragma once

float RenderAspect();
