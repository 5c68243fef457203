#include "camera/camera.h"

#include <cmath>

#include "camera/camera_testing.h"
#include "city/city_grid.h"
#include "platform/platform.h"

namespace {

// Sweep degrees per millisecond: a full turn in 108 seconds.
constexpr float SweepPerMillisecond = 0.0033333334f;
// Radius of the swinging orbit goes through one swing every 396 degrees.
constexpr float SwingPerDegree = 0.015866630f;
// Eleven turns and ten swings: wrapping here changes no orbit, and keeps the
// float precise however long the saver runs.
constexpr float SweepPeriod = 3960.0f;
// Longest step a single tick may take, so a stall resumes where it stopped.
constexpr uint32_t MaxStepMilliseconds = 50;

constexpr int SegmentSeconds = 15;
constexpr int ProgrammeSeconds = 120;

constexpr uint32_t LoopMilliseconds = 60000;
constexpr uint32_t LegMilliseconds = 15000;
constexpr float PerLegMillisecond = 0.000066666666f;

// The tick count wraps after 2^32 ms, no whole number of loops: taken modulo
// the loop, it would jump back from 47295 to 0 there. In the last 127040 ms
// before the wrap the loop runs 10 % fast instead, gaining the 12704 ms that
// complete a loop just as the count wraps.
constexpr uint32_t CatchUpMilliseconds = 127040;
constexpr uint32_t CatchUpStart = (0u - CatchUpMilliseconds) % LoopMilliseconds;
static_assert((CatchUpStart + CatchUpMilliseconds / 10 * 11) % LoopMilliseconds == 0,
              "the catch-up must end on a whole loop");

// The clock's milliseconds per sweep period.
constexpr uint32_t SweepPeriodMilliseconds = 1188000;
static_assert(static_cast<float>(SweepPeriodMilliseconds) * SweepPerMillisecond < SweepPeriod + 0.01f &&
                  static_cast<float>(SweepPeriodMilliseconds) * SweepPerMillisecond > SweepPeriod - 0.01f,
              "the clock's period is one sweep period");

const Vector3 WorldCentre(512.0f, 0.0f, 512.0f);

// Where the camera is and looks, and how far round its sweep it has come.
struct Flight {
  Vector3 position;
  Vector3 angles;
  float sweepAngle = 0.0f;
  uint32_t lastUpdate = 0;
  bool sweepFromClock = false;  // the sweep follows the tick count, not the steps
};
Flight flight;

Vector3 Orbit(float radius, float height, float a) {
  return Vector3(WorldCentre.x + radius * std::sin(a), height, WorldCentre.z + radius * std::cos(a));
}

Vector3 Midpoint(Vector3 a, Vector3 b) { return (a + b) / 2.0f; }

Vector3 HalfHeight(Vector3 v) { return Vector3(v.x, v.y / 2.0f, v.z); }

// Time into the downtown loop at tick now: the tick count modulo the loop,
// except during the catch-up before the wrap.
uint32_t LoopTime(uint32_t now) {
  uint32_t intoCatchUp = now + CatchUpMilliseconds;
  if (intoCatchUp >= CatchUpMilliseconds) return now % LoopMilliseconds;
  return (CatchUpStart + intoCatchUp * 11 / 10) % LoopMilliseconds;
}

}  // namespace

void CameraUpdate() {
  uint32_t now = PlatformTickCount();
  uint32_t elapsed = now - flight.lastUpdate;
  if (elapsed >= MaxStepMilliseconds) {
    elapsed = MaxStepMilliseconds;
  } else if (elapsed == 0) {
    return;
  }
  flight.lastUpdate = now;

  int segment = static_cast<int>(PlatformCalendarTime() % ProgrammeSeconds) / SegmentSeconds;
  if (flight.sweepFromClock) {
    flight.sweepAngle = static_cast<float>(now % SweepPeriodMilliseconds) * SweepPerMillisecond;
  } else {
    flight.sweepAngle += static_cast<float>(elapsed) * SweepPerMillisecond;
  }
  if (flight.sweepAngle >= SweepPeriod) flight.sweepAngle -= SweepPeriod;
  float a = flight.sweepAngle * DegreesToRadians;
  uint32_t loop = LoopTime(now);

  Vector3 c;
  Vector3 t;
  switch (segment) {
    case 1:  // near orbit
      c = Orbit(150.0f, 60.0f, a);
      t = Vector3(WorldCentre.x, 40.0f, WorldCentre.z);
      break;
    case 2:  // far orbit
      c = Orbit(250.0f, 60.0f, a);
      t = Vector3(WorldCentre.x, 30.0f, WorldCentre.z);
      break;
    case 3:  // swinging orbit
      c = Orbit(150.0f + 50.0f * std::sin(flight.sweepAngle * SwingPerDegree), 60.0f, a);
      t = Vector3(WorldCentre.x, 50.0f, WorldCentre.z);
      break;
    case 5:  // low flyby
      c = HalfHeight(Midpoint(FlightPathPoint(loop), FlightPathPoint(loop + 500)));
      t = HalfHeight(FlightPathPoint(loop + 5000));
      break;
    case 6:  // look-out
      c = Orbit(50.0f, 60.0f, a);
      t = Orbit(300.0f, 30.0f, a);
      break;
    default:  // 0, 4 and 7: flyby
      c = Midpoint(FlightPathPoint(loop), FlightPathPoint(loop + 4000));
      t = FlightPathPoint(loop + 27000);
      break;
  }

  float d = MathDistance(c.x, c.z, t.x, t.z);
  float heading = MathAngle(c.x, c.z, t.x, t.z);
  float yaw = WrapDegrees(-heading);
  float pitch = MathAngle(0.0f, c.y, d, t.y) + 90.0f;
  flight.position = c;
  flight.angles = Vector3(pitch, yaw, 0.0f);
}

void SetCameraSweepFromClock(bool fromClock) { flight.sweepFromClock = fromClock; }

Vector3 GetCameraPosition() { return flight.position; }
Vector3 GetCameraAngles() { return flight.angles; }

Vector3 FlightPathPoint(uint32_t t) {
  BoundingBox box = DowntownBox();
  float x0 = box.min.x, z0 = box.min.z, x1 = box.max.x, z1 = box.max.z;
  t %= LoopMilliseconds;
  uint32_t leg = t / LegMilliseconds;
  float f = static_cast<float>(t % LegMilliseconds) * PerLegMillisecond;
  const Vector3 corners[4] = {
      Vector3(x0, 25.0f, z0),
      Vector3(x0, 60.0f, z1),
      Vector3(x1, 25.0f, z1),
      Vector3(x1, 60.0f, z0),
  };
  return VectorInterpolate(corners[leg], corners[(leg + 1) % 4], MathEaseInOut(f));
}

void ResetCamera() {
  flight.position = Vector3();
  flight.angles = Vector3();
  flight.sweepAngle = 0.0f;
  flight.lastUpdate = 0;
}

float CameraSweepAngle() { return flight.sweepAngle; }
void SetCameraSweepAngle(float degrees) { flight.sweepAngle = degrees; }

void SetCameraPose(Vector3 newPosition, Vector3 newAngles) {
  flight.position = newPosition;
  flight.angles = newAngles;
}
