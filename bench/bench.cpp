// Times mdlfab against the floor of just moving the same bytes: for each
// workload, alternating runs of (a) mdlfab converting it and (b) cat copying
// all its object files into one file beside them, files warm in the page
// cache for both. Prints the medians and their ratio, the peak memory of a
// conversion of the first 250 frames and of all of them, and the time of
// mdlfab-preview drawing every 10th frame of the first workload.
// Usage: bench [--repetitions N] <mdlfab> <mdlfab-preview> <workload directory>...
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
  if (argc - first < 3) {
    fprintf(stderr, "usage: bench [--repetitions N] <mdlfab> <mdlfab-preview> <workload directory>...\n");
    return 2;
  }
  const std::string mdlfab = fs::absolute(argv[first]), preview = fs::absolute(argv[first + 1]);
  const std::vector<std::string> floor = {"-c", "cat frame*.lwo > floor.bin"};

  for (int w = first + 2; w < argc; w++) {
    const fs::path dir = argv[w];
    int frames = 0;
    uintmax_t bytes = 0;
    for (const auto& entry : fs::directory_iterator(dir))
      if (entry.path().extension() == ".lwo") {
        frames++;
        bytes += entry.file_size();
      }
    // Warm the page cache and both programs.
    Time("/bin/sh", dir, floor);
    Time(mdlfab, dir, {"workload.mfs"});
    std::vector<double> converted, copied;
    std::vector<long> peaks;
    for (int i = 0; i < repetitions; i++) {
      Sample a = Time(mdlfab, dir, {"workload.mfs"});
      converted.push_back(a.Seconds);
      peaks.push_back(a.PeakKiB);
      copied.push_back(Time("/bin/sh", dir, floor).Seconds);
    }
    fs::remove(dir / "floor.bin");
    double a = Median(converted), b = Median(copied);
    printf("%s: %d frames, %.1f MB of object files, %d runs each\n", dir.c_str(), frames, bytes / 1e6, repetitions);
    printf("  (a) mdlfab   median %.3f s\n", a);
    printf("  (b) cat      median %.3f s\n", b);
    printf("  ratio a/b    %.2f\n", a / b);
    if (fs::exists(dir / "first250.mfs")) {
      long peak250 = Time(mdlfab, dir, {"first250.mfs"}).PeakKiB;
      long peakAll = *std::max_element(peaks.begin(), peaks.end());
      printf("  peak memory  %ld KiB for 250 frames, %ld KiB for %d (%+ld KiB)\n", peak250, peakAll, frames,
             peakAll - peak250);
    }
    if (w == first + 2) {
      Sample drawn = Time(preview, dir, {"--every", "10", "--size", "128", "-o", "preview.png", "workload"});
      printf("  mdlfab-preview, every 10th frame at 128 pixels: %.3f s\n", drawn.Seconds);
    }
  }
  return 0;
}
