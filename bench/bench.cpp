// Times mdlfab against the floor under its job: for each workload,
// alternating runs of (a) mdlfab converting it and (b) the floor program
// doing only the job's reads and writes; then (c) cat copying all the object
// files into one file beside them. cat comes last, because the data that it
// writes back to disk slows whatever runs next. Files are warm in the page
// cache for all three. Prints the medians and mdlfab's ratios to the floor
// and to cat, the peak memory of a conversion of the first 250 frames and of
// all of them, and the time of mdlfab-preview drawing every 10th frame of
// the first workload and writing its page, which is to take at most 2 s.
// A workload of a point cache (workload.mdd) is timed against the cache's
// floor, which reads the cache and writes the aniv file alone, and is to
// take at most 1.6 times it; its peak memory is that of its first 500
// frames and of all of them, which are to differ by at most 1 MiB.
// Usage: bench [--repetitions N] <mdlfab> <floor> <cache floor> <mdlfab-preview> <workload directory>...
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tool_run.h"

struct Sample {
  double Seconds;
  long PeakKiB;
};

static Sample Time(const std::string& program, const fs::path& dir, const std::vector<std::string>& args) {
  auto start = std::chrono::steady_clock::now();
  RunResult run = RunProgram(program, dir, args);
  std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  if (run.Status != 0) {
    fprintf(stderr, "bench: %s failed in %s (status %d)\n%s%s", program.c_str(), dir.c_str(), run.Status,
            run.Out.substr(run.Out.size() > 2000 ? run.Out.size() - 2000 : 0).c_str(), run.Err.c_str());
    exit(1);
  }
  return {elapsed.count(), run.PeakKiB};
}

static double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

int main(int argc, char** argv) {
  int repetitions = 5;
  int first = 1;
  if (argc > 2 && strcmp(argv[1], "--repetitions") == 0) {
    repetitions = std::max(1, atoi(argv[2]));
    first = 3;
  }
  if (argc - first < 5) {
    fprintf(stderr,
            "usage: bench [--repetitions N] <mdlfab> <floor> <cache floor> <mdlfab-preview> <workload directory>...\n");
    return 2;
  }
  const std::string mdlfab = fs::absolute(argv[first]), objectFloor = fs::absolute(argv[first + 1]),
                    cacheFloor = fs::absolute(argv[first + 2]), preview = fs::absolute(argv[first + 3]);

  for (int w = first + 4; w < argc; w++) {
    const fs::path dir = argv[w];
    const bool cache = fs::exists(dir / "workload.mdd");
    uintmax_t bytes = cache ? fs::file_size(dir / "workload.mdd") : 0;
    if (!cache)
      for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().extension() == ".lwo") bytes += entry.file_size();
    const std::vector<std::string> copy = {"-c", cache ? "cat workload.mdd > copy.bin" : "cat frame*.lwo > copy.bin"};
    // Warms the page cache and the program, and gives the sizes of the files
    // that the floor writes.
    Time(mdlfab, dir, {"workload.mfs"});
    const std::string aniv = ReadFile(dir / "workload_a.3d").substr(0, 4);
    const int frames = static_cast<uint8_t>(aniv[0]) | static_cast<uint8_t>(aniv[1]) << 8;
    const std::string frameBytes = std::to_string((fs::file_size(dir / "workload_a.3d") - 4) / frames);
    const std::string floor = cache ? cacheFloor : objectFloor;
    const std::vector<std::string> floorArgs =
        cache ? std::vector<std::string>{"workload.mdd", frameBytes}
              : std::vector<std::string>{"workload.mfs", std::to_string(fs::file_size(dir / "workload_d.3d")),
                                         frameBytes, std::to_string(fs::file_size(dir / "workload.uc"))};
    Time(floor, dir, floorArgs);
    std::vector<double> converted, floored, copied;
    std::vector<long> peaks;
    for (int i = 0; i < repetitions; i++) {
      Sample a = Time(mdlfab, dir, {"workload.mfs"});
      converted.push_back(a.Seconds);
      peaks.push_back(a.PeakKiB);
      floored.push_back(Time(floor, dir, floorArgs).Seconds);
    }
    for (int i = 0; i < repetitions; i++) copied.push_back(Time("/bin/sh", dir, copy).Seconds);
    for (const char* scratch : {"copy.bin", "floor_d.3d", "floor_a.3d", "floor.uc"}) fs::remove(dir / scratch);
    const double a = Median(converted), b = Median(floored), c = Median(copied);
    printf("%s: %d frames, %.1f MB of %s, %d runs each\n", dir.c_str(), frames, bytes / 1e6,
           cache ? "point cache" : "object files", repetitions);
    printf("  (a) mdlfab   median %.3f s\n", a);
    printf("  (b) floor    median %.3f s   a/b %.2f%s\n", b, a / b, cache ? " (at most 1.6)" : "");
    printf("  (c) cat      median %.3f s   a/c %.2f\n", c, a / c);
    const char* part = cache ? "first500.mfs" : "first250.mfs";
    if (fs::exists(dir / part)) {
      long peakPart = Time(mdlfab, dir, {part}).PeakKiB;
      long peakAll = *std::max_element(peaks.begin(), peaks.end());
      printf("  peak memory  %ld KiB for %d frames, %ld KiB for %d (%+ld KiB)%s\n", peakPart, cache ? 500 : 250,
             peakAll, frames, peakAll - peakPart, cache ? " (at most +1024)" : "");
    }
    if (w == first + 4) {
      Sample drawn = Time(preview, dir, {"--every", "10", "--size", "128", "-o", "preview.png", "workload"});
      printf("  mdlfab-preview, every 10th frame at 128 pixels: %.3f s\n", drawn.Seconds);
      Sample page = Time(preview, dir, {"--html", "-o", "view.html", "workload"});
      printf("  mdlfab-preview --html, the page of every frame: %.3f s (at most 2 s), %.1f MB\n", page.Seconds,
             fs::file_size(dir / "view.html") / 1e6);
    }
  }
  return 0;
}
