// PLACEHOLDER: to be replaced by its owner.
#include "render/sky.h"
void BuildSky() {}
void DrawSky() {}
