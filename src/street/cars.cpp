// PLACEHOLDER: to be replaced by the traffic work.
#include "street/cars.h"

void UpdateCars() {}
void DrawCars() {}
int CarCount() { return 0; }
