// Point caches: every frame's points of one mesh, as LightWave's MDD
// exporter and 3ds Max's PC2 exporter write them, and many tools besides.
// A cache is told apart by its content and read a frame at a time, so that
// one of gigabytes takes no more memory than a frame.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "lwo/lwo.h"

// Where a format's frames lie in its file.
struct CacheLayout {
  const char* Format;  // "MDD" or "PC2"
  bool BigEndian;
  uint64_t Frames, Points;
  uint64_t FirstFrame;  // the offset of the first frame's points
  bool ExtraBlock;      // an older MDD exporter's first frame, written twice
};

// The layouts of the two formats, from the start of a file (its first
// CacheHeaderSize bytes, or fewer when it is shorter) and its length; none
// when the file is damaged or of the other format.
constexpr size_t CacheHeaderSize = 32;
bool IsPc2(const uint8_t* header, size_t size);
std::optional<CacheLayout> Pc2Layout(const uint8_t* header, size_t size, uint64_t length);
std::optional<CacheLayout> MddLayout(const uint8_t* header, size_t size, uint64_t length);

// An open point cache. Opening one that is not there, no regular file,
// cannot be read, or is damaged, stops the run. A frame is held at a time.
class PointCache {
 public:
  explicit PointCache(const std::string& path);
  ~PointCache();
  PointCache(const PointCache&) = delete;
  PointCache& operator=(const PointCache&) = delete;

  const CacheLayout& Layout() const { return layout_; }
  // Hands a frame's points to the sink, a block at a time, as the file
  // gives them.
  void ReadFrame(uint64_t frame, PointSink& sink);

 private:
  std::string path_;
  FILE* file_ = nullptr;
  CacheLayout layout_;
  std::vector<uint8_t> bytes_;  // the frame being handed on
  uint64_t position_ = 0;       // in the file, so that reading on needs no seek
};
