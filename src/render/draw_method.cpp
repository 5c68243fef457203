/*
 * Holds one program-wide drawing choice, which starts as the shortcuts.
 */
#include "render/draw_method.h"

namespace {

DrawMethod method = DrawMethod::Shortcuts;

}  // namespace

void SetDrawMethod(DrawMethod newMethod) { method = newMethod; }
DrawMethod CurrentDrawMethod() { return method; }
