// Point caches built in memory, for tests and fuzz seeds: MDD (big-endian)
// and PC2 (little-endian), each frame the points of a mesh.
#pragma once

#include <string>
#include <vector>

#include "lwob_writer.h"

namespace cache {

using Frames = std::vector<std::vector<lwob::Point>>;

// An MDD file: the frame count and point count, frame times, the frames.
// extraBlock writes the first frame twice, as older Blender exporters did,
// the count not counting it.
std::string Mdd(const Frames& frames, bool extraBlock = false, const std::vector<float>& times = {});

// A PC2 file: its header (version 1, the point count, a start frame, a
// sample rate, the sample count) and the frames.
std::string Pc2(const Frames& frames, uint32_t version = 1);

}  // namespace cache
