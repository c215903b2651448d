// PNG output through the header-only stb writer, written whole or not at all.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

#include "core/platform.h"
#include "preview.h"

namespace {

struct Output {
  FILE* File;
  bool Written;
};

void WriteBytes(void* context, void* data, int size) {
  Output& output = *static_cast<Output*>(context);
  output.Written = output.Written && fwrite(data, 1, size, output.File) == static_cast<size_t>(size);
}

}  // namespace

bool WritePng(const std::string& path, const Image& image, std::string& error) {
  // A scratch file beside the output, so that an existing file is replaced
  // only by a complete image.
  std::string scratch;
  FILE* file = CreateScratchFile(path, scratch);
  if (!file) {
    error = path + ": cannot be written: " + LastError();
    return false;
  }
  Output output{file, true};
  bool encoded = stbi_write_png_to_func(WriteBytes, &output, image.Width, image.Height, 3, image.Pixels.data(),
                                        image.Width * 3) != 0;
  bool written = CloseWrittenFile(file, encoded && output.Written);
  std::string reason = encoded ? "" : "out of memory";
  written = written && MoveOnto(scratch, path);
  if (!written) {
    if (reason.empty()) reason = LastError();
    error = path + ": cannot be written: " + reason;
    RemoveFile(scratch);
  }
  return written;
}
