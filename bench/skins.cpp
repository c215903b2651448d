// Measures the skins made of artists' images: for each image, the time of
// reading it, making it a skin (sides that are powers of two, 256 colours)
// and writing the PCX file, the median of 5 runs, which is to be at most
// 1 s; and the skin's PSNR over red, green and blue against the image at the
// skin's size, beside two peers given the same image as PNG: ImageMagick
// (convert +dither -colors 256) and pngquant (--nofs 256). Ours is to be at
// least ImageMagick's and within 1 dB of pngquant's; an image of at most
// 256 colours is to come out exact.
// Usage: bench_skins <image>...
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "core/platform.h"
#include "image/image.h"
#include "tool_run.h"

namespace {

// 10 log10(255² / MSE) over red, green and blue; infinity when equal.
double Psnr(const Texture& a, const Texture& b) {
  if (a.Width != b.Width || a.Height != b.Height) return NAN;
  double squares = 0;
  for (size_t i = 0; i < a.Texels.size(); i++) {
    if (i % 4 == 3) continue;
    const double d = static_cast<double>(a.Texels[i]) - b.Texels[i];
    squares += d * d;
  }
  const double mse = squares / (3.0 * a.Width * a.Height);
  return mse == 0 ? INFINITY : 10 * std::log10(255.0 * 255.0 / mse);
}

// A paletted image's texels, each opaque.
Texture Texels(const PalettedImage& image) {
  Texture out{image.Width, image.Height, std::vector<uint8_t>(image.Indices.size() * 4)};
  for (size_t i = 0; i < image.Indices.size(); i++) {
    std::copy_n(&image.Palette[image.Indices[i] * 3], 3, &out.Texels[i * 4]);
    out.Texels[i * 4 + 3] = 255;
  }
  return out;
}

Texture Opaque(Texture image) {
  for (size_t i = 3; i < image.Texels.size(); i += 4) image.Texels[i] = 255;
  return image;
}

// The whole job on one image: read, decode, resample, quantize, encode,
// write.
PalettedImage MakeSkin(const std::string& path, const std::string& out) {
  std::string problem;
  const std::optional<std::string> bytes = ReadWholeFile(path);
  const std::optional<Texture> image = bytes ? DecodeImageFile(path, *bytes, problem) : std::nullopt;
  if (!image) {
    fprintf(stderr, "bench_skins: %s cannot be read: %s\n", path.c_str(), problem.c_str());
    exit(1);
  }
  PalettedImage skin = Quantize(ResampleForSkin(*image), false);
  WriteFile(out, EncodePcx(skin));
  return skin;
}

// A peer's PSNR, or a note of why there is none.
std::string PeerPsnr(const std::string& program, const std::vector<std::string>& args, const fs::path& dir,
                     const std::string& output, const Texture& source) {
  const std::string found = FindProgram(program);
  if (found.empty()) return "not installed (scripts/deps.sh bench)";
  if (RunProgram(found, dir, args).Status != 0) return "failed";
  std::string problem;
  const std::optional<std::string> bytes = ReadWholeFile((dir / output).string());
  const std::optional<Texture> image = bytes ? DecodeImage(*bytes, problem) : std::nullopt;
  if (!image) return "gave no image";
  char text[64];
  snprintf(text, sizeof text, "%.2f dB", Psnr(Opaque(*image), source));
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: bench_skins <image>...\n");
    return 2;
  }
  TempDir dir;
  for (int i = 1; i < argc; i++) {
    const std::string path = argv[i];
    std::vector<double> seconds;
    PalettedImage skin;
    for (int run = 0; run < 5; run++) {
      const auto start = std::chrono::steady_clock::now();
      skin = MakeSkin(path, (dir / "skin.pcx").string());
      seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(seconds.begin(), seconds.end());
    std::string problem;
    const Texture source = Opaque(ResampleForSkin(*DecodeImageFile(path, *ReadWholeFile(path), problem)));
    stbi_write_png((dir / "source.png").c_str(), source.Width, source.Height, 4, source.Texels.data(),
                   source.Width * 4);
    printf("%s: a %dx%d skin in %.3f s (at most 1 s)\n", path.c_str(), skin.Width, skin.Height, seconds[2]);
    const double ours = Psnr(Texels(skin), source);
    printf("  PSNR ours        %.2f dB%s\n", ours, std::isinf(ours) ? " (exact)" : "");
    printf("  PSNR ImageMagick %s\n",
           PeerPsnr("convert", {"source.png", "+dither", "-colors", "256", "magick.png"}, dir.Path(), "magick.png",
                    source)
               .c_str());
    printf("  PSNR pngquant    %s\n",
           PeerPsnr("pngquant", {"--nofs", "--force", "--output", "pngquant.png", "256", "source.png"}, dir.Path(),
                    "pngquant.png", source)
               .c_str());
  }
  return 0;
}
