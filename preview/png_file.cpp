// PNG output through the header-only stb writer, written whole or not at all.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

#include "core/platform.h"
#include "preview.h"

// A failed write sets the file's error flag, which is looked at once the
// image is encoded.
static void PutBytes(void* file, void* data, int size) {
  fwrite(data, 1, size, static_cast<FILE*>(file));
}

void WritePng(const std::string& path, const Image& image) {
  auto write = [&](FILE* file) {
    return stbi_write_png_to_func(PutBytes, file, image.Width, image.Height, 3, image.Pixels.data(), image.Width * 3) !=
               0 &&
           !ferror(file);
  };
  WriteWholeFile(path, write);
}
