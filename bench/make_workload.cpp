// Writes a benchmark workload: N object files of V points and about 2V
// triangles (a rippling sheet), the first textured, and the scripts that
// convert them: workload.mfs (every frame) and, when N is larger than 250,
// first250.mfs. With "cache", the first object and an MDD cache of N frames
// after it, read by workload.mfs whole and, when N is 500 or more, by
// first500.mfs as far as its 500th frame. Deterministic. Does nothing when the workload is present.
// Usage: make_workload <directory> <frames> <points> [cache]
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "tool_run.h"

static std::string FrameName(int frame) {
  char name[32];
  snprintf(name, sizeof name, "frame%05d.lwo", frame);
  return name;
}

static void WriteWorkload(const fs::path& dir, int frames, int count, bool cache) {
  fs::create_directories(dir);

  // Points on a grid of columns x rows, two triangles per whole cell.
  const int columns = static_cast<int>(std::ceil(std::sqrt(count)));
  const float spacing = 180.0f / columns;
  std::vector<lwob::Triangle> triangles;
  std::vector<lwob::UVRecord> mapping;
  for (int i = 0; i + columns + 1 < count; i++) {
    if (i % columns == columns - 1) continue;
    auto corner = [&](int k) { return static_cast<uint16_t>(k); };
    const int cell[2][3] = {{i, i + columns, i + 1}, {i + 1, i + columns, i + columns + 1}};
    for (const auto& [a, b, c] : cell) {
      int16_t surface = static_cast<int16_t>(1 + (i / columns) % 2);
      mapping.push_back({static_cast<int32_t>(triangles.size()),
                         {float(a % columns) / columns, float(b % columns) / columns, float(c % columns) / columns},
                         {float(a / columns) / columns, float(b / columns) / columns, float(c / columns) / columns}});
      triangles.push_back({corner(a), corner(b), corner(c), surface});
    }
  }

  auto ripple = [&](int frame) {
    std::vector<lwob::Point> points(count);
    for (int i = 0; i < count; i++) {
      float x = (i % columns - columns / 2) * spacing, z = (i / columns - columns / 2) * spacing;
      points[i] = {x, 8.0f * std::sin(0.05f * x + 0.1f * frame) * std::cos(0.05f * z), z};
    }
    return points;
  };

  std::string script = "MDLFAB\n#ANIM Ripple\n#FPS 30\n";
  if (cache) {
    lwob::Writer base;
    base.Surfaces({"Skin", "Cloth_DD"}).Points(ripple(0)).Triangles(triangles).UVCV(mapping);
    WriteFile(dir / FrameName(0), base.UVIM({"C:\\Art\\Skin.pcx", "C:\\Art\\Cloth.pcx"}).Build());
    // A frame at a time, as a cache of gigabytes would be written: the frame
    // count, the point count and the times, then the frames, big-endian.
    std::ofstream mdd(dir / "workload.mdd", std::ios::binary);
    lwob::Bytes block;
    lwob::PutLong(block, static_cast<uint32_t>(frames));
    lwob::PutLong(block, static_cast<uint32_t>(count));
    for (int frame = 0; frame < frames; frame++) lwob::PutFloat(block, frame / 30.0f);
    for (int frame = 1; frame <= frames; frame++) {
      for (const lwob::Point& p : ripple(frame))
        for (float v : {p.X, p.Y, p.Z}) lwob::PutFloat(block, v);
      mdd.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size()));
      block.clear();
    }
    if (!mdd) throw std::runtime_error("cannot write " + (dir / "workload.mdd").string());
    mdd.close();
    if (frames >= 500) WriteFile(dir / "first500.mfs", script + FrameName(0) + "\n#CACHE workload.mdd 0 498\n");
    WriteFile(dir / "workload.mfs", script + FrameName(0) + "\n#CACHE workload.mdd\n");
    return;
  }
  for (int frame = 0; frame < frames; frame++) {
    const std::vector<lwob::Point> points = ripple(frame);
    lwob::Writer object;
    if (frame == 0) object.Surfaces({"Skin", "Cloth_DD"});
    object.Points(points).Triangles(triangles);
    if (frame == 0) object.UVCV(mapping).UVIM({"C:\\Art\\Skin.pcx", "C:\\Art\\Cloth.pcx"});
    WriteFile(dir / FrameName(frame), object.Build());
    script += FrameName(frame) + "\n";
    if (frame == 249 && frames > 250) WriteFile(dir / "first250.mfs", script);
  }
  // Written last: its presence says the workload is whole.
  WriteFile(dir / "workload.mfs", script);
}

int main(int argc, char** argv) {
  const bool cache = argc == 5 && std::string(argv[4]) == "cache";
  if (argc != 4 && !cache) {
    fprintf(stderr, "usage: make_workload <directory> <frames> <points> [cache]\n");
    return 2;
  }
  const fs::path dir = argv[1];
  const int frames = atoi(argv[2]), count = atoi(argv[3]);
  if (frames < 1 || count < 4 || count > 8191) {
    fprintf(stderr, "make_workload: 1 or more frames of 4 to 8191 points\n");
    return 2;
  }
  if (fs::exists(dir / "workload.mfs")) return 0;
  try {
    WriteWorkload(dir, frames, count, cache);
  } catch (const std::exception& e) {
    fprintf(stderr, "make_workload: %s\n", e.what());
    return 1;
  }
  return 0;
}
