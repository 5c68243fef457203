#include "camera/camera.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "camera/camera_testing.h"
#include "city/city_grid.h"
#include "hosts/headless/headless.h"
#include "support/test_support.h"

namespace {

constexpr float DegreesPerMillisecond = 0.0033333334f;
// A calendar second that starts a two-minute programme (divisible by 120).
constexpr int64_t ProgrammeStart = 1700000040;

void ExpectNear(Vector3 v, float x, float y, float z, float tolerance = 0.01f) {
  EXPECT_NEAR(v.x, x, tolerance);
  EXPECT_NEAR(v.y, y, tolerance);
  EXPECT_NEAR(v.z, z, tolerance);
}

BoundingBox Box(float x0, float z0, float x1, float z1) {
  BoundingBox box;
  box.min = Vector3(x0, 0, z0);
  box.max = Vector3(x1, 0, z1);
  return box;
}

class CameraTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetCamera();
    SetDowntownBox(Box(200, 300, 600, 700));
    HeadlessSetCalendarTime(ProgrammeStart);
    HeadlessSetTickCount(120000);
  }

  // One update in the given second of the programme, with the sweep landing
  // (about) on sweep after the capped first step.
  void UpdateAt(int programmeSecond, float sweep) {
    HeadlessSetCalendarTime(ProgrammeStart + programmeSecond);
    SetCameraSweepAngle(sweep - 50 * DegreesPerMillisecond);
    CameraUpdate();
  }
};

TEST_F(CameraTest, SecondUpdateInTheSameMillisecondChangesNothing) {
  HeadlessSetCalendarTime(ProgrammeStart + 20);  // near orbit
  CameraUpdate();
  Vector3 position = GetCameraPosition();
  Vector3 angles = GetCameraAngles();
  float sweep = CameraSweepAngle();

  HeadlessSetCalendarTime(ProgrammeStart + 35);  // would be the far orbit
  CameraUpdate();
  EXPECT_EQ(CameraSweepAngle(), sweep);
  ExpectNear(GetCameraPosition(), position.x, position.y, position.z, 0);
  ExpectNear(GetCameraAngles(), angles.x, angles.y, angles.z, 0);
}

TEST_F(CameraTest, SweepGrowsWithElapsedTimeCappedAtFiftyMilliseconds) {
  struct Case {
    uint32_t from, to;
    float degrees;
  } cases[] = {
      {1000, 1001, 1 * DegreesPerMillisecond},
      {1000, 1007, 7 * DegreesPerMillisecond},
      {1000, 1049, 49 * DegreesPerMillisecond},
      {1000, 1050, 50 * DegreesPerMillisecond},
      {1000, 6000, 0.16666667f},                 // a five-second stall
      {0xFFFFFFF0u, 5, 21 * DegreesPerMillisecond},  // the tick counter wraps
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
    HeadlessSetTickCount(c.from);
    CameraUpdate();
    float before = CameraSweepAngle();
    HeadlessSetTickCount(c.to);
    CameraUpdate();
    EXPECT_NEAR(CameraSweepAngle() - before, c.degrees, 1e-5f);
  }
}

TEST_F(CameraTest, FirstUpdateTakesTheCappedStep) {
  CameraUpdate();
  EXPECT_NEAR(CameraSweepAngle(), 0.16666667f, 1e-6f);
  EXPECT_EQ(GetCameraAngles().z, 0.0f);
}

TEST_F(CameraTest, SegmentsFollowTheWallClock) {
  // At sweep 90 the orbits stand east of the centre; tick 120000 starts the
  // downtown loop at the box corner (200, 300).
  struct Case {
    int second;
    const char* mode;
    float x, y, z;
  } cases[] = {
      {0, "flyby", 200, 27.4889f, 328.444f},
      {14, "flyby", 200, 27.4889f, 328.444f},
      {15, "near orbit", 662, 60, 512},
      {29, "near orbit", 662, 60, 512},
      {30, "far orbit", 762, 60, 512},
      {45, "swinging orbit", 711.491f, 60, 512},
      {60, "flyby", 200, 27.4889f, 328.444f},
      {75, "low flyby", 200, 12.5194f, 300.444f},
      {90, "look-out", 562, 60, 512},
      {105, "flyby", 200, 27.4889f, 328.444f},
      {119, "flyby", 200, 27.4889f, 328.444f},
      {120 * 1000 + 16, "near orbit", 662, 60, 512},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "second " << c.second << " " << c.mode);
    ResetCamera();
    UpdateAt(c.second, 90);
    ExpectNear(GetCameraPosition(), c.x, c.y, c.z);
  }
}

TEST_F(CameraTest, NearOrbitAtSweep180LooksTowardPlusZAndDown) {
  UpdateAt(15, 180);
  ExpectNear(GetCameraPosition(), 512, 60, 362);
  Vector3 angles = GetCameraAngles();
  EXPECT_NEAR(angles.y, 180, 1e-3f);
  EXPECT_NEAR(angles.x, 367.59f, 0.01f);
  EXPECT_EQ(angles.z, 0.0f);
}

TEST_F(CameraTest, LookOutAtSweep90LooksTowardPlusX) {
  UpdateAt(90, 90);
  ExpectNear(GetCameraPosition(), 562, 60, 512);
  Vector3 angles = GetCameraAngles();
  EXPECT_NEAR(angles.y, 90, 1e-3f);
  EXPECT_NEAR(angles.x, 366.843f, 0.01f);  // 6.84 degrees down to a target 30 lower, 250 away
}

TEST_F(CameraTest, OrbitsAlwaysFaceTheCentre) {
  // Yaw θ looks along (sin θ, −cos θ); from any point of the near orbit that
  // direction must point at the world centre.
  for (float sweep : {0.5f, 45.0f, 135.0f, 200.0f, 270.0f, 333.0f}) {
    SCOPED_TRACE(sweep);
    ResetCamera();
    UpdateAt(20, sweep);
    Vector3 c = GetCameraPosition();
    float yaw = GetCameraAngles().y * DegreesToRadians;
    float length = std::hypot(512 - c.x, 512 - c.z);
    EXPECT_NEAR(std::sin(yaw), (512 - c.x) / length, 1e-4f);
    EXPECT_NEAR(-std::cos(yaw), (512 - c.z) / length, 1e-4f);
    EXPECT_GE(GetCameraAngles().y, 0.0f);
    EXPECT_LT(GetCameraAngles().y, 360.0f);
  }
}

TEST_F(CameraTest, FlightPathVisitsTheDowntownCorners) {
  struct Case {
    uint32_t t;
    float x, y, z;
  } cases[] = {
      {0, 200, 25, 300},
      {7500, 200, 42.5f, 500},
      {15000, 200, 60, 700},
      {30000, 600, 25, 700},
      {45000, 600, 60, 300},
      {60000, 200, 25, 300},
      {4294920000u, 200, 25, 300},  // a multiple of the loop near the top of the counter
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    ExpectNear(FlightPathPoint(c.t), c.x, c.y, c.z, 1e-3f);
  }
}

TEST_F(CameraTest, CameraStraightAboveItsTargetLooksDown) {
  // A downtown box shrunk to a point puts camera and target on one vertical;
  // at loop time 15000 the camera is the higher of the two.
  SetDowntownBox(Box(100, 100, 100, 100));
  HeadlessSetTickCount(135000);
  UpdateAt(0, 10);
  Vector3 c = GetCameraPosition();
  EXPECT_FLOAT_EQ(c.x, 100);
  EXPECT_FLOAT_EQ(c.z, 100);
  EXPECT_FLOAT_EQ(GetCameraAngles().x, 90);
}

TEST_F(CameraTest, SweepWrapsAfterElevenTurnsWithoutMovingTheOrbits) {
  struct Case {
    int second;  // near, far, swinging orbit and look-out
  } cases[] = {{15}, {30}, {45}, {90}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.second);
    ResetCamera();
    UpdateAt(c.second, 37.5f);
    Vector3 unwrapped = GetCameraPosition();
    Vector3 unwrappedAngles = GetCameraAngles();

    ResetCamera();
    UpdateAt(c.second, 37.5f + 3960);
    EXPECT_NEAR(CameraSweepAngle(), 37.5f, 1e-3f);
    ExpectNear(GetCameraPosition(), unwrapped.x, unwrapped.y, unwrapped.z, 1e-3f);
    ExpectNear(GetCameraAngles(), unwrappedAngles.x, unwrappedAngles.y, unwrappedAngles.z, 1e-3f);
  }
}

TEST_F(CameraTest, SweepStaysBelowElevenTurnsWhileTicking) {
  SetCameraSweepAngle(3959.9f);
  uint32_t tick = 120000;
  for (int i = 0; i < 100; ++i) {
    HeadlessSetTickCount(tick += 7);
    CameraUpdate();
    ASSERT_GE(CameraSweepAngle(), 0.0f);
    ASSERT_LT(CameraSweepAngle(), 3960.0f);
  }
  // The first step is capped at 50 ms, the other 99 take 7 ms each.
  EXPECT_NEAR(CameraSweepAngle(), 3959.9f + (50 + 99 * 7) * DegreesPerMillisecond - 3960, 1e-3f);
}

// The flyby position at tick t taken straight from the tick count, as the
// flight runs everywhere but just before the wrap.
Vector3 FlybyAtTick(uint32_t t, bool low) {
  if (!low) return (FlightPathPoint(t) + FlightPathPoint(t + 4000)) / 2.0f;
  Vector3 c = (FlightPathPoint(t) + FlightPathPoint(t + 500)) / 2.0f;
  return Vector3(c.x, c.y / 2.0f, c.z);
}

struct FlightSteps {
  float largestMove = 0;  // units between two ticks
  float largestTurn = 0;  // degrees of yaw or pitch between two ticks
  int offThePlainLoop = 0;  // ticks outside the last 127040 ms before the wrap away from FlybyAtTick
};

// Flies from tick `from` for `span` ms in 7 ms ticks.
FlightSteps Fly(uint32_t from, uint32_t span, bool low) {
  FlightSteps steps;
  HeadlessSetTickCount(from);
  CameraUpdate();
  for (uint32_t elapsed = 7; elapsed <= span; elapsed += 7) {
    Vector3 before = GetCameraPosition(), anglesBefore = GetCameraAngles();
    uint32_t tick = from + elapsed;
    HeadlessSetTickCount(tick);
    CameraUpdate();
    Vector3 p = GetCameraPosition(), angles = GetCameraAngles();
    Vector3 move = p - before;
    steps.largestMove = std::max(steps.largestMove, std::sqrt(move.x * move.x + move.y * move.y + move.z * move.z));
    steps.largestTurn = std::max({steps.largestTurn, std::fabs(MathAngleDifference(angles.y, anglesBefore.y)),
                                  std::fabs(MathAngleDifference(angles.x, anglesBefore.x))});
    Vector3 plain = FlybyAtTick(tick, low);
    bool beforeTheWrap = 0u - tick <= 127040 && tick != 0;
    if (!beforeTheWrap && (p.x != plain.x || p.y != plain.y || p.z != plain.z)) ++steps.offThePlainLoop;
  }
  return steps;
}

TEST_F(CameraTest, FlybysRunOnSmoothlyAcrossTheTickWrap) {
  for (bool low : {false, true}) {
    SCOPED_TRACE(low ? "low flyby" : "flyby");
    HeadlessSetCalendarTime(ProgrammeStart + (low ? 75 : 0));
    FlightSteps ordinary = Fly(1000000, 60000, low);  // one loop
    FlightSteps wrap = Fly(0u - 150000, 180000, low);  // the wrap 150 s in
    EXPECT_EQ(ordinary.offThePlainLoop, 0);
    EXPECT_EQ(wrap.offThePlainLoop, 0);
    EXPECT_GT(ordinary.largestMove, 0.2f);
    // Before the wrap the loop runs 10 % fast for a while: a 7 ms tick takes
    // it on by 7 or 8 ms.
    EXPECT_LE(wrap.largestMove, ordinary.largestMove * 8 / 7 + 0.001f);
    EXPECT_LE(wrap.largestTurn, ordinary.largestTurn * 8 / 7 + 0.001f);
    std::printf("%s: largest step %.3f units, %.3f degrees; across the wrap %.3f units, %.3f degrees\n",
                low ? "low flyby" : "flyby", ordinary.largestMove, ordinary.largestTurn, wrap.largestMove,
                wrap.largestTurn);
  }
}

// Height of the downtown loop at loop time t: legs 0 and 2 climb from 25 to
// 60, legs 1 and 3 descend, each eased in and out.
float LoopHeight(uint32_t t) {
  t %= 60000;
  float eased = MathEaseInOut(static_cast<float>(t % 15000) * 0.000066666666f);
  return (t / 15000) % 2 == 0 ? MathInterpolate(25, 60, eased) : MathInterpolate(60, 25, eased);
}

// In a fresh process, where no city has been built: the downtown box is all
// zeros and both flybys rise and sink above the corner (0, 0).
void FlybyBeforeTheFirstBuild() {
  BoundingBox box = DowntownBox();
  ChildCheck(box.min.x == 0 && box.min.y == 0 && box.min.z == 0 && box.max.x == 0 && box.max.y == 0 &&
                 box.max.z == 0,
             "the downtown box before the first build is all zeros");
  const uint32_t ticks[] = {120000, 127500, 139000, 151000, 170000, 4000000};
  for (uint32_t tick : ticks) {
    for (bool low : {false, true}) {
      HeadlessSetCalendarTime(ProgrammeStart + (low ? 75 : 0));
      ResetCamera();  // so that the second update at this tick is not skipped
      HeadlessSetTickCount(tick);
      CameraUpdate();
      Vector3 c = GetCameraPosition();
      float height = low ? (LoopHeight(tick) + LoopHeight(tick + 500)) / 4
                         : (LoopHeight(tick) + LoopHeight(tick + 4000)) / 2;
      std::string where = std::string(low ? "low flyby" : "flyby") + " at tick " + std::to_string(tick) + ": (" +
                          std::to_string(c.x) + ", " + std::to_string(c.y) + ", " + std::to_string(c.z) + ")";
      ChildCheck(c.x == 0 && c.z == 0, where + " is not above (0, 0)");
      ChildCheck(std::fabs(c.y - height) < 1e-3f, where + " is not at height " + std::to_string(height));
    }
  }
  ChildExit();
}

TEST(CameraBeforeTheFirstBuild, FliesItsHeightProfileAboveTheCornerOfTheWorld) {
  UseFreshChildProcesses();
  EXPECT_EXIT(FlybyBeforeTheFirstBuild(), testing::ExitedWithCode(0), "");
}

}  // namespace

// Two processes drawing monitors of one view tick at their own pace (and one
// may stall): with the sweep taken from the clock, each shows the camera of
// the clock's millisecond, whatever ticks came before.
TEST_F(CameraTest, SweepFromTheClockFliesTheSameCameraWhateverTheTicks) {
  struct Pose {
    Vector3 position, angles;
  };
  auto flyTo = [](uint32_t start, uint32_t step, uint32_t end, int64_t second) {
    ResetCamera();
    SetCameraSweepFromClock(true);
    HeadlessSetCalendarTime(second);
    for (uint32_t tick = start; tick < end; tick += step) {
      HeadlessSetTickCount(tick);
      CameraUpdate();
    }
    HeadlessSetTickCount(end);
    CameraUpdate();
    SetCameraSweepFromClock(false);
    return Pose{GetCameraPosition(), GetCameraAngles()};
  };
  // The near orbit, the swinging orbit and the look-out turn with the sweep.
  for (int second : {20, 50, 95}) {
    SCOPED_TRACE(second);
    const Pose smooth = flyTo(5000000, 7, 5060000, ProgrammeStart + second);
    const Pose stalling = flyTo(5030000, 700, 5060000, ProgrammeStart + second);
    const Pose late = flyTo(5059990, 1, 5060000, ProgrammeStart + second);
    for (const Pose& other : {stalling, late}) {
      EXPECT_EQ(other.position.x, smooth.position.x);
      EXPECT_EQ(other.position.z, smooth.position.z);
      EXPECT_EQ(other.angles.y, smooth.angles.y);
    }
  }
  // Without it, a process that stalls falls behind (the default, as ever).
  ResetCamera();
  HeadlessSetCalendarTime(ProgrammeStart + 20);
  HeadlessSetTickCount(5000000);
  CameraUpdate();
  HeadlessSetTickCount(5060000);
  CameraUpdate();
  EXPECT_NEAR(CameraSweepAngle(), 100 * DegreesPerMillisecond, 1e-4);
}
