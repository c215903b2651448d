#include "lwo/lwo.h"
#include "mesh/mesh.h"
#include "run/run.h"

int UnrealLoadLWO(const char* path, uint16_t& polygonCount, uint16_t& vertexCount) {
  LoadFile(path);
  State.BaseFrame = false;
  if (!State.Object.Points || !State.Object.Polygons) return 0;
  polygonCount = static_cast<uint16_t>(State.Object.Polygons->size());
  vertexCount = static_cast<uint16_t>(State.Object.Points->size());
  FreeObjectBuffers();
  return 1;
}

void FreeFrameBuffers() {
  State.FrameTriangles = {};
  State.FrameVertices = {};
}
