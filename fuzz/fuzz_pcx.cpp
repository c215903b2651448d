// Fuzzes the PCX decoder, which reads texture files from anywhere: a texture
// or a reason, never a crash, and every texel inside the texture.
#include <cstdint>
#include <cstdlib>

#include "preview.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string problem;
  const std::optional<Texture> texture = DecodePcx({reinterpret_cast<const char*>(data), size}, problem);
  if (texture && texture->Texels.size() != static_cast<size_t>(texture->Width) * texture->Height * 4) abort();
  if (!texture && problem.empty()) abort();
  return 0;
}
