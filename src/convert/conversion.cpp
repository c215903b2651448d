// The conversion script's run: the frame loop and the finish.
#include <cstdio>
#include <optional>
#include <string>

#include "convert/convert.h"
#include "core/platform.h"

namespace {

constexpr char DataFileFailed[] = "Error writing data file - either the file is write-protected or the disk is full!\n";
constexpr char AnivFileFailed[] = "Error writing aniv file - either the file is write-protected or the disk is full!\n";

// Checks the script's path and magic; the names the run takes from it.
ScriptNames OpenScript(const char* scriptPath, ScriptFile& script) {
  printf("Parsing script %s...\n", scriptPath);
  std::optional<ScriptNames> names = DeriveScriptNames(scriptPath);
  if (!names) FatalError("Scriptfile must have a .mfs extension!\n");
  if (HasControlCharacter(names->MeshName)) FatalError("Invalid character in script name!\n");
  if (!script.ReadMagic()) FatalError(script.Failed() ? "Error reading scriptfile!\n" : "Invalid scriptfile!\n");
  return *names;
}

// True when any corner of a triangle has a U or V byte that is not 0.
bool HasTextureMapping(const BaseMesh& mesh) {
  for (size_t offset = 0; offset < mesh.Triangles.size(); offset += TriangleRecordSize) {
    const MeshTriangle triangle = LoadTriangle(&mesh.Triangles[offset]);
    for (int k = 0; k < 3; k++)
      if (triangle.U[k] != 0 || triangle.V[k] != 0) return true;
  }
  return false;
}

// Writes the base frame: the data file of the mesh and the aniv file's
// first frame.
void WriteBaseFrame(const Frame& frame, const BaseMesh& mesh, Conversion& conversion) {
  const uint32_t triangles = static_cast<uint32_t>(mesh.Triangles.size() / TriangleRecordSize);
  const uint32_t vertices = conversion.Choice.Kept ? static_cast<uint32_t>(conversion.Choice.Kept->size())
                                                   : frame.NumVertices;
  conversion.Data = {static_cast<uint16_t>(triangles), static_cast<uint16_t>(vertices)};
  if (!WriteDataFile(conversion.DataFile, conversion.Data, mesh.Triangles)) FatalError(DataFileFailed);
  if (!WriteAnivFile(conversion.AnivFile, conversion.Aniv, frame.Vertices)) FatalError(AnivFileFailed);
  conversion.TextureFound = HasTextureMapping(mesh);
  conversion.EdgeCrossings = CountEdgeCrossings(mesh, conversion.Surfaces.Surfaces.size());
}

// Whether the base frame is more than #REDUCE lets through.
bool NeedsReduction(const Frame& frame, const ScriptSettings& script) {
  return script.Reduce && (frame.NumVertices > static_cast<uint64_t>(*script.Reduce) || frame.NumPolys > MaxTriangles);
}

// Stores a frame: the base frame, which comes with its triangles, creates
// the model files; every later one must match it and is appended. In a
// reduction's first pass the frames are only checked and sampled.
void StoreFrame(const Frame& frame, const BaseMesh* mesh, Conversion& conversion) {
  AnivHeader& aniv = conversion.Aniv;
  if (aniv.NumFrames == MaxFrames) FatalError("Too many frames - the model format holds at most 65535!\n");
  const long index = aniv.NumFrames++;
  std::optional<Reduction>& reducing = conversion.Reducing;
  if (mesh) {
    conversion.BaseVertices = frame.NumVertices;
    conversion.BasePolys = frame.NumPolys;
    if (!reducing && NeedsReduction(frame, conversion.Script)) {
      reducing.emplace();
      reducing->Mesh = *mesh;
      reducing->Points = frame.NumVertices;
    }
    // A base frame within the reduction's target converts as without it.
    conversion.Choice.KeepPoints = reducing && !reducing->Reduced;
  } else {
    if (frame.NumPolys != conversion.BasePolys)
      FatalError("Model does have the same number of polys as the base model!\n");
    if (frame.NumVertices != conversion.BaseVertices)
      FatalError("Model does have the same number of vertices as the base model!\n");
  }
  if (reducing && !reducing->Reduced) {
    reducing->Samples.Offer(index, frame.Points);
    return;
  }
  conversion.Bounds = Widened(conversion.Bounds, frame.Bounds);
  if (mesh) {
    WriteBaseFrame(frame, reducing ? reducing->Reduced->Mesh : *mesh, conversion);
  } else if (!AppendAnivFrame(conversion.AnivFile, frame.Vertices)) {
    FatalError("Error appending to aniv file - either the file is write-protected or the disk is full!\n");
  }
}

// Notes the frames that a frame line gave; in a reduction's second pass
// each line must give what it gave in the first.
void CountLineFrames(long before, Conversion& conversion) {
  const long given = conversion.Aniv.NumFrames - before;
  const size_t line = conversion.LineFrames.size();
  conversion.LineFrames.push_back(given);
  const std::optional<Reduction>& reducing = conversion.Reducing;
  if (reducing && reducing->Reduced && (line >= reducing->LineFrames.size() || reducing->LineFrames[line] != given))
    FatalError("Script changed between the passes!\n");
}

// The frames of a #CACHE or #MORPH line, made of the base object.
void ConvertFrameLine(const FrameLine& frames, Conversion& conversion, Report& report) {
  const FrameMaking making = {conversion.Script.Scale, *conversion.Settings.Format, conversion.Choice};
  const BaseObject& base = *conversion.Base;
  const long before = conversion.Aniv.NumFrames;
  if (const CacheLine* cache = std::get_if<CacheLine>(&frames))
    CacheFrames(*cache, base, making, conversion.Aniv.NumFrames, report,
                [&](const Frame& frame) { StoreFrame(frame, nullptr, conversion); });
  else
    StoreFrame(MorphFrame(std::get<MorphLine>(frames), base, making, conversion.Aniv.NumFrames, report), nullptr,
               conversion);
  CountLineFrames(before, conversion);
}

// Every line of the script: directives, and objects that become frames.
void ConvertFrames(ScriptFile& script, Conversion& conversion, Report& report) {
  ObjectFiles files;
  bool firstObject = true, objectLineRead = false;
  for (std::string text; script.Next(text);) {
    const char* line = text.c_str();
    if (line[0] == '\0' || line[0] == ';') continue;
    if (line[0] == '#') {
      const DirectivePlace place = {conversion.Aniv.NumFrames, objectLineRead, conversion.Base.has_value(),
                                    conversion.Names.MeshName, static_cast<long>(conversion.Settings.Format->MaxVertices)};
      if (std::optional<FrameLine> frames = ApplyDirective(line, place, conversion.Script, report))
        ConvertFrameLine(*frames, conversion, report);
      continue;
    }
    objectLineRead = true;
    report.Trace("\n");
    report.Say("Converting %s as frame %d...\n", line, conversion.Aniv.NumFrames);
    if (std::optional<std::string> next = script.NextObject()) files.Prefetch(*next);
    // Before the base frame, a reduction may need its points as read.
    if (!conversion.Base && conversion.Script.Reduce) conversion.Choice.KeepPoints = !conversion.Reducing;
    const FrameMaking making = {conversion.Script.Scale, *conversion.Settings.Format, conversion.Choice};
    const ObjectReading reading = {conversion.Settings, making, firstObject, conversion.Aniv.NumFrames == 0,
                                   firstObject ? nullptr : &conversion.Surfaces, conversion.Script.ColourSkin,
                                   conversion.Script.Reduce.has_value()};
    const long before = conversion.Aniv.NumFrames;
    LoadedFrame loaded = UnrealLoadLWO(files, line, reading, report);
    if (firstObject) {
      conversion.Surfaces = std::move(*loaded.Surfaces);
      conversion.FirstObject = line;
    }
    firstObject = false;
    if (!loaded.Frame) {
      // The animation is a frame shorter than the script says.
      report.Warn("Can't read %s!\n", line);
    } else {
      if (loaded.Base) conversion.Base = std::move(loaded.Base);
      StoreFrame(*loaded.Frame, loaded.Mesh ? &*loaded.Mesh : nullptr, conversion);
    }
    CountLineFrames(before, conversion);
  }
}

// A reduction: the mesh reduced by the first pass's sample frames, then
// every frame read again and written with the points kept. The second pass
// tells nothing; the first pass's settings make the class file.
void ReduceAndConvertAgain(const char* scriptPath, Conversion& conversion) {
  Reduction& reducing = *conversion.Reducing;
  std::vector<std::vector<ObjectPoint>> frames;
  for (auto& sample : reducing.Samples.Frames) frames.push_back(std::move(sample.second));
  reducing.Samples = {};
  reducing.Reduced = ReduceMesh(reducing.Mesh, reducing.Points, frames, static_cast<uint32_t>(*conversion.Script.Reduce));
  frames = {};
  reducing.LineFrames = std::move(conversion.LineFrames);
  ScriptSettings first = std::move(conversion.Script);
  conversion.Script = {};
  conversion.LineFrames = {};
  conversion.Aniv = {};
  conversion.Base.reset();
  conversion.Choice = {false, &reducing.Reduced->KeptPoints};
  ScriptFile script(scriptPath);
  if (!script.ReadMagic()) FatalError("Script changed between the passes!\n");
  Report silent(false, true);
  ConvertFrames(script, conversion, silent);
  script.Close();
  if (conversion.LineFrames.size() != reducing.LineFrames.size()) FatalError("Script changed between the passes!\n");
  conversion.Script = std::move(first);
}

[[noreturn]] void SkinFailed(const std::string& path) {
  FatalError(Formatted("Error writing skin %s - either the file is write-protected or the disk is full!\n",
                       path.c_str()));
}

// Writes a skin to its scratch file, which the run's end puts in place.
void WriteSkin(const SkinFile& skin, Conversion& conversion) {
  auto& output = conversion.Skins.emplace_back(std::make_unique<OutputFile>(skin.Path));
  if (!output->Open() || !output->Close(fwrite(skin.Bytes.data(), 1, skin.Bytes.size(), output->Stream()) ==
                                        skin.Bytes.size()))
    SkinFailed(skin.Path);
}

// The skins that the script asks for, and what the surface table's sharing
// of slots did.
void MakeSkinFiles(Conversion& conversion, Report& report) {
  const SurfaceTable& surfaces = conversion.Surfaces;
  if (const std::optional<std::string>& name = conversion.Script.ColourSkin) {
    if (surfaces.Painted) {
      WriteSkin({conversion.Names.SkinPath(*name), ColourSkinPcx(*surfaces.Painted)}, conversion);
      printf("Colour skin %s.pcx: %zu colours for %d surfaces\n", name->c_str(), surfaces.Painted->Colours.size(),
             surfaces.Painted->Surfaces);
    } else {
      report.Warn("    WARNING - #COLORSKIN has no textured surface to paint!\n");
    }
  }
  if (conversion.Script.Skins)
    for (const SkinFile& skin : MakeSkins(surfaces, conversion.FirstObject, conversion.Names, report))
      WriteSkin(skin, conversion);
  if (surfaces.Slots.size() < surfaces.Surfaces.size())
    report.Warn("    WARNING - %zu surfaces share %zu skin slots!\n", surfaces.Surfaces.size(), surfaces.Slots.size());
}

// The reports, the aniv file's final header and the class file. Returns
// whether a frame was converted.
bool Finish(Conversion& conversion, Report& report) {
  if (const std::optional<Reduction>& reducing = conversion.Reducing)
    printf("Reduced %u points to %u and %zu triangles to %u\n", reducing->Points, conversion.Data.NumVertices,
           reducing->Mesh.Triangles.size() / TriangleRecordSize, conversion.Data.NumPolys);
  PrintSurfaceTable(conversion.Surfaces);
  MakeSkinFiles(conversion, report);
  CheckEdgeCrossings(conversion.Surfaces, conversion.EdgeCrossings, report);
  if (!conversion.TextureFound) report.Warn("\nWARNING - No texture mapping information found!\n");
  AnivHeader& aniv = conversion.Aniv;
  if (aniv.NumFrames == 0) {
    printf("\nNo files converted!\n");
    return false;
  }
  aniv.FrameSize = static_cast<uint16_t>(conversion.Data.NumVertices * conversion.Settings.Format->RecordSize);
  if (!UpdateAnivLength(conversion.AnivFile, aniv)) FatalError("Error updating length of file!\n");
  printf("\n%d frames -- %d vertices and %d tris per frame\n", aniv.NumFrames, conversion.Data.NumVertices,
         conversion.Data.NumPolys);
  PrintBoundingBox(conversion.Bounds, report);
  CheckLodFrame(conversion.Script.Lod, aniv.NumFrames, report);
  const ClassFile classFile = MakeClassFile(conversion);
  CheckTextureOptions(classFile, conversion.Script, report);
  // Written and put in place before the verdict, so that a class file that
  // cannot be written never follows a "Success!". Files renamed before one
  // that cannot be stay renamed; the others keep what they held.
  WriteClassFile(conversion.ClassOutput, classFile);
  {
    InterruptsDeferred deferred;
    if (!conversion.DataFile.Replace()) FatalError(DataFileFailed);
    if (!conversion.AnivFile.Replace()) FatalError(AnivFileFailed);
    if (!conversion.ClassOutput.Replace()) FatalError(ClassFileFailed);
    for (const auto& skin : conversion.Skins)
      if (!skin->Replace()) SkinFailed(skin->Path());
  }
  report.PrintWarningSummary();
  return true;
}

}  // namespace

bool ConvertScript(const char* scriptPath, const Settings& settings, Report& report) {
  ScriptFile script(scriptPath);
  Conversion conversion{settings, OpenScript(scriptPath, script)};
  ConvertFrames(script, conversion, report);
  script.Close();
  if (conversion.Reducing) ReduceAndConvertAgain(scriptPath, conversion);
  return Finish(conversion, report);
}
