// Fuzzes the image reader, which reads files from anywhere: our PCX
// decoder and the reader of the other image formats each give a texture or
// a reason, never a crash, and every texel inside the texture. A small
// texture is made a skin, which must read back at its size. Each input is
// decoded twice, every allocation filled with another byte each time, and
// both must give the same: a texel read from memory that was never written
// would differ, which the sanitizers do not see.
#include <sanitizer/allocator_interface.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "image/image.h"

static uint8_t Fill = 0;

static void FillAllocation(const volatile void* block, size_t size) {
  memset(const_cast<void*>(block), Fill, size);
}

static void Unchanged(const volatile void*) {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool hooked = __sanitizer_install_malloc_and_free_hooks(FillAllocation, Unchanged) != 0;
  if (!hooked) abort();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (auto decode : {DecodePcx, DecodeImage}) {
    std::optional<Texture> first;
    std::string firstProblem;
    for (uint8_t fill : {0x00, 0xA5}) {
      Fill = fill;
      std::string problem;
      std::optional<Texture> texture = decode(bytes, problem);
      if (texture && texture->Texels.size() != static_cast<size_t>(texture->Width) * texture->Height * 4) abort();
      if (!texture && problem.empty()) abort();
      if (texture && fill == 0x00 && texture->Width <= 64 && texture->Height <= 64) {
        const Texture skin = ResampleForSkin(*texture);
        std::string skinProblem;
        const std::optional<Texture> back = DecodePcx(EncodePcx(Quantize(skin, size % 2 == 1)), skinProblem);
        if (!back || back->Width != skin.Width || back->Height != skin.Height) abort();
      }
      if (fill == 0x00) {
        first = std::move(texture);
        firstProblem = problem;
      } else if (problem != firstProblem || texture.has_value() != first.has_value() ||
                 (texture && texture->Texels != first->Texels)) {
        abort();
      }
    }
  }
  return 0;
}
