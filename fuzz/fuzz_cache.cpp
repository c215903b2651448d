// Fuzzes the point cache reader: each input is a cache, opened and read
// frame by frame; a damaged one stops with a message, never a crash.
#include <cstdint>

#include "cache/cache.h"
#include "fuzz_support.h"

namespace {

// Looks at every point handed on, as a frame's conversion does.
class Sum : public PointSink {
 public:
  void TakePoints(uint64_t, const float* x, const float* y, const float* z, uint32_t count) override {
    for (uint32_t i = 0; i < count; i++) total_ += x[i] + y[i] + z[i];
  }

 private:
  double total_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = MakeScratchDirectory() + "/cache";
  WriteBytes(path, data, size);
  try {
    PointCache cache(path);
    Sum sum;
    for (uint64_t frame = 0; frame < cache.Layout().Frames; frame++) cache.ReadFrame(frame, sum);
  } catch (const RunError&) {
  }
  return 0;
}
