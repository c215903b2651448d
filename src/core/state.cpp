#include "core/state.h"

RunState State;

// Their memory is kept for the next frame, which has as many records.
void FreeFrameBuffers() {
  State.FrameTriangles.clear();
  State.FrameVertices.clear();
}
