#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "core/core.h"
#include "mesh/mesh.h"

static void ThrowFatalStop() {
  throw FatalStop{};
}

void StartRun() {
  static bool silenced = freopen("/dev/null", "w", stdout) != nullptr;
  (void)silenced;
  FatalErrorHook = ThrowFatalStop;
  FreeFrameBuffers();
  State = RunState{};
  ResetHeaders();
}

static std::string scratch;

static void RemoveScratchDirectory() {
  std::error_code ignored;
  std::filesystem::remove_all(scratch, ignored);
}

std::string MakeScratchDirectory() {
  char pattern[] = "/tmp/mdlfab-fuzz-XXXXXX";
  if (!mkdtemp(pattern)) abort();
  scratch = pattern;
  atexit(RemoveScratchDirectory);
  return scratch;
}

void WriteBytes(const std::string& path, const uint8_t* data, size_t size) {
  FILE* file = fopen(path.c_str(), "wb");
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
