/*
 * Builds point caches as strings. Big and Little append a 32-bit value's four bytes, most or least
 * significant first, and floats pass through them as their bit patterns. Mdd writes the counts,
 * one time per frame, then every point's X, Y and Z. Pc2 writes its signature, its header, then
 * the points.
 */
#include "cache_writer.h"

#include <bit>

namespace cache {

static void Big(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(value >> shift);
}

static void Little(std::string& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>(value >> shift);
}

std::string Mdd(const Frames& frames, bool extraBlock, const std::vector<float>& times) {
  std::string out;
  Big(out, static_cast<uint32_t>(frames.size()));
  // The point count comes from the first frame alone, so every frame is written as if it had that
  // many points.
  Big(out, static_cast<uint32_t>(frames.empty() ? 0 : frames[0].size()));
  for (size_t i = 0; i < frames.size(); i++)
    Big(out, std::bit_cast<uint32_t>(i < times.size() ? times[i] : static_cast<float>(i) / 30));
  auto put = [&](const std::vector<lwob::Point>& frame) {
    for (const lwob::Point& p : frame)
      for (float v : {p.X, p.Y, p.Z}) Big(out, std::bit_cast<uint32_t>(v));
  };
  // The extra block goes before the frames, and the frame count above does not count it.
  if (extraBlock && !frames.empty()) put(frames[0]);
  for (const auto& frame : frames) put(frame);
  return out;
}

std::string Pc2(const Frames& frames, uint32_t version) {
  // A length of 12 keeps the string's terminating NUL as the twelfth signature byte.
  std::string out("POINTCACHE2", 12);
  Little(out, version);
  Little(out, static_cast<uint32_t>(frames.empty() ? 0 : frames[0].size()));
  // The start frame and the sample rate, both 1.0.
  Little(out, std::bit_cast<uint32_t>(1.0f));
  Little(out, std::bit_cast<uint32_t>(1.0f));
  Little(out, static_cast<uint32_t>(frames.size()));
  for (const auto& frame : frames)
    for (const lwob::Point& p : frame)
      for (float v : {p.X, p.Y, p.Z}) Little(out, std::bit_cast<uint32_t>(v));
  return out;
}

}  // namespace cache
