// Fuzzes the texture decoders, which read files from anywhere: our PCX
// decoder and the reader of the other image formats each give a texture or
// a reason, never a crash, and every texel inside the texture.
#include <cstdint>
#include <cstdlib>

#include "preview.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (auto decode : {DecodePcx, DecodeImage}) {
    std::string problem;
    const std::optional<Texture> texture = decode(bytes, problem);
    if (texture && texture->Texels.size() != static_cast<size_t>(texture->Width) * texture->Height * 4) abort();
    if (!texture && problem.empty()) abort();
  }
  return 0;
}
