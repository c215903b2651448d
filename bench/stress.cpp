// Runs mdlfab, mdlfab-preview and mdlfab-extract on inputs made to make a
// reader run long or swell: each at two sizes, n and 2n, in a scratch folder. Prints each run's
// time and peak memory, and fails when a case grows faster than n log n (the
// run at 2n takes more than 2.5 times as long as the run at n, or more than
// 2.5 times the memory above the program's base), when a run passes 30
// seconds, or when it ends otherwise than expected.
// Usage: stress <mdlfab> <mdlfab-preview> <mdlfab-extract> <scratch directory>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>

#include "lwo2_writer.h"
#include "model_bytes.h"
#include "tool_run.h"

using lwob::Bytes;
using lwob::Lwo2Writer;
using lwob::Writer;

constexpr unsigned TimeLimit = 30;
constexpr double GrowthLimit = 2.5;
constexpr double NoiseSeconds = 0.05;  // shorter runs are too short to compare
constexpr long NoiseKiB = 1024;

namespace {

enum class Program { Converter, Preview, Extractor };

struct Case {
  const char* Name;
  Program Runs;
  std::vector<std::string> Options;
  long Size;  // n; 0 when the input has no size to double
  int Status;  // the exit status expected
  std::function<void(const fs::path& dir, long n)> Make;
};

void WriteScript(const fs::path& dir, const Bytes& object) {
  WriteFile(dir / "a.lwo", object);
  WriteFile(dir / "s.mfs", std::string("MDLFAB\na.lwo\n"));
}

const std::vector<lwob::Point> Three = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};

// A comb: a base strip and teeth above it, an outline of 2 + 4 teeth points.
std::vector<lwob::Point> Comb(long points) {
  const long teeth = (points - 2) / 4;
  std::vector<lwob::Point> outline = {{0, -1, 0}, {float(2 * teeth), -1, 0}};
  for (long t = teeth - 1; t >= 0; t--)
    for (auto [x, y] : {std::pair{2 * t + 1, 0.0f}, {2 * t + 1, 10.0f}, {2 * t, 10.0f}, {2 * t, 0.0f}})
      outline.push_back({float(x), y, 0});
  return outline;
}

// A spiral band: out along one arm and back along the other.
std::vector<lwob::Point> Spiral(long points) {
  std::vector<lwob::Point> outline;
  const long half = points / 2;
  for (long k = 0; k < points; k++) {
    const double t = 0.05 * (k < half ? k : points - 1 - k);
    const double radius = 2 + 0.5 * t + (k < half ? 0 : 0.25);
    outline.push_back({float(radius * std::cos(t)), float(radius * std::sin(t)), 0});
  }
  return outline;
}

// One polygon that goes round its outline four times: 4 corners a point.
Bytes Laps(const std::vector<lwob::Point>& outline) {
  std::vector<uint16_t> corners;
  for (int lap = 0; lap < 4; lap++)
    for (size_t k = 0; k < outline.size() && corners.size() < 65535; k++) corners.push_back(static_cast<uint16_t>(k));
  return Writer().Surfaces({"S"}).Points(outline).Polygon(corners, 1).Build();
}

// A model of frames frames of one vertex, without triangles.
void WriteModel(const fs::path& dir, int frames) {
  WriteFile(dir / "m_d.3d", Le16({0, 1}) + std::string(44, '\0'));
  std::string aniv = Le16({frames, 8});
  for (int frame = 0; frame < frames; frame++) aniv += Le16({frame, 0, 0, 0});
  WriteFile(dir / "m_a.3d", aniv);
}

const std::vector<Case> Cases = {
    {"LWO2, one point in each PNTS chunk", Program::Converter, {}, 100000, 255,
     [](const fs::path& dir, long n) {
       Lwo2Writer object;
       for (long i = 0; i < n; i++) object.Points({{float(i % 100), 0, 0}});
       WriteScript(dir, object.Polygons({}).Build());
     }},
    {"LWO2, one triangle in each POLS chunk", Program::Converter, {}, 32767, 0,
     [](const fs::path& dir, long n) {
       Lwo2Writer object;
       object.Points(Three);
       for (long i = 0; i < n; i++) object.Polygons({{0, 1, 2}});
       WriteScript(dir, object.Build());
     }},
    {"LWO2, VMAP chunks of distinct names", Program::Converter, {}, 50000, 0,
     [](const fs::path& dir, long n) {
       Lwo2Writer object;
       object.Tags({"S"}).Points(Three).Polygons({{0, 1, 2}}).PolygonTags({{0, 0}});
       for (long i = 0; i < n; i++) object.VertexMap("Map" + std::to_string(i), {{0, 0.5f, 0.5f}});
       WriteScript(dir, object.Build());
     }},
    {"LWOB, empty UVCV chunks after 65535 triangles", Program::Converter, {}, 500000, 0,
     [](const fs::path& dir, long n) {
       Writer object;
       object.Surfaces({"S"}).Points(Three).Triangles(std::vector<lwob::Triangle>(65535, {0, 1, 2, 1}));
       for (long i = 0; i < n; i++) object.Chunk("UVCV", {});
       WriteScript(dir, object.Build());
     }},
    {"LWOB, a comb of n points, four times round", Program::Converter, {"-t", "-p"}, 8191, 0,
     [](const fs::path& dir, long n) { WriteScript(dir, Laps(Comb(n))); }},
    {"LWOB, a spiral of n points, four times round", Program::Converter, {"-t", "-p"}, 8191, 0,
     [](const fs::path& dir, long n) { WriteScript(dir, Laps(Spiral(n))); }},
    {"LWOB, a POLS chunk of n MB", Program::Converter, {}, 100, 255,
     [](const fs::path& dir, long n) {
       Bytes triangle;
       for (uint16_t word : {3, 0, 1, 2, 0}) lwob::PutWord(triangle, word);
       Bytes records;
       records.reserve(n << 20);
       while (records.size() + triangle.size() <= size_t(n) << 20) records.insert(records.end(), triangle.begin(), triangle.end());
       WriteScript(dir, Writer().Points(Three).Chunk("POLS", records).Build());
     }},
    {"an object path that names a FIFO", Program::Converter, {}, 0, 255,
     [](const fs::path& dir, long) {
       WriteFile(dir / "s.mfs", std::string("MDLFAB\na.lwo\n"));
       mkfifo((dir / "a.lwo").c_str(), 0600);
     }},
    {"preview, an aniv file that is /dev/zero", Program::Preview, {}, 0, 255,
     [](const fs::path& dir, long) {
       WriteModel(dir, 1);
       fs::remove(dir / "m_a.3d");
       fs::create_symlink("/dev/zero", dir / "m_a.3d");
     }},
    {"preview, an aniv file that is a FIFO", Program::Preview, {}, 0, 255,
     [](const fs::path& dir, long) {
       WriteModel(dir, 1);
       fs::remove(dir / "m_a.3d");
       mkfifo((dir / "m_a.3d").c_str(), 0600);
     }},
    // Every sequence starts at the last frame: no other tile has one.
    {"preview, 4096 frames and n sequence lines", Program::Preview, {"-s", "16", "-e", "1"}, 500000, 0,
     [](const fs::path& dir, long n) {
       WriteModel(dir, 4096);
       std::string text;
       for (long i = 0; i < n; i++)
         text += "#exec MESH SEQUENCE MESH=m SEQ=S" + std::to_string(i) + " STARTFRAME=4095 NUMFRAMES=1\n";
       WriteFile(dir / "m.uc", text);
     }},
    {"extractor, n class-file lines of distinct commands", Program::Extractor, {}, 200000, 0,
     [](const fs::path& dir, long n) {
       WriteModel(dir, 1);
       std::string text;
       for (long i = 0; i < n; i++) text += "#exec MESH C" + std::to_string(i) + " MESH=m\n";
       WriteFile(dir / "m.uc", text);
     }},
    // Out of order, and each rate one that a script cannot give back.
    {"extractor, 4096 frames and n sequence lines backwards", Program::Extractor, {}, 200000, 0,
     [](const fs::path& dir, long n) {
       WriteModel(dir, 4096);
       std::string text;
       for (long i = n; i > 0; i--)
         text += "#exec MESH SEQUENCE MESH=m SEQ=S" + std::to_string(i) + " STARTFRAME=" + std::to_string(i % 4096) +
                 " NUMFRAMES=1 RATE=-1\n";
       WriteFile(dir / "m.uc", text);
     }},
};

struct Run {
  double Seconds;
  long PeakKiB;
  int Status;
};

Run Time(const std::string& program, const fs::path& dir, const std::vector<std::string>& args) {
  auto start = std::chrono::steady_clock::now();
  RunResult result = RunProgram(program, dir, args, "", -1, TimeLimit);
  std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  return {elapsed.count(), result.PeakKiB, result.Status};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    fprintf(stderr, "usage: stress <mdlfab> <mdlfab-preview> <mdlfab-extract> <scratch directory>\n");
    return 2;
  }
  const std::string programs[] = {fs::absolute(argv[1]), fs::absolute(argv[2]), fs::absolute(argv[3])};
  const fs::path scratch = fs::absolute(argv[4]);
  fs::remove_all(scratch);
  fs::create_directories(scratch);

  // The memory each program takes on a trivial input.
  long base[3];
  fs::create_directories(scratch / "base");
  WriteFile(scratch / "base/s.mfs", std::string("MDLFAB\n"));
  WriteModel(scratch / "base", 1);
  base[0] = Time(programs[0], scratch / "base", {"s.mfs"}).PeakKiB;
  base[1] = Time(programs[1], scratch / "base", {"m"}).PeakKiB;
  base[2] = Time(programs[2], scratch / "base", {"m"}).PeakKiB;
  printf("base memory: mdlfab %ld KiB, mdlfab-preview %ld KiB, mdlfab-extract %ld KiB\n", base[0], base[1], base[2]);

  int failures = 0;
  for (size_t c = 0; c < Cases.size(); c++) {
    const Case& test = Cases[c];
    const int program = static_cast<int>(test.Runs);
    std::vector<std::string> args = test.Options;
    args.push_back(program == 0 ? "s.mfs" : "m");
    printf("%s\n", test.Name);
    std::vector<Run> runs;
    for (long n : test.Size ? std::vector<long>{test.Size, 2 * test.Size} : std::vector<long>{0}) {
      const fs::path dir = scratch / ("case" + std::to_string(c) + "_" + std::to_string(n));
      fs::create_directories(dir);
      test.Make(dir, n);
      Run run = Time(programs[program], dir, args);
      printf("  n = %-8ld %7.3f s %9ld KiB  status %d\n", n, run.Seconds, run.PeakKiB, run.Status);
      if (run.Seconds >= TimeLimit) {
        printf("  FAILED: it ran past %u seconds\n", TimeLimit);
        failures++;
      } else if (run.Status != test.Status) {
        printf("  FAILED: status %d, not %d\n", run.Status, test.Status);
        failures++;
      }
      runs.push_back(run);
      fs::remove_all(dir);
    }
    if (runs.size() < 2) continue;
    const double time = runs[1].Seconds / runs[0].Seconds;
    const long memory[2] = {runs[0].PeakKiB - base[program], runs[1].PeakKiB - base[program]};
    printf("  at 2n: %.2f times the time, %.2f times the memory above the base\n", time,
           memory[0] > 0 ? double(memory[1]) / memory[0] : 1.0);
    if (runs[1].Seconds >= NoiseSeconds && time > GrowthLimit) {
      printf("  FAILED: the time grows faster than n log n\n");
      failures++;
    }
    if (memory[1] >= NoiseKiB && memory[1] > GrowthLimit * std::max(memory[0], 1L)) {
      printf("  FAILED: the memory grows faster than n log n\n");
      failures++;
    }
  }
  fs::remove_all(scratch);
  printf(failures ? "%d FAILED\n" : "every case passed\n", failures);
  return failures ? 1 : 0;
}
