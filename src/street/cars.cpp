#include "street/cars.h"

#include <cmath>
#include <cstring>

#include "camera/camera.h"
#include "camera/visibility.h"
#include "city/city_grid.h"
#include "display/fog.h"
#include "foundations/random.h"
#include "geometry/entity.h"
#include "platform/platform.h"
#include "street/cars_testing.h"
#include "textures/texture_bank.h"

namespace {

constexpr uint32_t UpdateInterval = 50;  // milliseconds at least between updates
// Cars spawn in cells of the road network's band and leave the map outside it.
constexpr int SpawnRange = RoadNetworkEnd - RoadNetworkStart;
constexpr float RoadLow = RoadNetworkStart;
constexpr float RoadHigh = RoadNetworkEnd;
constexpr int MaxBlockedUpdates = 230;
constexpr float LaneStep = 0.61f;
constexpr float CarHeight = 0.1f;

const Vector3 DirectionVectors[4] = {Vector3(0, 0, -1), Vector3(1, 0, 0), Vector3(0, 0, 1), Vector3(-1, 0, 0)};

// The car pool, when it moves next, and the cells its cars on the road hold.
struct Traffic {
  Car* firstCar = nullptr;
  int carsOnRoad = 0;
  uint32_t nextUpdate = 0;
  // Active cars registered per city cell, indexed like the city grid.
  uint8_t grid[GridSize * GridSize] = {};
};
Traffic traffic;

uint8_t& GridCell(int x, int z) { return traffic.grid[x * GridSize + z]; }

// The last direction flag present wins: −z, then +x, then +z, then −x.
int LaneDirection(uint8_t flags) {
  int direction = 0;
  if (flags & CellDriveNegZ) direction = 0;
  if (flags & CellDrivePosX) direction = 1;
  if (flags & CellDrivePosZ) direction = 2;
  if (flags & CellDriveNegX) direction = 3;
  return direction;
}

bool CameraAhead(const Car& car, Vector3 camera) {
  switch (car.direction) {
    case 0: return camera.z < car.position.z;
    case 1: return camera.x > car.position.x;
    case 2: return camera.z > car.position.z;
    default: return camera.x < car.position.x;
  }
}

// One try at a random cell; true when the car is now on the road.
bool TrySpawn(Car& car) {
  int cellX = RoadNetworkStart + static_cast<int>(RandomBelow(SpawnRange));
  int cellZ = RoadNetworkStart + static_cast<int>(RandomBelow(SpawnRange));
  if (GridCell(cellX, cellZ) != 0) return false;
  if (!(CellFlags(cellX, cellZ) & CellLane)) return false;
  if (!IsPointVisible(Vector3(static_cast<float>(cellX), 0, static_cast<float>(cellZ)))) return false;
  PlaceCar(car, cellX, cellZ);
  return true;
}

void Retire(Car& car) {
  car.active = false;
  --traffic.carsOnRoad;
}

}  // namespace

Car* CreateCar() {
  Car* car = new Car{};  // off the road, tail-lights, heading −z
  car->next = traffic.firstCar;
  traffic.firstCar = car;
  return car;
}

void ResetCars() {
  for (Car* car = traffic.firstCar; car; car = car->next) car->active = false;
  std::memset(traffic.grid, 0, sizeof traffic.grid);
  traffic.carsOnRoad = 0;
}

int CarCount() { return traffic.carsOnRoad; }

void PlaceCar(Car& car, int cellX, int cellZ) {
  car.cellX = cellX;
  car.cellZ = cellZ;
  car.position = Vector3(static_cast<float>(cellX), CarHeight, static_cast<float>(cellZ));
  car.smoothPosition = car.position;
  car.active = true;
  car.direction = LaneDirection(CellFlags(cellX, cellZ));
  car.maxSpeed = static_cast<float>((RandomBelow(6) + 4) * 0.1);
  car.speed = 0;
  car.blockedTicks = 0;
  ++GridCell(cellX, cellZ);
  ++traffic.carsOnRoad;
}

void UpdateCars() {
  if (!TextureBankReady() || !EntitiesReady()) return;
  uint32_t now = PlatformTickCount();
  // The next update is due 50 ms after the last one, whenever that came.
  // "Not due yet" means due within the next 50 ms, compared by unsigned
  // difference so that it holds across the wrap of the tick count.
  uint32_t wait = traffic.nextUpdate - now;
  if (wait != 0 && wait <= UpdateInterval) return;
  traffic.nextUpdate = now + UpdateInterval;
  for (Car* car = traffic.firstCar; car; car = car->next) UpdateCar(*car);
}

void UpdateCar(Car& car) {
  Vector3 camera = GetCameraPosition();
  if (!car.active && !TrySpawn(car)) return;

  --GridCell(car.cellX, car.cellZ);  // off the grid while it moves
  Vector3 old = car.position;
  car.speed = static_cast<float>(car.speed + car.maxSpeed * 0.05);
  if (car.speed > car.maxSpeed) car.speed = car.maxSpeed;
  car.position += (DirectionVectors[car.direction] * LaneStep) * car.speed;

  bool retire = false;
  if (!IsPointVisible(Vector3(static_cast<float>(car.cellX), 0, static_cast<float>(car.cellZ)))) retire = true;
  if (std::fabs(camera.z - car.position.z) + std::fabs(camera.x - car.position.x) > FogDistance()) retire = true;
  if (car.position.x < RoadLow || car.position.x > RoadHigh || car.position.z < RoadLow ||
      car.position.z > RoadHigh)
    retire = true;
  if (car.blockedTicks >= MaxBlockedUpdates) retire = true;
  if (retire) {
    Retire(car);
    return;
  }

  int nx = static_cast<int>(car.position.x);
  int nz = static_cast<int>(car.position.z);
  if (nx != car.cellX || nz != car.cellZ) {
    if (GridCell(nx, nz) != 0) {
      ++car.blockedTicks;
      car.speed = 0;
      car.position = old;
    } else {
      car.cellX = nx;
      car.cellZ = nz;
      car.blockedTicks = 0;
      car.towardCamera = CameraAhead(car, camera);
    }
  }
  car.smoothPosition = (car.smoothPosition + car.position) / 2;
  ++GridCell(car.cellX, car.cellZ);
}

Car* FirstCar() { return traffic.firstCar; }

uint8_t CarGridAt(int x, int z) {
  if (x < 0 || x >= GridSize || z < 0 || z >= GridSize) return 0;
  return GridCell(x, z);
}
