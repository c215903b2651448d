// Fuzzes the conversion script reader and the whole run behind it. The
// working directory holds objects that script lines can name: a.lwo (a
// textured base frame), b.lwo (a later frame of it), c.lwo (another shape),
// m.lwo (one with morph maps), caches of a.lwo's points, c.mdd and c.pc2,
// and the image that a.lwo names, Art/Skin.pcx, of sides that #SKINS makes
// powers of two.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include "convert/convert.h"
#include "cache_writer.h"
#include "fuzz_support.h"
#include "pcx_writer.h"

// Script lines name objects relative to the working directory, so the
// target works in a scratch directory; libFuzzer must be given absolute paths.
static void EnterScratchDirectory() {
  if (chdir(MakeScratchDirectory().c_str()) != 0) abort();
}

static void LayOutObjects() {
  auto write = [](const char* name, const lwob::Bytes& bytes) { WriteBytes(name, bytes.data(), bytes.size()); };
  write("a.lwo", SampleObject());
  write("b.lwo", SampleObject(2.0f));
  write("c.lwo", lwob::Writer().Points({{0, 0, 0}}).Triangles({}).Build());
  write("m.lwo", MorphObject());
  const std::string mdd = cache::Mdd(SampleFrames()), pc2 = cache::Pc2(SampleFrames());
  WriteBytes("c.mdd", reinterpret_cast<const uint8_t*>(mdd.data()), mdd.size());
  WriteBytes("c.pc2", reinterpret_cast<const uint8_t*>(pc2.data()), pc2.size());
  if (mkdir("Art", 0755) != 0) abort();
  const std::string skin = pcx::Image(5, 3, {1, 2, 3, 1, 2, 3, 3, 3, 3, 2, 1, 1, 2, 2, 1}, {{0, 0, 0}, {200, 10, 10}, {10, 200, 10}, {10, 10, 200}});
  WriteBytes("Art/Skin.pcx", reinterpret_cast<const uint8_t*>(skin.data()), skin.size());
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = (SilenceOutput(), EnterScratchDirectory(), LayOutObjects(), true);
  (void)ready;
  WriteBytes("s.mfs", data, size);
  const Settings settings = {&HighPrecisionVertices};
  Report report;
  try {
    ConvertScript("s.mfs", settings, report);
  } catch (const RunError&) {
  }
  return 0;
}
