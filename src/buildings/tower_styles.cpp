// PLACEHOLDER: to be replaced by its owner.
#include "buildings/tower_styles.h"
void SetbackTower(Building&) {}
void RoundTower(Building&) {}
