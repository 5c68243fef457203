// PLACEHOLDER: to be replaced by the visibility work.
#include "render/visibility.h"

void UpdateVisibility() {}
bool IsBlockVisible(int, int) { return false; }
bool IsPointVisible(Vector3) { return false; }
