// Fuzzes the object reader and frame conversion: each input is one object
// file, loaded as a base frame and then again as a later frame, once as
// triangles and once with polygons split (-t).
#include <cstdint>

#include "fuzz_support.h"
#include "core/state.h"
#include "mesh/mesh.h"
#include "run/run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = MakeScratchDirectory() + "/object.lwo";
  WriteBytes(path, data, size);
  for (int split = 0; split < 2; split++) {
    StartRun();
    State.DebugOutput = 1;
    State.SplitPolygons = split;
    ResetModelState();
    try {
      for (int frame = 0; frame < 2; frame++) {
        if (UnrealLoadLWO(path.c_str(), State.Data.NumPolys, State.Data.NumVertices)) State.Aniv.NumFrames++;
        FreeFrameBuffers();
      }
    } catch (const FatalStop&) {
    }
  }
  return 0;
}
