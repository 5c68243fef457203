// Traffic: a pool of cars seen as head- and tail-lights, driving the lanes.
#pragma once

#include <cstdint>

#include "foundations/vector_math.h"

constexpr int CarPoolSize = 500;

struct Car {
  Vector3 position;
  Vector3 smoothPosition;
  bool active;
  bool towardCamera;
  int cellX, cellZ;
  int direction;  // 0 −z, 1 +x, 2 +z, 3 −x
  int blockedTicks;
  float speed;
  float maxSpeed;
  Car* next;
};

// Creates a car and puts it at the head of the pool list.
Car* CreateCar();
void ResetCars();
// Cars on the road now (the pool holds CarPoolSize).
int CarCount();
void UpdateCars();
void UpdateCar(Car& car);
// The newest car; follow next for the rest.
Car* FirstCar();
