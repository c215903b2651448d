// mdlfab-extract: the command line, and the files read and written.
#include <getopt.h>

#include <cstdio>
#include <cstdlib>

#include "core/core.h"
#include "core/platform.h"
#include "extract.h"
#include "script/script.h"

// Printed to standard output by -h or --help, after which the run ends with status 0.
static const char Usage[] =
    "Usage: mdlfab-extract [options] <prefix>\n"
    "Writes a converted model, <prefix>_d.3d and <prefix>_a.3d, back as LightWave\n"
    "objects, one per frame, and a conversion script that mdlfab, run in their\n"
    "folder, turns into the same model. Sequences, textures and the class's\n"
    "settings come from the mesh's class file, <prefix>.uc or else <mesh>.uc in\n"
    "the current directory, when there is one.\n"
    "\n"
    "  -o, --output DIR     the folder to write, made when missing\n"
    "                       (default: <prefix>_lwo)\n"
    "      --cache          write the first frame as <mesh>.lwo and every later\n"
    "                       one in a point cache, <mesh>.mdd, that the script\n"
    "                       reads with #CACHE\n"
    "  -h, --help           show this help and exit\n";

// "1 frame", "2 frames"; "1 vertex", "2 vertices".
static std::string Count(size_t n, const std::string& noun) {
  // Only "vertex" has its own plural; any other noun takes an "s", and every count but 1, zero
  // included, is plural: Count(0, "frame") gives "0 frames".
  const std::string plural = noun == "vertex" ? "vertices" : noun + "s";
  return std::to_string(n) + " " + (n == 1 ? noun : plural);
}

static void WriteOutput(const std::string& path, const std::string& bytes) {
  // The callback reports success only when fwrite takes every byte, so a short write counts as a
  // failure.
  WriteWholeFile(path, [&](FILE* file) { return fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size(); });
}

// The run; returns its status.
static int Run(int argc, char** argv) {
  // 256 lies above every byte value, so the code getopt_long returns for --cache cannot equal any
  // short option's letter.
  enum { CacheOption = 256 };
  static const option longOptions[] = {
      {"output", required_argument, nullptr, 'o'},
      {"cache", no_argument, nullptr, CacheOption},
      {"help", no_argument, nullptr, 'h'},
      {nullptr, 0, nullptr, 0},
  };
  std::string folder;
  bool cache = false;
  // With opterr 0 getopt prints nothing itself, and the leading ':' in the option string makes a
  // missing value return ':' rather than '?', so the two cases below get their own messages.
  opterr = 0;
  for (int c; (c = getopt_long(argc, argv, ":o:h", longOptions, nullptr)) != -1;) {
    switch (c) {
      case 'o': folder = optarg; break;
      case CacheOption: cache = true; break;
      case 'h': fputs(Usage, stdout); return 0;
      case ':': FatalError(std::string("option ") + argv[optind - 1] + " needs a value (see --help)");
      default: FatalError(std::string("unknown option ") + argv[optind - 1] + " (see --help)");
    }
  }
  // Exactly one operand must remain after the options; none or two are both fatal.
  if (argc - optind != 1) FatalError("give one model prefix (see --help)");
  const std::string prefix = argv[optind];
  // The prefix "models/x", for example, gives the folder "models/x_lwo".
  if (folder.empty()) folder = prefix + "_lwo";

  const ModelBytes files = ReadModelFiles(prefix);
  Model model = ParseModel(files);
  Warnings warnings;
  const ClassFacts facts = ReadClassFacts(ReadClassText(prefix), ModelName(prefix), model.FrameCount, warnings);
  const std::string& mesh = facts.Mesh;
  // Chosen before CheckModel, PlanSurfaces and BuildScript, which all read model.Format; warnings
  // collect through these steps and are printed only after the summary line.
  ChooseFormatByScale(model, facts);
  CheckModel(files, model, facts, warnings);
  const std::vector<ObjectSurface> surfaces = PlanSurfaces(model, facts, warnings);
  const std::string script = BuildScript(mesh, model, facts, cache, warnings);

  // Without a class file the last field reads "no class file" instead of a sequence count.
  printf("%s: %s, %s, %s in the %s format; %s, %s\n", prefix.c_str(), Count(model.FrameCount, "frame").c_str(),
         Count(model.VertexCount, "vertex").c_str(), Count(model.Triangles.size(), "triangle").c_str(),
         model.Format->Name, Count(surfaces.size(), "surface").c_str(),
         facts.Found ? Count(facts.Sequences.size(), "sequence").c_str() : "no class file");
  if (mesh != ModelName(prefix))
    printf("Model files will be named after the mesh: %s%s, %s%s\n", mesh.c_str(), DataFileSuffix, mesh.c_str(),
           AnivFileSuffix);
  for (const std::string& warning : warnings) printf("%s\n", warning.c_str());

  // The folder is made before any file is written; failure stops the run with the system's error
  // text.
  if (!MakeDirectory(folder)) FatalError(folder + ": cannot be made: " + LastError());
  if (cache) {
    WriteOutput(folder + "/" + BaseObjectName(mesh), BuildObject(model, surfaces, 0));
    // The cache holds only the frames after the first, so a one-frame model gets no .mdd and the
    // message leaves it out.
    const bool later = model.FrameCount > 1;
    if (later) WriteOutput(folder + "/" + CacheName(mesh), BuildCache(model, facts));
    WriteOutput(folder + "/" + ScriptFileName(mesh), script);
    printf("Wrote %s%s and %s in %s\n", BaseObjectName(mesh).c_str(), later ? (", " + CacheName(mesh)).c_str() : "",
           ScriptFileName(mesh).c_str(), folder.c_str());
  } else {
    // One object per frame, frame 0 as <mesh>_0000.lwo; the message names just the first and the
    // last.
    for (int frame = 0; frame < model.FrameCount; frame++)
      WriteOutput(folder + "/" + ObjectName(mesh, frame), BuildObject(model, surfaces, frame));
    WriteOutput(folder + "/" + ScriptFileName(mesh), script);
    printf("Wrote %s to %s and %s in %s\n", ObjectName(mesh, 0).c_str(),
           ObjectName(mesh, model.FrameCount - 1).c_str(), ScriptFileName(mesh).c_str(), folder.c_str());
  }
  printf("To convert it back, run in %s: %s\n", folder.c_str(), ConvertBackCommand(mesh, *model.Format).c_str());
  return 0;
}

int main(int argc, char** argv) {
  StartProcess(argc, argv);
  // Whatever RunTool returns becomes the process's exit status.
  return RunTool("mdlfab-extract", Run, argc, argv);
}
