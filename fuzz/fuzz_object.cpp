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
  for (bool split : {false, true}) {
    StartRun();
    State.DebugOutput = 1;
    ResetModelState();
    const ConvertSettings settings = {&HighPrecisionVertices, split};
    int frames = 0;
    try {
      for (int object = 0; object < 2; object++) {
        if (UnrealLoadLWO(path.c_str(), settings, {object == 0, frames == 0})) frames++;
        FreeFrameBuffers();
      }
    } catch (const FatalStop&) {
    }
  }
  return 0;
}
