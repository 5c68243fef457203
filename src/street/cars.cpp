// PLACEHOLDER: to be replaced by the traffic work.
#include "street/cars.h"

void UpdateCars() {}
void DrawCars() {}
int CarCount() { return 0; }
Car* CreateCar() { return nullptr; }
void ResetCars() {}
void UpdateCar(Car&) {}
Car* FirstCar() { return nullptr; }
uint8_t CarGridAt(int, int) { return 0; }
