// PLACEHOLDER: to be replaced by its owner.
#include "buildings/rooftops.h"
void AddRoof(Building&, float, float, float, float, float) {}
