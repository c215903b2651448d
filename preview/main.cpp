// mdlfab-preview: the command line.
#include <getopt.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/core.h"
#include "core/platform.h"
#include "preview.h"

// Printed to standard output for -h or --help, after which Run returns 0 without reading any
// model.
static const char Usage[] =
    "Usage: mdlfab-preview [options] <prefix>\n"
    "Draws the frames of a converted model, <prefix>_d.3d and <prefix>_a.3d, on a\n"
    "PNG contact sheet, or with --html writes a page that shows the model moving in\n"
    "a browser. Sequence names and textures come from the mesh's class file,\n"
    "<prefix>.uc or else <mesh>.uc in the current directory, when there is one;\n"
    "each texture from <name>.pcx, .png, .tga, .bmp or .jpg beside the model files.\n"
    "The model may also be named by either model file, or by its class file, whose\n"
    "import line names the model files beside it.\n"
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

// Caps the sheet's width times height; WriteSheet stops the run before drawing any layout that
// exceeds it.
constexpr long long MaxSheetPixels = 100'000'000;

// What the command line asks for.
struct PreviewOptions {
  // The argument as given on the command line, which Run replaces with the prefix that FindModel
  // works out from it.
  std::string Prefix;
  std::string Output;  // empty: the default beside the model
  // Html picks the page over the sheet; Flat skips loading textures altogether.
  bool Html = false, Flat = false;
  // Angle and Wireframe are also passed to the page as its first view and its wireframe state; the
  // rest serve only the sheet.
  SheetOptions Sheet;
};

// Stops the run unless the whole text is a decimal number from low to high: "64px" and "12" both
// fail for --size, while "64" gives 64. errno is cleared first, so an out-of-range strtol result
// is caught through ERANGE.
static int ReadCount(const char* text, const char* option, int low, int high) {
  char* end = nullptr;
  errno = 0;
  long value = strtol(text, &end, 10);
  if (end == text || *end != '\0' || errno != 0 || value < low || value > high)
    FatalError(std::string(option) + " takes a number from " + std::to_string(low) + " to " + std::to_string(high) +
               ", not '" + text + "'");
  return static_cast<int>(value);
}

// Stops the run, listing the accepted names, when ViewNamed knows no view by that text.
static View ReadView(const char* text) {
  if (std::optional<View> view = ViewNamed(text)) return *view;
  FatalError(std::string("--view takes front, side, top or three-quarter, not '") + text + "'");
}

// Reads the options; none when help was asked for, and shown.
static std::optional<PreviewOptions> ReadPreviewOptions(int argc, char** argv) {
  // Codes for the options that exist only in long form start at 256, above any single character
  // that getopt_long returns for a short option.
  enum { HtmlOption = 256, FlatOption };
  // Each long option returns the same code as its short letter, so one switch handles both
  // spellings; the all-null entry ends the table.
  static const option longOptions[] = {
      {"output", required_argument, nullptr, 'o'}, {"size", required_argument, nullptr, 's'},
      {"columns", required_argument, nullptr, 'c'}, {"every", required_argument, nullptr, 'e'},
      {"view", required_argument, nullptr, 'v'},    {"wireframe", no_argument, nullptr, 'w'},
      {"html", no_argument, nullptr, HtmlOption},   {"flat", no_argument, nullptr, FlatOption},
      {"help", no_argument, nullptr, 'h'},          {nullptr, 0, nullptr, 0},
  };
  PreviewOptions options;
  SheetOptions& sheet = options.Sheet;
  const char* sheetOnly = nullptr;  // the last option given that only the sheet takes
  // Keeps getopt_long silent, so each error is reported once, through FatalError below.
  opterr = 0;
  // The leading ':' makes a missing value return ':' rather than '?', which lets the switch tell
  // it apart from an unknown option.
  for (int c; (c = getopt_long(argc, argv, ":o:s:c:e:v:wh", longOptions, nullptr)) != -1;) {
    switch (c) {
      case 'o': options.Output = optarg; break;
      // The assignment inside the call records the option's name before its value is read, so the
      // later --html check can name it.
      case 's': sheet.TileSize = ReadCount(optarg, sheetOnly = "--size", 16, 1024); break;
      case 'c': sheet.Columns = ReadCount(optarg, sheetOnly = "--columns", 1, 1000); break;
      case 'e': sheet.Every = ReadCount(optarg, sheetOnly = "--every", 1, 65535); break;
      case 'v': sheet.Angle = ReadView(optarg); break;
      case 'w': sheet.Wireframe = true; break;
      case HtmlOption: options.Html = true; break;
      case FlatOption:
        options.Flat = true;
        sheetOnly = "--flat";
        break;
      // Help ends option reading at once, even when other options follow it.
      case 'h': fputs(Usage, stdout); return std::nullopt;
      case ':': FatalError(std::string("option ") + argv[optind - 1] + " needs a value (see --help)");
      default: FatalError(std::string("unknown option ") + argv[optind - 1] + " (see --help)");
    }
  }
  // Exactly one argument must remain after the options; none, or two or more, stop the run.
  if (argc - optind != 1) FatalError("give one model prefix (see --help)");
  // Checked after the loop, so --flat --html and --html --flat both fail, naming the last
  // sheet-only option given.
  if (options.Html && sheetOnly)
    FatalError(std::string("option ") + sheetOnly + " is for the sheet, not --html (see --help)");
  options.Prefix = argv[optind];
  return options;
}

// The model's counts, as both outputs report them.
static std::string Counts(const std::string& prefix, const Model& model) {
  // Ends in "; " so that each caller can append its own outcome after the counts.
  return prefix + ": " + std::to_string(model.FrameCount) + " frames, " + std::to_string(model.VertexCount) +
         " vertices, " + std::to_string(model.Triangles.size()) + " triangles; ";
}

static void WritePreviewPage(const PreviewOptions& options, const Model& model,
                             const std::vector<ClassSequence>& sequences, const TextureSet& textures) {
  const std::string output = options.Output.empty() ? options.Prefix + "_view.html" : options.Output;
  // When the vertices of every frame would take more than MaxPageVertexBytes, ChoosePageFrames
  // keeps every Step-th frame plus each sequence's first frame, and the note printed here says so.
  const PageFrames frames = ChoosePageFrames(model.FrameCount, model.VertexCount, sequences, MaxPageVertexBytes);
  if (frames.Step > 1) printf("%s\n", PageFramesNote(frames, model.FrameCount).c_str());
  // Angle and Wireframe come from the sheet options, since --view and --wireframe serve both
  // outputs.
  WritePage(output, ModelName(options.Prefix), model, sequences, frames, textures,
            {options.Sheet.Angle, options.Sheet.Wireframe});
  printf("%sa page of %zu frames and %zu textures: %s\n", Counts(options.Prefix, model).c_str(), frames.Frames.size(),
         textures.size(), output.c_str());
}

static void WriteSheet(const PreviewOptions& options, const Model& model, const std::vector<ClassSequence>& sequences,
                       const TextureSet& textures) {
  const std::string output = options.Output.empty() ? options.Prefix + "_preview.png" : options.Output;
  // ChooseFrames thins the frames by --every but keeps each sequence's first frame.
  std::vector<int> frames = ChooseFrames(model.FrameCount, sequences, options.Sheet.Every);
  SheetLayout layout = LayOutSheet(static_cast<int>(frames.size()), options.Sheet);
  // The product is taken in long long, so a layout such as 20000 by 20000 (400,000,000 pixels) is
  // caught rather than overflowing int.
  if (static_cast<long long>(layout.Width) * layout.Height > MaxSheetPixels)
    FatalError("a sheet of " + std::to_string(frames.size()) + " tiles would be " + std::to_string(layout.Width) + "x" +
               std::to_string(layout.Height) + " pixels; draw fewer frames (--every) or smaller tiles (--size)");
  // Drawn only after the size check, so an oversized sheet is refused before any drawing.
  Image sheet = DrawSheet(model, sequences, frames, textures, options.Sheet);
  WritePng(output, sheet);
  printf("%s%zu tiles in %dx%d pixels: %s\n", Counts(options.Prefix, model).c_str(), frames.size(), sheet.Width,
         sheet.Height, output.c_str());
}

// The model that an argument names, and its class file's text: a prefix
// (tried first), the path of either model file, or the path of a class
// file, whose import line's DATAFILE names the model files beside it.
struct ModelSource {
  std::string Prefix;
  std::string ClassText;
};

// Compares in upper case, so "MODEL.ABC" has the suffix ".abc"; a suffix longer than the text
// never matches.
static bool HasSuffix(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() && UpperCase(text.substr(text.size() - suffix.size())) == UpperCase(suffix);
}

// The argument is first tried as a prefix: if its data file opens, it stands as given. Otherwise a
// data or aniv file suffix is cut off to get the prefix, and a class file is read for its import
// line instead.
static ModelSource FindModel(const std::string& argument) {
  std::string prefix = argument;
  // The file is opened only to learn whether it exists, and is closed at once; afterwards the
  // pointer is only tested against null.
  FILE* data = OpenInputFile((argument + DataFileSuffix).c_str());
  if (data) fclose(data);
  if (!data) {
    for (const char* suffix : {DataFileSuffix, AnivFileSuffix})
      if (HasSuffix(argument, suffix)) prefix = argument.substr(0, argument.size() - strlen(suffix));
    if (HasSuffix(argument, ClassFileName(""))) {
      // The class file's text is returned along with the prefix, so ReadClassText does not read it
      // a second time.
      const std::optional<std::string> text = ReadWholeFile(argument);
      if (!text) FatalError(argument + ": cannot be opened");
      // Parsed with an empty mesh name, only to reach the DataFile that its import line names.
      const std::string named = ModelName(ReadClassFile(*text, "").DataFile);
      if (!HasSuffix(named, DataFileSuffix)) FatalError(argument + ": its import line names no data file");
      const size_t slash = argument.find_last_of("/\\");
      // The folder keeps its slash, so "models/x.uc" gives "models/"; a path with no slash or
      // backslash gets an empty folder.
      const std::string folder = slash == std::string::npos ? "" : argument.substr(0, slash + 1);
      return {folder + named.substr(0, named.size() - strlen(DataFileSuffix)), *text};
    }
  }
  // Reached when the prefix's data file exists, or when the argument names no class file;
  // ReadClassText then looks for the class file by the prefix.
  return {prefix, ReadClassText(prefix)};
}

// The run; returns its status.
static int Run(int argc, char** argv) {
  // Options come first, so --help works even when no model is present.
  std::optional<PreviewOptions> options = ReadPreviewOptions(argc, argv);
  if (!options) return 0;
  const ModelSource source = FindModel(options->Prefix);
  options->Prefix = source.Prefix;
  const Model model = ReadModel(options->Prefix);
  // Parsed against the mesh name taken from the final prefix, not from the argument as typed.
  const ClassFile classFile = ReadClassFile(source.ClassText, ModelName(options->Prefix));
  // Given the frame count from ReadModel, so the model must be read before the sequences are
  // marked.
  const std::vector<ClassSequence> sequences = MarkedSequences(classFile, model.FrameCount);
  // With --flat no texture is loaded, so no texture problems are printed, and both outputs use
  // flat colours.
  const LoadedTextures textures = options->Flat ? LoadedTextures{} : LoadTextures(options->Prefix, classFile, model);
  // Texture problems are printed as notes and do not stop the run.
  for (const std::string& problem : textures.Problems) printf("%s\n", problem.c_str());
  if (options->Html)
    WritePreviewPage(*options, model, sequences, textures.Textures);
  else
    WriteSheet(*options, model, sequences, textures.Textures);
  return 0;
}

int main(int argc, char** argv) {
  StartProcess(argc, argv);
  // RunTool is given the tool's name along with Run, whose returned status becomes the result.
  return RunTool("mdlfab-preview", Run, argc, argv);
}
