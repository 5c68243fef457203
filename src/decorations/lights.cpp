/*
 * Lights live in one singly linked list, newest first, with a running count; pointers handed out
 * by CreateLight and FirstLight dangle once ClearLights has run.
 */
#include "decorations/lights.h"

#include <cstdint>

#include "foundations/random.h"
#include "foundations/world.h"

namespace {

Light* firstLight = nullptr;
int lightCount = 0;

}  // namespace

Light* CreateLight(Vector3 position, ColorRgba color, int size) {
  Light* light = new Light;
  light->position = position;
  light->color = color;
  light->size = size < 0 ? 0 : (size > LightMaxSize ? LightMaxSize : size);
  // Half a unit more than the clamped size, so size 0 still gets 0.5 and size 4 gets 4.5.
  light->halfSize = static_cast<float>(light->size) + 0.5f;
  light->blinking = false;
  light->blinkPeriod = 0;
  light->blockX = BlockIndexOf(position.x);
  light->blockZ = BlockIndexOf(position.z);
  light->next = firstLight;
  firstLight = light;
  ++lightCount;
  return light;
}

void SetBlinking(Light* light) {
  light->blinking = true;
  light->blinkPeriod = 1500 + static_cast<int>(RandomBelow(500));
}

void ClearLights() {
  while (firstLight) {
    // Read before the delete, since the link goes with the node.
    Light* next = firstLight->next;
    delete firstLight;
    firstLight = next;
  }
  lightCount = 0;
}

int LightCount() { return lightCount; }

const Light* FirstLight() { return firstLight; }

