// Fuzzes the conversion script reader and the whole run behind it. The
// working directory holds objects that script lines can name: a.lwo (a
// textured base frame), b.lwo (a later frame of it) and c.lwo (another shape).
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include "convert/convert.h"
#include "fuzz_support.h"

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
