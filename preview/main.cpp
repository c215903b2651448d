// mdlfab-preview: the command line.
#include <getopt.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/core.h"
#include "core/platform.h"
#include "preview.h"

static const char Usage[] =
    "Usage: mdlfab-preview [options] <prefix>\n"
    "Draws the frames of a converted model, <prefix>_d.3d and <prefix>_a.3d, on a\n"
    "PNG contact sheet. Sequence names come from the mesh's class file, <prefix>.uc\n"
    "or else <mesh>.uc in the current directory, when there is one.\n"
    "\n"
    "  -o, --output FILE    where to write the sheet (default: <prefix>_preview.png)\n"
    "  -s, --size PIXELS    width and height of each tile, 16 to 1024 (default: 128)\n"
    "  -c, --columns N      tiles per row (default: about the square root of the tiles)\n"
    "  -e, --every N        draw every N-th frame (default: enough to keep to 64 tiles);\n"
    "                       the first frame of each sequence is always drawn\n"
    "  -v, --view VIEW      front, side, top or three-quarter (default: three-quarter)\n"
    "  -w, --wireframe      outline every triangle drawn\n"
    "  -h, --help           show this help and exit\n";

constexpr long long MaxSheetPixels = 100'000'000;

static int ReadCount(const char* text, const char* option, int low, int high) {
  char* end = nullptr;
  errno = 0;
  long value = strtol(text, &end, 10);
  if (end == text || *end != '\0' || errno != 0 || value < low || value > high)
    FatalError(std::string(option) + " takes a number from " + std::to_string(low) + " to " + std::to_string(high) + ", not '" +
         text + "'");
  return static_cast<int>(value);
}

static View ReadView(const char* text) {
  const std::pair<const char*, View> views[] = {
      {"front", View::Front}, {"side", View::Side}, {"top", View::Top}, {"three-quarter", View::ThreeQuarter}};
  for (const auto& [name, view] : views)
    if (strcmp(text, name) == 0) return view;
  FatalError(std::string("--view takes front, side, top or three-quarter, not '") + text + "'");
}

// The run; returns its status.
static int Run(int argc, char** argv) {
  static const option longOptions[] = {
      {"output", required_argument, nullptr, 'o'}, {"size", required_argument, nullptr, 's'},
      {"columns", required_argument, nullptr, 'c'}, {"every", required_argument, nullptr, 'e'},
      {"view", required_argument, nullptr, 'v'},    {"wireframe", no_argument, nullptr, 'w'},
      {"help", no_argument, nullptr, 'h'},          {nullptr, 0, nullptr, 0},
  };
  SheetOptions options;
  std::string output;
  opterr = 0;
  for (int c; (c = getopt_long(argc, argv, ":o:s:c:e:v:wh", longOptions, nullptr)) != -1;) {
    switch (c) {
      case 'o': output = optarg; break;
      case 's': options.TileSize = ReadCount(optarg, "--size", 16, 1024); break;
      case 'c': options.Columns = ReadCount(optarg, "--columns", 1, 1000); break;
      case 'e': options.Every = ReadCount(optarg, "--every", 1, 65535); break;
      case 'v': options.Angle = ReadView(optarg); break;
      case 'w': options.Wireframe = true; break;
      case 'h': fputs(Usage, stdout); return 0;
      case ':': FatalError(std::string("option ") + argv[optind - 1] + " needs a value (see --help)");
      default: FatalError(std::string("unknown option ") + argv[optind - 1] + " (see --help)");
    }
  }
  if (argc - optind != 1) FatalError("give one model prefix (see --help)");
  const std::string prefix = argv[optind];
  if (output.empty()) output = prefix + "_preview.png";

  const Model model = ReadModel(prefix);
  const std::vector<ClassSequence> sequences = MarkedSequences(ReadClassFile(ReadClassText(prefix), ModelName(prefix)), model.FrameCount);
  std::vector<int> frames = ChooseFrames(model.FrameCount, sequences, options.Every);
  SheetLayout layout = LayOutSheet(static_cast<int>(frames.size()), options);
  if (static_cast<long long>(layout.Width) * layout.Height > MaxSheetPixels)
    FatalError("a sheet of " + std::to_string(frames.size()) + " tiles would be " + std::to_string(layout.Width) + "x" +
               std::to_string(layout.Height) + " pixels; draw fewer frames (--every) or smaller tiles (--size)");
  Image sheet = DrawSheet(model, sequences, frames, options);
  WritePng(output, sheet);
  printf("%s: %d frames, %d vertices, %zu triangles; %zu tiles in %dx%d pixels: %s\n", prefix.c_str(), model.FrameCount,
         model.VertexCount, model.Triangles.size(), frames.size(), sheet.Width, sheet.Height, output.c_str());
  return 0;
}

int main(int argc, char** argv) {
  StartProcess(argc, argv);
  return RunTool("mdlfab-preview", Run, argc, argv);
}
