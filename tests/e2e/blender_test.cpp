// Point caches against an independent program: Blender, run headless with
// its bundled MDD add-on, deforms a mesh and writes its MDD exporter's file,
// and imports the MDD that mdlfab-extract --cache writes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "e2e.h"
#include "lwo2_writer.h"

namespace {

// What the Blender scripts dump: frames ("frame k" or "key name", then "v x
// y z" lines) and faces ("f i j k").
struct BlenderDump {
  std::vector<std::vector<lwob::Point>> Frames;
  std::vector<std::vector<uint32_t>> Faces;
};

BlenderDump ReadDump(const fs::path& path) {
  BlenderDump dump;
  std::istringstream text(ReadFile(path));
  std::string line;
  while (std::getline(text, line)) {
    std::istringstream words(line);
    std::string kind;
    words >> kind;
    if (kind == "frame" || kind == "key") {
      dump.Frames.emplace_back();
    } else if (kind == "v") {
      std::string x, y, z;
      words >> x >> y >> z;
      dump.Frames.back().push_back({std::strtof(x.c_str(), nullptr), std::strtof(y.c_str(), nullptr),
                                    std::strtof(z.c_str(), nullptr)});
    } else if (kind == "f") {
      dump.Faces.emplace_back();
      for (uint32_t i; words >> i;) dump.Faces.back().push_back(i);
    }
  }
  return dump;
}

// Runs one of the Blender scripts beside this test with its arguments.
RunResult RunBlender(const fs::path& dir, const std::string& script, const std::vector<std::string>& args) {
  std::vector<std::string> all = {"--background", "--factory-startup", "--python",
                                  std::string(MDLFAB_BLENDER_SCRIPTS) + "/" + script, "--"};
  all.insert(all.end(), args.begin(), args.end());
  return RunProgram(FindProgram("blender"), dir, all, "", -1, 300);
}

// A Blender point (right-handed, Z up) in LightWave's axes.
lwob::Point InLightWaveAxes(const lwob::Point& p) {
  return {p.X, p.Z, p.Y};
}

// The aniv file's frames as LightWave points: output X is -x × 256, output
// Y is z × 256 and output Z is y × 256.
std::vector<std::vector<lwob::Point>> ModelFrames(const std::string& aniv) {
  const size_t frames = LittleWord(aniv, 0), recordBytes = LittleWord(aniv, 2);
  std::vector<std::vector<lwob::Point>> points(frames);
  for (size_t f = 0; f < frames; f++)
    for (size_t at = AnivHeaderBytes + f * recordBytes; at < AnivHeaderBytes + (f + 1) * recordBytes; at += HighVertexBytes) {
      auto word = [&](size_t k) { return static_cast<int16_t>(LittleWord(aniv, at + 2 * k)) / 256.0f; };
      points[f].push_back({-word(0), word(2), word(1)});
    }
  return points;
}

// The largest difference of a coordinate between two runs of frames of the
// same shape; infinity when their shapes differ.
double LargestDifference(const std::vector<std::vector<lwob::Point>>& a, const std::vector<std::vector<lwob::Point>>& b) {
  if (a.size() != b.size()) return INFINITY;
  double largest = 0;
  for (size_t f = 0; f < a.size(); f++) {
    if (a[f].size() != b[f].size()) return INFINITY;
    for (size_t i = 0; i < a[f].size(); i++)
      largest = std::max({largest, std::fabs(double(a[f][i].X) - b[f][i].X), std::fabs(double(a[f][i].Y) - b[f][i].Y),
                          std::fabs(double(a[f][i].Z) - b[f][i].Z)});
  }
  return largest;
}

// Blender deforms a sphere over ten frames and writes them as blender.mdd;
// the base object is its first frame in LightWave's axes, and the script
// takes the cache after it: model frame 0 is the base, frames 1 to 10 the
// cache's. Made once for the tests below.
class Blender : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (FindProgram("blender").empty()) return;
    dir_ = new TempDir;
    made_ = RunBlender(dir_->Path(), "deform_and_export.py", {"."});
    evaluated_ = ReadDump(*dir_ / "blender.txt");
    if (evaluated_.Frames.empty()) return;
    std::vector<lwob::Point> base;
    for (const lwob::Point& p : evaluated_.Frames[0]) base.push_back(InLightWaveAxes(p));
    // Turning the axes turns the faces: their corners go the other way.
    std::vector<std::vector<uint32_t>> faces;
    std::vector<std::pair<uint32_t, uint16_t>> tags;
    for (const auto& face : evaluated_.Faces) {
      faces.emplace_back(face.rbegin(), face.rend());
      tags.push_back({static_cast<uint32_t>(tags.size()), 0});
    }
    WriteFile(*dir_ / "base.lwo",
              lwob::Lwo2Writer().Tags({"Body"}).Layer(0).Points(base).Polygons(faces).PolygonTags(tags).Build());
    WriteFile(*dir_ / "s.mfs", Script({"base.lwo", "#ANIM Deform", "#CACHE blender.mdd AXES=ZUP"}));
    converted_ = RunMdlfab(dir_->Path(), {"s.mfs"});
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  void SetUp() override {
    ASSERT_FALSE(FindProgram("blender").empty()) << "blender is not installed; scripts/deps.sh test installs it";
    ASSERT_EQ(made_.Status, 0) << made_.Out << made_.Err;
    ASSERT_EQ(evaluated_.Frames.size(), 10u);
    ASSERT_EQ(converted_.Status, 0) << converted_.Out;
  }

  static TempDir* dir_;
  static RunResult made_, converted_;
  static BlenderDump evaluated_;
};

TempDir* Blender::dir_ = nullptr;
RunResult Blender::made_, Blender::converted_;
BlenderDump Blender::evaluated_;

}  // namespace

// Each model frame lies within one output unit (1/256) of the points that
// Blender evaluated for it.
TEST_F(Blender, ExportedCacheConvertsToWhatBlenderEvaluates) {
  std::vector<std::vector<lwob::Point>> expected = {evaluated_.Frames[0]};
  expected.insert(expected.end(), evaluated_.Frames.begin(), evaluated_.Frames.end());
  for (auto& frame : expected)
    for (lwob::Point& p : frame) p = InLightWaveAxes(p);
  EXPECT_LE(LargestDifference(ModelFrames(ReadFile(*dir_ / "s_a.3d")), expected), 1 / 256.0);
}

// The cache that mdlfab-extract writes, imported by Blender onto a mesh of
// the base object's points, gives a shape key per frame after the first,
// each the model frame's points.
TEST_F(Blender, ExtractedCacheImportsAsTheModelFrames) {
  RunResult extract = RunExtract(dir_->Path(), {"--cache", "-o", "back", "s"});
  ASSERT_EQ(extract.Status, 0) << extract.Out << extract.Err;
  std::string points;
  for (const lwob::Point& p : evaluated_.Frames[0]) {
    const lwob::Point q = InLightWaveAxes(p);
    points += "v " + std::to_string(q.X) + " " + std::to_string(q.Y) + " " + std::to_string(q.Z) + "\n";
  }
  WriteFile(*dir_ / "points.txt", points);
  RunResult imported = RunBlender(dir_->Path(), "import_cache.py", {"points.txt", "back/s.mdd", "keys.txt"});
  ASSERT_EQ(imported.Status, 0) << imported.Out << imported.Err;
  std::vector<std::vector<lwob::Point>> model = ModelFrames(ReadFile(*dir_ / "s_a.3d"));
  model.erase(model.begin());
  EXPECT_LE(LargestDifference(ReadDump(*dir_ / "keys.txt").Frames, model), 1 / 512.0);
}
