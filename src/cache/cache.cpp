// Opening a point cache, telling its format by its content, and reading its
// frames.
#include "cache/cache.h"

#include <algorithm>
#include <bit>

#include "core/core.h"
#include "core/platform.h"

PointCache::PointCache(const std::string& path) : path_(path) {
  // Scripts written on Windows name files with backslashes.
  file_ = OpenWindowsPath(path.c_str());
  if (!file_) FatalError("Can't open cache " + path + "!\n");
  // No destructor runs for a cache that does not open.
  auto fail = [&](const std::string& message) {
    fclose(file_);
    FatalError(message);
  };
  uint8_t header[CacheHeaderSize];
  const int64_t length = GetFileLength(file_);
  const size_t size = length < 0 ? 0 : std::min<size_t>(sizeof header, length);
  if (length < 0 || fread(header, 1, size, file_) != size) fail("Error reading cache " + path + "!\n");
  position_ = size;
  const std::optional<CacheLayout> layout = IsPc2(header, size) ? Pc2Layout(header, size, length)
                                                                : MddLayout(header, size, length);
  if (!layout) fail("Cache " + path + " is damaged or no point cache!\n");
  layout_ = *layout;
}

PointCache::~PointCache() {
  if (file_) fclose(file_);
}

void PointCache::ReadFrame(uint64_t frame, PointSink& sink) {
  const uint64_t points = layout_.Points;
  bytes_.resize(12 * points);
  const uint64_t offset = layout_.FirstFrame + frame * bytes_.size();
  // Frames read in turn follow one another in the file.
  if ((offset != position_ && !SeekFile(file_, static_cast<int64_t>(offset))) ||
      fread(bytes_.data(), 1, bytes_.size(), file_) != bytes_.size()) {
    position_ = ~uint64_t{0};
    FatalError("Error reading cache " + path_ + "!\n");
  }
  position_ = offset + bytes_.size();
  const bool big = layout_.BigEndian;
  auto number = [big](const uint8_t* at) { return std::bit_cast<float>(big ? SwapLong(at) : GetLittleLong(at)); };
  sink.Expect(points);
  float axes[3][PointBlockSize];
  for (uint64_t start = 0; start < points; start += PointBlockSize) {
    const uint32_t count = static_cast<uint32_t>(std::min<uint64_t>(PointBlockSize, points - start));
    const uint8_t* at = bytes_.data() + 12 * start;
    for (uint32_t i = 0; i < count; i++, at += 12)
      for (int k = 0; k < 3; k++) axes[k][i] = number(at + 4 * k);
    sink.TakePoints(start, axes[0], axes[1], axes[2], count);
  }
}
