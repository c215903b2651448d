#include "core/state.h"

RunState State;

void FreeFrameBuffers() {
  State.FrameTriangles = {};
  State.FrameVertices = {};
}
