// Frames from endomorphs: the base object's points moved by its morph maps,
// each by its weight.
#include <algorithm>

#include "convert/convert.h"

Frame MorphFrame(const MorphLine& line, const BaseObject& base, const FrameMaking& making, long nextFrame,
                 Report& report) {
  for (const auto& named : line.Maps)
    if (std::none_of(base.MorphMaps.begin(), base.MorphMaps.end(),
                     [&](const MorphMap& map) { return map.Name == named.first; }))
      FatalError("#MORPH names no morph map of the base object!\n");
  report.Trace("\n");
  report.Say("Converting morph %s as frame %ld...\n", line.Text.c_str(), nextFrame);
  // The maps add up in order, in double precision; a point listed twice
  // moves twice, one not listed not at all. A SPOT map gives positions, of
  // which the base position is taken away.
  const std::vector<ObjectPoint>& points = base.Points;
  std::vector<Vec3> moves(points.size(), Vec3{0, 0, 0});
  for (const auto& [name, weight] : line.Maps)
    for (const MorphMap& map : base.MorphMaps) {
      if (map.Name != name) continue;
      for (const MorphMap::Entry& entry : map.Entries) {
        const ObjectPoint& at = points[entry.Point];
        const Vec3 from = map.Absolute ? Vec3{at.X, at.Y, at.Z} : Vec3{0, 0, 0};
        for (int k = 0; k < 3; k++) moves[entry.Point][k] += weight * (entry.Value[k] - from[k]);
      }
    }
  std::vector<ObjectPoint> moved(points.size());
  for (size_t i = 0; i < points.size(); i++)
    moved[i] = {static_cast<float>(points[i].X + moves[i][0]), static_cast<float>(points[i].Y + moves[i][1]),
                static_cast<float>(points[i].Z + moves[i][2])};
  return MakeFrame(moved.data(), moved.size(), making, base.Triangles, report);
}
