// PLACEHOLDER: to be replaced by its owner.
#include "buildings/block_styles.h"
void PlainBlock(Building&) {}
void BlockCluster(Building&) {}
