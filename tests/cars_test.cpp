#include "street/cars.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <vector>

#include "camera/camera.h"
#include "camera/camera_testing.h"
#include "camera/visibility.h"
#include "city/city_grid.h"
#include "city/city_layout.h"
#include "decorations/lights.h"
#include "display/fog.h"
#include "display/window_views.h"
#include "foundations/random.h"
#include "foundations/vector_math.h"
#include "geometry/entity.h"
#include "hosts/headless/headless.h"
#include "platform/gl.h"
#include "render/frame.h"
#include "render/sky.h"
#include "render/street_drawing.h"
#include "shell/app.h"
#include "shell/city_cycle.h"
#include "shell/settings.h"
#include "street/cars_testing.h"
#include "street_test_support.h"
#include "support/test_support.h"

namespace {

void MakePool() {
  static bool made = false;
  if (made) return;
  for (int i = 0; i < CarPoolSize; ++i) CreateCar();
  made = true;
}

std::vector<Car*> Pool() {
  std::vector<Car*> cars;
  for (Car* car = FirstCar(); car; car = car->next) cars.push_back(car);
  return cars;
}

int ActiveCars() {
  int active = 0;
  for (Car* car : Pool()) active += car->active;
  return active;
}

void PlaceCamera(Vector3 position, float yaw) {
  SetCameraPose(position, Vector3(0, yaw, 0));
  UpdateVisibility();
}

// Every lane cell with the same direction flags, so that any visible cell is
// a place to spawn.
void LanesEverywhere(uint8_t directions) {
  ClearCityGrid();
  MarkCells(0, 0, GridSize, GridSize, CellLane | directions);
}

// A car standing still in cell (x, z) at exactly the given position.
Car& ParkedCar(Car& car, int x, int z, Vector3 position) {
  PlaceCar(car, x, z);
  car.position = car.smoothPosition = position;
  car.maxSpeed = 0;
  return car;
}

class CarTest : public testing::Test {
 protected:
  void SetUp() override {
    MakePool();
    ResetCars();
    ClearCityGrid();
    MakeBlocksReady();
    SetFogDistance(512);
    RandomSeed(1);
    cars = Pool();
  }
  void TearDown() override { ResetCars(); }

  std::vector<Car*> cars;
};

}  // namespace

TEST_F(CarTest, PoolStartsOffTheRoad) {
  ASSERT_EQ(cars.size(), static_cast<size_t>(CarPoolSize));
  for (const Car* car : cars) {
    EXPECT_FALSE(car->active);
    EXPECT_FALSE(car->towardCamera);
    EXPECT_EQ(car->direction, 0);
  }
  EXPECT_EQ(CarCount(), 0);
}

TEST_F(CarTest, SpawnTriesOneRandomCellAndGivesUpUnlessItIsAFreeVisibleLane) {
  RandomSeed(77);
  const int x = 200 + static_cast<int>(RandomBelow(624));
  const int z = 200 + static_cast<int>(RandomBelow(624));
  struct Case {
    const char* name;
    bool lane, visible, occupied, spawns;
  } cases[] = {
      {"free visible lane", true, true, false, true},
      {"no lane", false, true, false, false},
      {"lane behind the camera", true, false, false, false},
      {"lane taken by another car", true, true, true, false},
  };
  for (const Case& c : cases) {
    ResetCars();
    ClearCityGrid();
    if (c.lane) MarkCells(x, z, 1, 1, CellLane | CellDrivePosX);
    // Looking along +x: 50 units behind the cell it is in view, 50 units ahead of it not.
    PlaceCamera(Vector3(x + (c.visible ? -50.0f : 50.0f), 60, static_cast<float>(z)), 90);
    ASSERT_EQ(IsPointVisible(Vector3(static_cast<float>(x), 0, static_cast<float>(z))), c.visible) << c.name;
    if (c.occupied) ParkedCar(*cars[1], x, z, Vector3(static_cast<float>(x), 0.1f, static_cast<float>(z)));

    Car& car = *cars[0];
    RandomSeed(77);
    uint64_t drawsBefore = RandomDrawCount();
    UpdateCar(car);
    EXPECT_EQ(car.active, c.spawns) << c.name;
    // Two draws for the cell, a third for the cruising speed of a new car.
    EXPECT_EQ(RandomDrawCount() - drawsBefore, c.spawns ? 3u : 2u) << c.name;
    EXPECT_EQ(CarGridAt(x, z), c.spawns || c.occupied ? 1 : 0) << c.name;
    EXPECT_EQ(CarCount(), (c.spawns ? 1 : 0) + (c.occupied ? 1 : 0)) << c.name;
    if (!c.spawns) continue;
    EXPECT_EQ(car.cellX, x);
    EXPECT_EQ(car.cellZ, z);
    EXPECT_FLOAT_EQ(car.position.y, 0.1f);
    EXPECT_FLOAT_EQ(car.position.z, static_cast<float>(z));
    EXPECT_GT(car.position.x, static_cast<float>(x));  // the first step follows in the same update
    EXPECT_LT(car.position.x, x + 0.03f);
    EXPECT_EQ(car.direction, 1);
    EXPECT_EQ(car.blockedTicks, 0);
    const float speeds[] = {0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f};
    bool known = false;
    for (float s : speeds) known = known || std::fabs(car.maxSpeed - s) < 1e-6f;
    EXPECT_TRUE(known) << car.maxSpeed;
  }
}

TEST_F(CarTest, SpawnCellsCoverExactly200To823AndAreVisible) {
  LanesEverywhere(CellDrivePosZ);
  int low = GridSize, high = -1, spawns = 0;
  for (float yaw : {0.0f, 90.0f, 180.0f, 270.0f}) {
    ResetCars();
    PlaceCamera(Vector3(512, 60, 512), yaw);
    for (int update = 0; update < 30; ++update) {
      for (Car* car : cars) {
        bool wasActive = car->active;
        UpdateCar(*car);
        if (wasActive || !car->active) continue;
        // The first step went half-way into the drawn position: undo it.
        Vector3 spawn = car->smoothPosition * 2 - car->position;
        int x = static_cast<int>(std::lround(spawn.x)), z = static_cast<int>(std::lround(spawn.z));
        ASSERT_TRUE(IsPointVisible(Vector3(static_cast<float>(x), 0, static_cast<float>(z)))) << x << ", " << z;
        low = std::min({low, x, z});
        high = std::max({high, x, z});
        ++spawns;
      }
    }
  }
  EXPECT_GT(spawns, 2000);
  EXPECT_EQ(low, 200);
  EXPECT_EQ(high, 823);
}

TEST_F(CarTest, CrossingLanesTakeTheLastDirectionInOrderNegZPosXPosZNegX) {
  struct Case {
    uint8_t flags;
    int direction;
  } cases[] = {
      {CellDriveNegZ, 0},
      {CellDrivePosX, 1},
      {CellDrivePosZ, 2},
      {CellDriveNegX, 3},
      {CellDriveNegZ | CellDrivePosX, 1},
      {CellDriveNegZ | CellDriveNegX, 3},
      {CellDrivePosX | CellDrivePosZ, 2},
      {CellDrivePosX | CellDriveNegX, 3},
      {CellDriveNegZ | CellDrivePosZ, 2},
      {CellDriveNegZ | CellDrivePosX | CellDrivePosZ | CellDriveNegX, 3},
      {0, 0},  // a lane cell without a direction
  };
  PlaceCamera(Vector3(512, 60, 512), 0);
  for (const Case& c : cases) {
    LanesEverywhere(c.flags);
    ResetCars();
    Car& car = *cars[0];
    car.direction = 2;
    car.towardCamera = true;  // kept from an earlier life
    for (int attempt = 0; attempt < 200 && !car.active; ++attempt) UpdateCar(car);
    ASSERT_TRUE(car.active) << int(c.flags);
    EXPECT_EQ(car.direction, c.direction) << "flags " << int(c.flags);
    // Heading +x or +z, the first step stays in the spawn cell, so the
    // towardCamera of the previous life is still there.
    if (c.direction == 1 || c.direction == 2) {
      EXPECT_TRUE(car.towardCamera) << int(c.flags);
    }
  }
}

TEST_F(CarTest, AcceleratesFromRestToFullSpeedInTwentyUpdates) {
  PlaceCamera(Vector3(400, 60, 500), 90);
  for (float maxSpeed : {0.4f, 0.6f, 0.9f}) {
    ResetCars();
    Car& car = *cars[0];
    PlaceCar(car, 450, 500);
    car.direction = 1;
    car.maxSpeed = maxSpeed;
    float step = 0.61f * 0.05f * maxSpeed;  // 0.02745 for 0.9
    UpdateCar(car);
    EXPECT_NEAR(car.position.x - 450, step, 4e-5) << maxSpeed;  // a float ulp at 450 is 3e-5
    EXPECT_NEAR(car.speed, 0.05f * maxSpeed, 1e-6) << maxSpeed;
    for (int update = 2; update <= 19; ++update) UpdateCar(car);
    EXPECT_LT(car.speed, maxSpeed) << maxSpeed;
    UpdateCar(car);  // the 20th
    EXPECT_FLOAT_EQ(car.speed, maxSpeed) << maxSpeed;
    EXPECT_NEAR(car.position.x - 450, step * 210, 1e-3) << maxSpeed;  // 1 + 2 + … + 20 steps
    UpdateCar(car);
    EXPECT_FLOAT_EQ(car.speed, maxSpeed) << maxSpeed;
    EXPECT_NEAR(car.position.x - 450, step * 230, 1e-3) << maxSpeed;
    EXPECT_FLOAT_EQ(car.position.z, 500);
  }
}

TEST_F(CarTest, LeavesTheCentralPartOnlyBeyond200And824) {
  const float beyondHigh = std::nextafter(824.0f, 825.0f);
  const float beyondLow = std::nextafter(200.0f, 199.0f);
  struct Case {
    int cellX, cellZ;
    float x, z;
    Vector3 camera;
    float yaw;
    bool stays;
  } cases[] = {
      {823, 500, 824.0f, 500, Vector3(780, 60, 500), 90, true},
      {823, 500, beyondHigh, 500, Vector3(780, 60, 500), 90, false},
      {200, 500, 200.0f, 500, Vector3(240, 60, 500), 270, true},
      {200, 500, beyondLow, 500, Vector3(240, 60, 500), 270, false},
      {500, 823, 500, 824.0f, Vector3(500, 60, 780), 180, true},
      {500, 823, 500, beyondHigh, Vector3(500, 60, 780), 180, false},
      {500, 200, 500, 200.0f, Vector3(500, 60, 240), 0, true},
      {500, 200, 500, beyondLow, Vector3(500, 60, 240), 0, false},
  };
  for (const Case& c : cases) {
    ResetCars();
    PlaceCamera(c.camera, c.yaw);
    Car& car = ParkedCar(*cars[0], c.cellX, c.cellZ, Vector3(c.x, 0.1f, c.z));
    UpdateCar(car);
    EXPECT_EQ(car.active, c.stays) << c.x << ", " << c.z;
    EXPECT_EQ(CarCount(), c.stays ? 1 : 0) << c.x << ", " << c.z;
    const int x = static_cast<int>(c.x), z = static_cast<int>(c.z);
    const bool sameCell = x == c.cellX && z == c.cellZ;
    EXPECT_EQ(CarGridAt(x, z), c.stays ? 1 : 0) << c.x << ", " << c.z;
    if (!sameCell) {
      EXPECT_EQ(CarGridAt(c.cellX, c.cellZ), 0) << "the old cell of " << c.x << ", " << c.z;
    }
  }
}

TEST_F(CarTest, RetiresBeyondTheFogDistanceMeasuredAlongBothAxes) {
  // The camera stands at (210, 60, 210); the car stands still.
  struct Case {
    float dx, dz, yaw;
    bool stays;
  } cases[] = {
      {600, 0, 90, false},  {500, 0, 90, true},    {0, 600, 180, false}, {300, 300, 135, false},
      {256, 256, 135, true}, {257, 256, 135, false},
  };
  for (const Case& c : cases) {
    ResetCars();
    PlaceCamera(Vector3(210, 60, 210), c.yaw);
    float x = 210 + c.dx, z = 210 + c.dz;
    int cellX = static_cast<int>(x), cellZ = static_cast<int>(z);
    ASSERT_TRUE(IsPointVisible(Vector3(static_cast<float>(cellX), 0, static_cast<float>(cellZ)))) << x << ", " << z;
    Car& car = ParkedCar(*cars[0], cellX, cellZ, Vector3(x, 0.1f, z));
    UpdateCar(car);
    EXPECT_EQ(car.active, c.stays) << c.dx << " along x, " << c.dz << " along z";
    EXPECT_EQ(CarGridAt(cellX, cellZ), c.stays ? 1 : 0);
  }
}

TEST_F(CarTest, RetiresWhenItsCellIsOutOfView) {
  PlaceCamera(Vector3(400, 60, 500), 90);
  Car& car = ParkedCar(*cars[0], 450, 500, Vector3(450, 0.1f, 500));
  UpdateCar(car);
  ASSERT_TRUE(car.active);
  PlaceCamera(Vector3(400, 60, 500), 270);  // turned round: the car is behind
  UpdateCar(car);
  EXPECT_FALSE(car.active);
  EXPECT_EQ(CarGridAt(450, 500), 0);
  EXPECT_EQ(CarCount(), 0);
}

TEST_F(CarTest, QueuesBehindACarAndRetiresAfter230BlockedUpdates) {
  PlaceCamera(Vector3(450, 60, 500), 90);
  Car& ahead = ParkedCar(*cars[0], 501, 500, Vector3(501, 0.1f, 500));
  Car& behind = *cars[1];
  PlaceCar(behind, 500, 500);
  behind.direction = 1;
  behind.position = behind.smoothPosition = Vector3(500.999f, 0.1f, 500);
  for (int update = 1; update <= 230; ++update) {
    UpdateCar(ahead);
    UpdateCar(behind);
    ASSERT_TRUE(behind.active) << update;
    ASSERT_EQ(behind.blockedTicks, update);
    ASSERT_FLOAT_EQ(behind.position.x, 500.999f);  // the move is undone
    ASSERT_EQ(behind.speed, 0);
    ASSERT_EQ(CarGridAt(500, 500), 1);
    ASSERT_EQ(CarGridAt(501, 500), 1);
  }
  UpdateCar(ahead);
  UpdateCar(behind);
  EXPECT_FALSE(behind.active);
  EXPECT_EQ(CarGridAt(500, 500), 0);
  EXPECT_EQ(CarGridAt(501, 500), 1);
  EXPECT_EQ(CarCount(), 1);
}

TEST_F(CarTest, EnteringANewCellStartsTheBlockedCountAgain) {
  PlaceCamera(Vector3(450, 60, 500), 90);
  Car& ahead = ParkedCar(*cars[0], 501, 500, Vector3(501, 0.1f, 500));
  Car& behind = *cars[1];
  PlaceCar(behind, 500, 500);
  behind.direction = 1;
  behind.position = behind.smoothPosition = Vector3(500.999f, 0.1f, 500);
  for (int update = 0; update < 200; ++update) {
    UpdateCar(ahead);
    UpdateCar(behind);
  }
  ASSERT_EQ(behind.blockedTicks, 200);
  ahead.direction = 1;
  ahead.maxSpeed = 0.9f;  // drives off
  int updates = 0;
  while (behind.cellX == 500 && updates < 100) {
    UpdateCar(ahead);
    UpdateCar(behind);
    ++updates;
  }
  EXPECT_TRUE(behind.active);
  EXPECT_EQ(behind.cellX, 501);
  EXPECT_EQ(behind.blockedTicks, 0);
  EXPECT_GT(updates, 1);  // it had to wait for the one ahead to leave
}

TEST_F(CarTest, TowardCameraIsDecidedOnEnteringACell) {
  PlaceCamera(Vector3(512, 60, 512), 45);  // every near block in view
  struct Case {
    float x, z;
    int direction;
    bool toward;
  } cases[] = {
      {500.99f, 500, 1, true},  {520.99f, 500, 1, false}, {500, 500.99f, 2, true}, {500, 520.99f, 2, false},
      {500, 520.0f, 0, true},   {500, 505.0f, 0, false},  {520.0f, 500, 3, true},  {505.0f, 500, 3, false},
  };
  for (const Case& c : cases) {
    ResetCars();
    Car& car = *cars[0];
    PlaceCar(car, static_cast<int>(c.x), static_cast<int>(c.z));
    car.direction = c.direction;
    car.position = car.smoothPosition = Vector3(c.x, 0.1f, c.z);
    car.towardCamera = !c.toward;
    UpdateCar(car);
    ASSERT_TRUE(car.active);
    ASSERT_NE(car.cellX * GridSize + car.cellZ, static_cast<int>(c.x) * GridSize + static_cast<int>(c.z))
        << "the car should have entered a new cell";
    EXPECT_EQ(car.towardCamera, c.toward) << c.x << ", " << c.z << " direction " << c.direction;
  }
}

TEST_F(CarTest, ResetTakesEveryCarOffTheRoadAndEmptiesTheGrid) {
  LanesEverywhere(CellDrivePosX);
  PlaceCamera(Vector3(512, 60, 512), 0);
  for (int update = 0; update < 10; ++update)
    for (Car* car : cars) UpdateCar(*car);
  ASSERT_GT(CarCount(), 50);
  ASSERT_EQ(CarCount(), ActiveCars());
  std::vector<std::pair<int, int>> cells;
  for (Car* car : cars)
    if (car->active) cells.emplace_back(car->cellX, car->cellZ);
  ResetCars();
  EXPECT_EQ(CarCount(), 0);
  EXPECT_EQ(ActiveCars(), 0);
  for (auto [x, z] : cells) EXPECT_EQ(CarGridAt(x, z), 0);
}

TEST_F(CarTest, UpdatesWaitForTheCityAndComeEvery50Milliseconds) {
  LanesEverywhere(CellDrivePosX);
  PlaceCamera(Vector3(512, 60, 512), 0);
  EntityClear();  // a city whose blocks are not recorded yet
  HeadlessSetTickCount(100000);
  UpdateCars();
  EXPECT_EQ(CarCount(), 0);
  MakeBlocksReady();

  UpdateCars();
  int spawned = CarCount();
  ASSERT_GT(spawned, 0);
  auto positions = [&] {
    std::vector<float> xs;
    for (Car* car : cars) xs.push_back(car->position.x);
    return xs;
  };
  std::vector<float> first = positions();
  for (uint32_t later : {0u, 1u, 49u}) {
    HeadlessSetTickCount(100000 + later);
    UpdateCars();
    EXPECT_EQ(positions(), first) << later << " ms later";
  }
  HeadlessSetTickCount(100050);
  UpdateCars();
  EXPECT_NE(positions(), first);
  EXPECT_GT(CarCount(), spawned);
}

// An update is due 50 ms after the previous one and runs at the first tick at
// or after that, so with ticks every s ms updates come every ceil(50 / s) × s
// ms: 56 ms with 7 ms ticks, 64 ms with 16, 50 with 50. Over 10 s of ticks
// (the first at 0 ms, the last before 10000) that is ceil(10000 / 56) = 179,
// ceil(10000 / 64) = 157 and 200 updates.
TEST_F(CarTest, UpdatesComeAtTheFirstTickFiftyMillisecondsAfterTheLast) {
  // No lanes: every car's spawn fails after its two draws, so an update of
  // the pool is 2 × 500 draws.
  PlaceCamera(Vector3(512, 60, 512), 0);
  struct Case {
    uint32_t start, tick;
    int updates;
  } cases[] = {
      {1000000, 7, 179},
      {2000000, 16, 157},
      {3000000, 50, 200},
      {0xFFFFE000u, 7, 179},  // the tick count wraps 8192 ms in
      {0xFFFFF000u, 16, 157},  // wraps 4096 ms in
  };
  for (const Case& c : cases) {
    uint64_t drawsBefore = RandomDrawCount();
    for (uint32_t elapsed = 0; elapsed < 10000; elapsed += c.tick) {
      HeadlessSetTickCount(c.start + elapsed);
      UpdateCars();
    }
    uint64_t draws = RandomDrawCount() - drawsBefore;
    EXPECT_EQ(draws % (2 * CarPoolSize), 0u) << "ticks every " << c.tick << " ms from " << c.start;
    EXPECT_EQ(draws / (2 * CarPoolSize), static_cast<uint64_t>(c.updates))
        << "ticks every " << c.tick << " ms from " << c.start;
  }
}

namespace {

// The city generated from seed 6 with its lanes; its buildings are dropped
// again, since only the grid matters to the cars.
class CarsInTheCity : public CarTest {
 protected:
  static void SetUpTestSuite() {
    RandomSeed(6);
    ClearCityGrid();
    GenerateCity();
    EntityClear();
    ClearLights();
    std::memcpy(lanes.data(), CityGridCells(), lanes.size());
  }
  void SetUp() override {
    CarTest::SetUp();
    for (int x = 0; x < GridSize; ++x)
      for (int z = 0; z < GridSize; ++z)
        if (uint8_t flags = lanes[x * GridSize + z]) MarkCells(x, z, 1, 1, flags);
  }

  static std::vector<uint8_t> lanes;
};

std::vector<uint8_t> CarsInTheCity::lanes(GridSize * GridSize);

struct CarState {
  bool active, towardCamera;
  Vector3 position, smoothPosition;
  bool operator==(const CarState& o) const {
    return active == o.active && towardCamera == o.towardCamera &&
           std::memcmp(&position, &o.position, sizeof position) == 0 &&
           std::memcmp(&smoothPosition, &o.smoothPosition, sizeof smoothPosition) == 0;
  }
};

}  // namespace

TEST_F(CarsInTheCity, TwoCarsNeverShareACell) {
  HeadlessSetCalendarTime(0);  // flyby over downtown for the whole run
  uint32_t now = 500000;
  int mostActive = 0, blockedSeen = 0, retirements = 0;
  for (int update = 0; update < 3000; ++update) {
    now += 50;
    HeadlessSetTickCount(now);
    CameraUpdate();
    UpdateVisibility();
    std::vector<bool> before;
    for (Car* car : cars) before.push_back(car->active);
    UpdateCars();

    std::set<int> cells;
    int active = 0;
    for (size_t i = 0; i < cars.size(); ++i) {
      const Car& car = *cars[i];
      retirements += before[i] && !car.active;
      if (!car.active) continue;
      ++active;
      blockedSeen += car.blockedTicks > 0;
      ASSERT_TRUE(cells.insert(car.cellX * GridSize + car.cellZ).second)
          << "two cars in cell " << car.cellX << ", " << car.cellZ << " at update " << update;
      ASSERT_EQ(CarGridAt(car.cellX, car.cellZ), 1) << "update " << update;
      ASSERT_EQ(car.cellX, static_cast<int>(car.position.x));
      ASSERT_EQ(car.cellZ, static_cast<int>(car.position.z));
    }
    ASSERT_EQ(CarCount(), active);
    mostActive = std::max(mostActive, active);
    if (update % 50 == 0) {
      int registered = 0;
      for (int x = 0; x < GridSize; ++x)
        for (int z = 0; z < GridSize; ++z) registered += CarGridAt(x, z);
      ASSERT_EQ(registered, active) << "stray registrations at update " << update;
    }
  }
  // The run must have had traffic worth the name.
  EXPECT_GT(mostActive, 150);
  EXPECT_GT(blockedSeen, 0);
  EXPECT_GT(retirements, 500);
}

// Ticks that divide 50 ms give an update every 50 ms, so the same traffic,
// across the wrap of the tick count too.
TEST_F(CarsInTheCity, SameTrafficWhenTheTicksDivideFiftyMilliseconds) {
  PlaceCamera(Vector3(400, 80, 380), 135);
  struct Run {
    uint32_t start, tick;
  } runs[] = {{1000000, 5}, {1000000, 10}, {2000000, 25}, {3000000, 50}, {0xFFFFF000u, 10}};  // the last wraps
  std::vector<CarState> reference;
  for (const Run& run : runs) {
    ResetCars();
    RandomSeed(99);
    // Updates at 0, 50, …, 5600 ms: 113 of them.
    for (uint32_t elapsed = 0; elapsed <= 5600; elapsed += run.tick) {
      HeadlessSetTickCount(run.start + elapsed);
      UpdateCars();
    }
    std::vector<CarState> states;
    for (Car* car : cars) states.push_back({car->active, car->towardCamera, car->position, car->smoothPosition});
    if (reference.empty()) {
      reference = states;
      ASSERT_GT(CarCount(), 50);
      continue;
    }
    for (size_t i = 0; i < states.size(); ++i)
      ASSERT_TRUE(states[i] == reference[i]) << "car " << i << " with ticks every " << run.tick << " ms from "
                                             << run.start;
  }
}

namespace {

class CarDrawing : public CarTest {
 protected:
  static std::vector<CapturedQuad> Drawn() { return CaptureQuads([] { DrawCars(); }); }
};

}  // namespace

TEST_F(CarDrawing, OneQuadAcrossTheDirectionOfTravel) {
  PlaceCamera(Vector3(512, 60, 512), 45);
  struct Case {
    Vector3 motion;  // position − smoothPosition
    bool toward;
    float dx, dz;
  } cases[] = {
      {Vector3(0.3f, 0, 0), true, 0, -3},   // heading +x
      {Vector3(0, 0, 0.3f), false, 3, 0},   // heading +z
      {Vector3(-0.3f, 0, 0), false, 0, 3},  // heading −x
      {Vector3(0, 0, -0.3f), true, -3, 0},  // heading −z
      {Vector3(0, 0, 0), true, -3, 0},      // caught up: heading 180
  };
  const Vector3 smooth(500.25f, 0.1f, 505.75f);
  for (const Case& c : cases) {
    Car& car = *cars[0];
    car.active = true;
    car.towardCamera = c.toward;
    car.smoothPosition = smooth;
    car.position = smooth + c.motion;
    std::vector<CapturedQuad> quads = Drawn();
    ASSERT_EQ(quads.size(), 1u);
    const float top = c.toward ? 3 : 0;
    const ColorRgba color = c.toward ? ColorRgba(1, 1, 0.8f) : ColorRgba(0.5f, 0.2f, 0);
    struct Corner {
      float s, t, sign;
      bool high;
    } corners[] = {{0, 0, 1, false}, {1, 0, -1, false}, {1, 1, -1, true}, {0, 1, 1, true}};
    for (const Corner& k : corners) {
      const CapturedVertex* v = quads[0].Corner(k.s, k.t);
      ASSERT_NE(v, nullptr);
      EXPECT_NEAR(v->position.x, smooth.x + 0.5f + k.sign * c.dx, 2e-3);
      EXPECT_NEAR(v->position.z, smooth.z + 0.5f + k.sign * c.dz, 2e-3);
      EXPECT_NEAR(v->position.y, k.high ? top : -3, 2e-3);
      EXPECT_NEAR(v->color.red, color.red, 1e-3);
      EXPECT_NEAR(v->color.green, color.green, 1e-3);
      EXPECT_NEAR(v->color.blue, color.blue, 1e-3);
    }
  }
}

TEST_F(CarDrawing, OnlyActiveCarsInVisibleBlocks) {
  PlaceCamera(Vector3(400, 60, 500), 90);
  struct Case {
    bool active;
    Vector3 smooth;
    bool drawn;
  } cases[] = {
      {true, Vector3(450, 0.1f, 500), true},
      {false, Vector3(450, 0.1f, 500), false},
      {true, Vector3(350, 0.1f, 500), false},  // behind the camera
  };
  for (const Case& c : cases) {
    Car& car = *cars[0];
    car.active = c.active;
    car.position = car.smoothPosition = c.smooth;
    EXPECT_EQ(Drawn().size(), c.drawn ? 1u : 0u) << c.smooth.x << " active " << c.active;
  }
  cars[0]->active = false;
}

namespace {

// Window position of a world point seen from the current camera, rows counted
// from the top; false when it lies behind the camera or off the window.
bool ScreenPoint(Vector3 p, int& column, int& row) {
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  Vector3 angles = GetCameraAngles(), camera = GetCameraPosition();
  glRotatef(angles.x, 1, 0, 0);
  glRotatef(angles.y, 0, 1, 0);
  glRotatef(angles.z, 0, 0, 1);
  glTranslatef(-camera.x, -camera.y, -camera.z);
  GLdouble modelview[16], projection[16];
  glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  glPopMatrix();
  const GLint viewport[4] = {0, 0, GetWindowWidth(), GetWindowHeight()};
  GLdouble x, y, z;
  gluProject(p.x, p.y, p.z, modelview, projection, viewport, &x, &y, &z);
  column = static_cast<int>(x);
  row = viewport[3] - 1 - static_cast<int>(y);
  return z > 0 && z < 1 && column >= 2 && row >= 2 && column < viewport[2] - 2 && row < viewport[3] - 2;
}

// What a frame gained over another, per channel (0 where it lost).
Image Gain(const Image& with, const Image& without) {
  Image gain = with;
  for (size_t i = 0; i < gain.rgba.size(); ++i)
    gain.rgba[i] = i % 4 == 3 ? 255 : static_cast<uint8_t>(std::max(0, with.rgba[i] - without.rgba[i]));
  return gain;
}

// The brightest pixel of a 5 × 5 patch, by the sum of its channels.
const uint8_t* Brightest(const Image& image, int column, int row) {
  const uint8_t* best = image.At(column, row);
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx) {
      const uint8_t* p = image.At(column + dx, row + dy);
      if (p[0] + p[1] + p[2] > best[0] + best[1] + best[2]) best = p;
    }
  return best;
}

bool WhiteLamp(const uint8_t* p) { return p[0] > 120 && p[1] > 120 && p[2] > 80; }
bool RedLamp(const uint8_t* p) { return p[0] > 40 && p[1] < p[0] * 0.6 && p[2] < p[0] * 0.25; }

Image Frame() {
  RenderFrame(CityFade());
  return ReadScreen(0, 0, GetWindowWidth(), GetWindowHeight());
}

}  // namespace

namespace {

// The city built as CityBuild does it, its textures painted and its blocks
// recorded, drawn with fog and no effect.
class StreetLifeFrame : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    MakePool();
    DisplaySettings look;
    look.showFog = true;
    SetDisplaySettings(look);
    SetFogDistance(512);
    ResizeView();
    BuildSky();
    HeadlessSetTickCount(now);
    CityBuild();
    MakeBlocksReady();
  }

  static void RunCars(int updates) {
    for (int update = 0; update < updates; ++update) {
      now += 50;
      HeadlessSetTickCount(now);
      UpdateCars();
    }
  }

  static uint32_t now;
};

uint32_t StreetLifeFrame::now = 3000000;

}  // namespace

// From above the avenue along z: cars coming toward the camera show white
// head-lights, cars driving away dim red tail-lights, each where the car is.
TEST_F(StreetLifeFrame, HeadLightsAndTailLightsOnTheAvenue) {
  // The avenue: the 19-cell road that starts beyond 492.
  int avenueX = -1;
  for (int x = 493; x < 824 && avenueX < 0; ++x) {
    int run = 0;
    while (CellFlags(x + run, 400) & CellRoad) ++run;
    if (run == 19) avenueX = x;
  }
  ASSERT_GT(avenueX, 0);
  const Vector3 camera(avenueX + 9.5f, 18, 260);
  SetCameraPose(camera, Vector3(8, 180, 0));  // looking along +z, slightly down
  UpdateVisibility();
  ResetCars();
  RunCars(400);
  ASSERT_GT(CarCount(), 100);

  Image full = Frame();
  SaveImage(full, "street_life_avenue");
  std::vector<Car> cars;
  for (const Car* car = FirstCar(); car; car = car->next)
    if (car->active) cars.push_back(*car);
  ResetCars();
  Image withoutCars = Frame();
  Image carGlow = Gain(full, withoutCars);
  SaveImage(carGlow, "street_life_avenue_cars");

  int heads = 0, headsSeen = 0, tails = 0, tailsSeen = 0;
  for (const Car& car : cars) {
    const Vector3& p = car.smoothPosition;
    // Cars driving along the avenue face the camera with their quads; nothing
    // stands between them and the camera, and they are short of the fog.
    bool onAvenue = p.x >= avenueX && p.x < avenueX + 19 && p.z - camera.z < 250 && car.direction % 2 == 0;
    int column, row;
    Vector3 lamps(p.x + 0.5f, car.towardCamera ? 0.0f : -1.5f, p.z + 0.5f);
    if (!onAvenue || !IsPointVisible(p) || !ScreenPoint(lamps, column, row)) continue;
    // Over the bright street-light strips the added light saturates: judge
    // only lamps against the dark.
    if (Brightest(withoutCars, column, row)[0] > 60) continue;
    const uint8_t* lamp = Brightest(carGlow, column, row);
    if (car.towardCamera) {
      ++heads;
      headsSeen += WhiteLamp(lamp);
    } else {
      ++tails;
      tailsSeen += RedLamp(lamp);
    }
  }
  EXPECT_GT(heads, 5);
  EXPECT_GT(tails, 5);
  EXPECT_GT(headsSeen, heads * 8 / 10) << headsSeen << " of " << heads;
  EXPECT_GT(tailsSeen, tails * 8 / 10) << tailsSeen << " of " << tails;
}

// Looking down on the lights of the city: the steady ones glow at their
// places, the blinking ones only in the first 201 ms of their period.
TEST_F(StreetLifeFrame, RoofAndAntennaLightsGlow) {
  ResetCars();
  ASSERT_GT(LightCount(), 20);
  Vector3 centre;
  for (const Light* light = FirstLight(); light; light = light->next)
    centre += light->position / static_cast<float>(LightCount());
  SetCameraPose(Vector3(centre.x, 200, centre.z + 260), Vector3(30, 0, 0));  // toward −z, looking down
  UpdateVisibility();

  // Without fog, so that far lights are as bright as near ones.
  DisplaySettings look = CurrentDisplaySettings();
  look.showFog = false;
  SetDisplaySettings(look);
  struct Judged {
    Light light;
    int column, row;
  };
  std::vector<Judged> judged;
  for (const Light* light = FirstLight(); light; light = light->next) {
    Judged j{*light, 0, 0};
    if (IsBlockVisible(light->blockX, light->blockZ) && ScreenPoint(light->position, j.column, j.row))
      judged.push_back(j);
  }
  // Moments when one blinking light or another is lit, and 600 ms later when
  // it is dark again.
  std::vector<uint32_t> ticks;
  for (const Judged& j : judged) {
    if (!j.light.blinking || ticks.size() >= 8) continue;
    uint32_t period = static_cast<uint32_t>(j.light.blinkPeriod);
    uint32_t lit = (4000000 / period + 1) * period + 100;
    ticks.push_back(lit);
    ticks.push_back(lit + 600);
  }
  ASSERT_GE(ticks.size(), 6u);
  std::vector<Image> frames;
  for (uint32_t tick : ticks) {
    HeadlessSetTickCount(tick);
    frames.push_back(Frame());
  }
  SaveImage(frames[0], "street_life_roofs");
  ClearLights();
  Image bare = Frame();

  int steady = 0, steadySeen = 0, blinkOn = 0, blinkOnSeen = 0, blinkOff = 0, blinkOffSeen = 0;
  for (size_t f = 0; f < frames.size(); ++f) {
    Image glow = Gain(frames[f], bare);
    if (f == 0) SaveImage(glow, "street_life_roofs_lights");
    for (const Judged& j : judged) {
      const uint8_t* p = Brightest(glow, j.column, j.row);
      bool seen = p[0] + p[1] + p[2] > 90;
      if (!j.light.blinking) {
        ++steady;
        steadySeen += seen;
      } else if (ticks[f] % j.light.blinkPeriod <= 200) {
        ++blinkOn;
        blinkOnSeen += seen;
      } else {
        ++blinkOff;
        blinkOffSeen += seen;
      }
    }
  }
  EXPECT_GT(steady, 40);
  EXPECT_GT(steadySeen, steady * 8 / 10) << steadySeen << " of " << steady;
  EXPECT_GE(blinkOn, 3);
  EXPECT_GT(blinkOnSeen, blinkOn * 8 / 10) << blinkOnSeen << " of " << blinkOn;
  EXPECT_GT(blinkOff, 5);
  EXPECT_LT(blinkOffSeen, blinkOff * 2 / 10 + 1) << blinkOffSeen << " of " << blinkOff;
  look.showFog = true;
  SetDisplaySettings(look);
}
