// PLACEHOLDER: to be replaced by the camera work.
#include "camera/camera.h"

void CameraUpdate() {}
Vector3 GetCameraPosition() { return Vector3(); }
Vector3 GetCameraAngles() { return Vector3(); }
Vector3 FlightPathPoint(uint32_t) { return Vector3(); }
