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
    "PNG contact sheet, or with --html writes a page that shows the model moving in\n"
    "a browser. Sequence names and textures come from the mesh's class file,\n"
    "<prefix>.uc or else <mesh>.uc in the current directory, when there is one;\n"
    "each texture from <name>.pcx, .png, .tga, .bmp or .jpg beside the model files.\n"
    "\n"
    "  -o, --output FILE    where to write (default: <prefix>_preview.png, or with\n"
    "                       --html <prefix>_view.html)\n"
    "      --html           write the page instead of the sheet\n"
    "  -v, --view VIEW      front, side, top or three-quarter (default: three-quarter);\n"
    "                       the page's first view\n"
    "  -w, --wireframe      outline every triangle drawn; the page starts so\n"
    "  -s, --size PIXELS    the sheet: width and height of each tile, 16 to 1024\n"
    "                       (default: 128)\n"
    "  -c, --columns N      the sheet: tiles per row (default: about the square root\n"
    "                       of the tiles)\n"
    "  -e, --every N        the sheet: draw every N-th frame (default: enough to keep\n"
    "                       to 64 tiles); the first frame of each sequence is always\n"
    "                       drawn\n"
    "      --flat           the sheet: flat colours for every texture number, as\n"
    "                       without textures\n"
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
  enum { HtmlOption = 256, FlatOption };
  static const option longOptions[] = {
      {"output", required_argument, nullptr, 'o'}, {"size", required_argument, nullptr, 's'},
      {"columns", required_argument, nullptr, 'c'}, {"every", required_argument, nullptr, 'e'},
      {"view", required_argument, nullptr, 'v'},    {"wireframe", no_argument, nullptr, 'w'},
      {"html", no_argument, nullptr, HtmlOption},   {"flat", no_argument, nullptr, FlatOption},
      {"help", no_argument, nullptr, 'h'},          {nullptr, 0, nullptr, 0},
  };
  SheetOptions options;
  bool html = false, flat = false;
  std::string output;
  const char* sheetOnly = nullptr;  // the last option given that only the sheet takes
  opterr = 0;
  for (int c; (c = getopt_long(argc, argv, ":o:s:c:e:v:wh", longOptions, nullptr)) != -1;) {
    switch (c) {
      case 'o': output = optarg; break;
      case 's':
        options.TileSize = ReadCount(optarg, sheetOnly = "--size", 16, 1024);
        break;
      case 'c':
        options.Columns = ReadCount(optarg, sheetOnly = "--columns", 1, 1000);
        break;
      case 'e':
        options.Every = ReadCount(optarg, sheetOnly = "--every", 1, 65535);
        break;
      case 'v': options.Angle = ReadView(optarg); break;
      case 'w': options.Wireframe = true; break;
      case HtmlOption: html = true; break;
      case FlatOption:
        flat = true;
        sheetOnly = "--flat";
        break;
      case 'h': fputs(Usage, stdout); return 0;
      case ':': FatalError(std::string("option ") + argv[optind - 1] + " needs a value (see --help)");
      default: FatalError(std::string("unknown option ") + argv[optind - 1] + " (see --help)");
    }
  }
  if (argc - optind != 1) FatalError("give one model prefix (see --help)");
  if (html && sheetOnly) FatalError(std::string("option ") + sheetOnly + " is for the sheet, not --html (see --help)");
  const std::string prefix = argv[optind];
  if (output.empty()) output = prefix + (html ? "_view.html" : "_preview.png");

  const Model model = ReadModel(prefix);
  const ClassFile classFile = ReadClassFile(ReadClassText(prefix), ModelName(prefix));
  const std::vector<ClassSequence> sequences = MarkedSequences(classFile, model.FrameCount);
  const LoadedTextures textures = flat ? LoadedTextures{} : LoadTextures(prefix, classFile, model);
  for (const std::string& problem : textures.Problems) printf("%s\n", problem.c_str());
  const std::string counts = prefix + ": " + std::to_string(model.FrameCount) + " frames, " +
                             std::to_string(model.VertexCount) + " vertices, " +
                             std::to_string(model.Triangles.size()) + " triangles; ";

  if (html) {
    const PageFrames frames = ChoosePageFrames(model.FrameCount, model.VertexCount, sequences, MaxPageVertexBytes);
    if (frames.Step > 1) printf("%s\n", PageFramesNote(frames, model.FrameCount).c_str());
    WritePage(output, ModelName(prefix), model, sequences, frames, textures.Textures, {options.Angle, options.Wireframe});
    printf("%sa page of %zu frames and %zu textures: %s\n", counts.c_str(), frames.Frames.size(),
           textures.Textures.size(), output.c_str());
    return 0;
  }
  std::vector<int> frames = ChooseFrames(model.FrameCount, sequences, options.Every);
  SheetLayout layout = LayOutSheet(static_cast<int>(frames.size()), options);
  if (static_cast<long long>(layout.Width) * layout.Height > MaxSheetPixels)
    FatalError("a sheet of " + std::to_string(frames.size()) + " tiles would be " + std::to_string(layout.Width) + "x" +
               std::to_string(layout.Height) + " pixels; draw fewer frames (--every) or smaller tiles (--size)");
  Image sheet = DrawSheet(model, sequences, frames, textures.Textures, options);
  WritePng(output, sheet);
  printf("%s%zu tiles in %dx%d pixels: %s\n", counts.c_str(), frames.size(), sheet.Width, sheet.Height,
         output.c_str());
  return 0;
}

int main(int argc, char** argv) {
  StartProcess(argc, argv);
  return RunTool("mdlfab-preview", Run, argc, argv);
}
