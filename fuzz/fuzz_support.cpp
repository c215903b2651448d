/*
 * Provides the helpers that the fuzz targets and the seed writer share: a scratch directory
 * removed at exit, a file writer that aborts on any failure, fixed sample objects and point
 * frames, and the packing and splitting of the preview input. PreviewInput and SplitPreviewInput
 * use one layout, so a buffer that PreviewInput builds splits back into the same data, aniv and
 * class text. MakeScratchDirectory sets the path that its exit handler later removes.
 */
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>

void SilenceOutput() {
  // The static runs the redirect on the first call only; later calls do nothing.
  static bool silenced = freopen("/dev/null", "w", stdout) != nullptr;
  (void)silenced;
}

// Set by MakeScratchDirectory and read by the exit handler that it registers.
static std::string scratch;

static void RemoveScratchDirectory() {
  std::error_code ignored;
  // The error-code form makes a failed removal at exit report into ignored instead of throwing.
  std::filesystem::remove_all(scratch, ignored);
}

std::string MakeScratchDirectory() {
  char pattern[] = "/tmp/mdlfab-fuzz-XXXXXX";
  // mkdtemp rewrites the XXXXXX in place, so pattern holds the new directory's path afterwards.
  if (!mkdtemp(pattern)) abort();
  scratch = pattern;
  atexit(RemoveScratchDirectory);
  return scratch;
}

void WriteBytes(const std::string& path, const uint8_t* data, size_t size) {
  FILE* file = fopen(path.c_str(), "wb");
  // A short write or a failed close aborts as well, so no target runs on a half-written file.
  if (!file || fwrite(data, 1, size, file) != size || fclose(file) != 0) abort();
}

lwob::Bytes SampleObject(float scale) {
  return lwob::Writer()
      .Surfaces({"Skin_DD_NS", "Glass_LU"})
      .Points({{-scale, -scale, 0}, {scale, -scale, 0}, {scale, scale, 0}, {-scale, scale, 0}})
      .Triangles({{0, 1, 2, 1}, {0, 2, 3, 2}})
      .UVCV({{0, {0.0f, 0.5f, 1.0f}, {0.0f, 0.5f, 1.0f}}, {1, {0.25f, 1.5f, -0.25f}, {1.0f, 0.0f, 0.5f}}})
      .UVIM({"C:\\Art\\Skin.pcx", "NULL"})
      .Build();
}

lwob::Bytes MorphObject() {
  return lwob::Lwo2Writer()
      .Tags({"Body"})
      .Layer(0)
      .Points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}})
      .Polygons({{0, 1, 2}, {0, 3, 1}})
      .PolygonTags({{0, 0}, {1, 0}})
      .MorphMap("Blink", {{1, {0.5f, 0.25f, 0}}, {3, {0, 0, -0.5f}}})
      .MorphMap("Wave", {{0, {0.125f, 0, 0}}})
      .Layer(1)
      .Points({{2, 0, 0}, {3, 0, 0}, {2, 1, 0}})
      .Polygons({{0, 1, 2}})
      .PolygonTags({{0, 0}})
      .MorphMap("Lift", {{2, {2, 1.5f, 0.75f}}}, "SPOT")
      .MorphMap("Wave", {{1, {0, 0.25f, 0}}, {1, {0, 0.25f, 0}}})
      .Build();
}

std::vector<std::vector<lwob::Point>> SampleFrames() {
  std::vector<std::vector<lwob::Point>> frames;
  // Scales 1, 1.5 and -2; a scale of -2 mirrors the square, and the fourth point sits at z 0.5 in
  // every frame.
  for (float s : {1.0f, 1.5f, -2.0f}) frames.push_back({{-s, -s, 0}, {s, -s, 0}, {s, s, 0}, {-s, s, 0.5f}});
  return frames;
}

std::string PreviewInput(const std::string& data, const std::string& aniv, const std::string& classText) {
  std::string lengths;
  for (size_t length : {data.size(), aniv.size()}) {
    // Low byte first: a length of 300 becomes 0x2C, then 0x01.
    lengths += static_cast<char>(length & 0xFF);
    lengths += static_cast<char>(length >> 8 & 0xFF);
  }
  return lengths + data + aniv + classText;
}

void SplitPreviewInput(const uint8_t* input, size_t size, ModelBytes& files, std::string& classText) {
  std::string_view rest(reinterpret_cast<const char*>(input), size);
  auto take = [&rest](size_t length) {
    std::string part(rest.substr(0, length));
    rest.remove_prefix(part.size());
    return part;
  };
  // Bytes 0x2C 0x01 give 300; with fewer than two bytes the length is 0, and with fewer than four
  // the aniv length is 0.
  size_t dataLength = size >= 2 ? input[0] | input[1] << 8 : 0;
  size_t anivLength = size >= 4 ? input[2] | input[3] << 8 : 0;
  // A header shorter than four bytes is still dropped whole.
  rest.remove_prefix(std::min<size_t>(size, 4));
  // take cuts each length to what is left, so an overlong data length takes everything and leaves
  // the aniv and class text empty.
  std::string data = take(dataLength);
  std::string aniv = take(anivLength);
  files.Data = {"m_d.3d", data.size(), data};
  files.Aniv = {"m_a.3d", aniv.size(), aniv};
  classText = std::string(rest);
}
