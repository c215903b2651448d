// PNG output through libpng, written whole or not at all.
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "preview.h"

bool WritePng(const std::string& path, const Image& image, std::string& error) {
  // A scratch file beside the output, so that an existing file is replaced
  // only by a complete image.
  std::string scratch = path + ".XXXXXX";
  int fd = mkstemp(scratch.data());
  FILE* file = fd < 0 ? nullptr : fdopen(fd, "wb");
  if (!file) {
    error = path + ": cannot be written: " + strerror(errno);
    if (fd >= 0) {
      close(fd);
      unlink(scratch.c_str());
    }
    return false;
  }
  mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);

  png_image png;
  memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.Width);
  png.height = static_cast<png_uint_32>(image.Height);
  png.format = PNG_FORMAT_RGB;
  bool written = png_image_write_to_stdio(&png, file, 0, image.Pixels.data(), 0, nullptr) != 0;
  std::string reason = written ? "" : png.message;
  png_image_free(&png);
  written = fflush(file) == 0 && written;
  written = fclose(file) == 0 && written;
  written = written && rename(scratch.c_str(), path.c_str()) == 0;
  if (!written) {
    if (reason.empty()) reason = strerror(errno);
    error = path + ": cannot be written: " + reason;
    unlink(scratch.c_str());
  }
  return written;
}
