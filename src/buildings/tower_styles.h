// The setback tower and the round tower styles.
#pragma once

#include "buildings/building.h"

void SetbackTower(Building& building);
void RoundTower(Building& building);
