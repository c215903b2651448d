// Frames from a point cache: the base object's triangles with each cache
// frame's points, read a frame at a time.
#include "cache/cache.h"
#include "convert/convert.h"

namespace {

// Hands points on in LightWave's axes: a right-handed cache with Z up gives
// (x, z, y), one with Y up (x, y, -z).
class AxesSink : public PointSink {
 public:
  AxesSink(CacheAxes axes, PointSink& next) : axes_(axes), next_(next) {}
  void TakePoints(uint64_t first, const float* x, const float* y, const float* z, uint32_t count) override {
    if (axes_ == CacheAxes::ZUp) return next_.TakePoints(first, x, z, y, count);
    if (axes_ == CacheAxes::LightWave) return next_.TakePoints(first, x, y, z, count);
    float negated[PointBlockSize];
    for (uint32_t i = 0; i < count; i++) negated[i] = -z[i];
    next_.TakePoints(first, x, y, negated, count);
  }
  void Expect(uint64_t total) override { next_.Expect(total); }

 private:
  CacheAxes axes_;
  PointSink& next_;
};

}  // namespace

void CacheFrames(const CacheLine& line, const BaseObject& base, const FrameMaking& making, long nextFrame,
                 Report& report, const std::function<void(const Frame&)>& store) {
  const char* path = line.Path.c_str();
  PointCache cache(line.Path);
  const CacheLayout& layout = cache.Layout();
  report.Trace("\n");
  report.Trace("Cache %s - %s, %d frames of %d points\n", path, layout.Format, static_cast<int>(layout.Frames),
               static_cast<int>(layout.Points));
  if (layout.ExtraBlock)
    report.Warn("    WARNING - Cache %s holds one block more than its header says - the first is left out!\n", path);
  if (layout.Points != base.Points.size())
    FatalError(Formatted("Cache %s holds %d points, the base object %d!\n", path, static_cast<int>(layout.Points),
                         static_cast<int>(base.Points.size())));
  const auto [first, last] = line.Range.value_or(std::pair<long, long>{0, static_cast<long>(layout.Frames) - 1});
  if (static_cast<uint64_t>(last) >= layout.Frames)
    FatalError(Formatted("Cache %s holds frames 0 to %d!\n", path, static_cast<int>(layout.Frames) - 1));
  // One builder, whose room serves every frame.
  FrameBuilder builder(making.Scale, making.Format, making.Choice);
  AxesSink axes(line.Axes, builder);
  for (long frame = first; frame <= last; frame++) {
    if (frame > first) report.Trace("\n");
    report.Say("Converting %s frame %ld as frame %ld...\n", path, frame, nextFrame + (frame - first));
    cache.ReadFrame(frame, axes);
    const bool overflowed = builder.Overflowed();
    Frame made = builder.Finish(layout.Points, base.Triangles);
    if (overflowed) report.Warn("    WARNING - Vertex overflow -- model too large!\n");
    store(made);
    builder.Recycle(std::move(made));
  }
}
