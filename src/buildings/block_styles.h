// The plain block and the block cluster styles.
#pragma once

#include "buildings/building.h"

void PlainBlock(Building& building);
void BlockCluster(Building& building);
