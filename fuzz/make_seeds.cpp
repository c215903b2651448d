// Writes the seed corpora of the fuzz targets: valid objects and one of each
// kind of damage for the object reader, typical scripts for the script reader.
// Usage: make_seeds <object directory> <script directory>
#include <string>
#include <vector>

#include "fuzz_support.h"

using lwob::Bytes;
using lwob::Writer;

static Bytes Cut(Bytes bytes, size_t length) {
  bytes.resize(length);
  return bytes;
}

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::string objects = std::string(argv[1]) + "/";
  const std::string scripts = std::string(argv[2]) + "/";
  Bytes sample = SampleObject();
  const std::vector<std::pair<const char*, Bytes>> objectSeeds = {
      {"textured", sample},
      {"untextured", Writer().Surfaces({"A", "B_CL_MD_PH_UL_FL_RF"}).Points({{1, 2, 3}, {200, -200, 0}}).Triangles({{0, 1, 1, 2}}).Build()},
      {"padded", Writer().Chunk("TEXT", Bytes(25, 'x')).Points({{0, 0, 0}}).Triangles({}).Build()},
      {"truncated", Cut(sample, sample.size() - 7)},
      {"form_too_long", Writer().Points({{0, 0, 0}}).Build(400)},
      {"form_negative", Writer().Build(-8)},
      {"chunk_negative", Writer().Chunk("PNTS", {}, -4).Build()},
      {"chunk_past_form", Writer().Chunk("PNTS", Bytes(24, 0)).Build(16)},
      {"quad", Writer().Surfaces({"S"}).Polygon({0, 1, 2, 3}, 1).Build()},
      {"short_polygon", Writer().Chunk("POLS", {0, 3, 0, 0, 0, 1, 0, 2, 0, 0, 0, 3}).Build()},
      {"surface_too_high", Writer().Surfaces({"S"}).Triangles({{0, 1, 2, 2}}).Build()},
      {"short_uv", Writer().Surfaces({"S"}).Triangles({{0, 1, 2, 1}}).Chunk("UVCV", Bytes(43, 0)).Build()},
      {"uv_before_polygons", Writer().UVCV({{0, {}, {}}}).Build()},
      {"images_without_surfaces", Writer().UVIM({"A.pcx"}).Build()},
      {"not_lwob", Cut(Writer().Build(), 11)},
  };
  for (const auto& [name, bytes] : objectSeeds) WriteBytes(objects + name + ".lwo", bytes.data(), bytes.size());

  const std::vector<std::pair<const char*, std::string>> scriptSeeds = {
      {"frames", "MDLFAB\n; comment\n#ANIM Walk\n#FPS 15\na.lwo\nb.lwo\n#ANIM Run\n#FPS 1.5e1\nb.lwo\n"},
      {"crlf", "MDLFAB\r\n#ANIM Idle\r\na.lwo\r\nc.lwo\r\n"},
      {"mismatch", "MDLFAB\na.lwo\nc.lwo\n"},
      {"missing", "MDLFAB\n#FPS 3\nmissing.lwo\n"},
      {"no_frames", "MDLFAB;only a comment\x1A" "a.lwo\n"},
  };
  for (const auto& [name, text] : scriptSeeds)
    WriteBytes(scripts + name + ".mfs", reinterpret_cast<const uint8_t*>(text.data()), text.size());
  return 0;
}
