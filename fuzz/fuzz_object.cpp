// Fuzzes the object reader and frame conversion: each input is one object
// file, loaded as a base frame and then again as a later frame, once as
// triangles and once with polygons split (-t) and plain colours painted
// into a colour skin. Now and then (by the input's size) the object is read
// as #REDUCE reads it and its mesh reduced to half its points.
#include <algorithm>
#include <cstdint>

#include "convert/convert.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = MakeScratchDirectory() + "/object.lwo";
  SilenceOutput();
  WriteBytes(path, data, size);
  for (bool split : {false, true}) {
    const Settings settings = {&HighPrecisionVertices, split};
    const std::optional<std::string> colourSkin = split ? std::optional<std::string>("Paint") : std::nullopt;
    const bool reducing = size % 4 == 1;
    const PointChoice choice;
    const FrameMaking making = {1.0, HighPrecisionVertices, choice};
    Report report(true);
    ObjectFiles files;
    std::optional<SurfaceTable> surfaces;
    bool baseFrame = true;
    try {
      for (int object = 0; object < 2; object++) {
        const ObjectReading reading = {settings, making, object == 0, baseFrame, surfaces ? &*surfaces : nullptr,
                                       colourSkin, reducing};
        LoadedFrame loaded = UnrealLoadLWO(files, path.c_str(), reading, report);
        if (reducing && loaded.Mesh && loaded.Base) {
          const uint32_t points = static_cast<uint32_t>(loaded.Base->Points.size());
          ReduceMesh(*loaded.Mesh, points, {loaded.Base->Points}, std::max<uint32_t>(3, points / 2));
        }
        if (loaded.Surfaces) surfaces = std::move(loaded.Surfaces);
        baseFrame = baseFrame && !loaded.Frame;
      }
    } catch (const RunError&) {
    }
  }
  return 0;
}
