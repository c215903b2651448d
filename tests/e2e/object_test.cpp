/*
 * End-to-end tests that feed damaged or over-limit LWO objects to the converter and check its
 * exact output and exit status. Each object is converted in a fresh temporary directory as a.lwo,
 * frame 0, so one case's files cannot affect the next. A run that meets bad data prints one
 * message after its "Converting" line and exits with status 255.
 */
#include <gtest/gtest.h>

#include "e2e.h"

using lwob::Bytes;
using lwob::Writer;

// Every run here prints the banner and this script line before any object is read.
static const std::string Parsing = Banner + "Parsing script s.mfs...\n";

// The objects converted in a directory of their own.
static RunResult ConvertObjects(const std::vector<Bytes>& objects, const std::vector<std::string>& options = {}) {
  TempDir dir;
  return ConvertObjects(dir, objects, options);
}

// Builds an object holding a single chunk of the given id with size zero bytes. For example,
// Chunk("TEXT", 100) cut to 60 bytes leaves the chunk's data short of its stated size.
static Bytes Chunk(const char* id, size_t size) {
  return Writer().Chunk(id, Bytes(size, 0)).Build();
}

TEST(ObjectFile, DamagedFilesStopTheRun) {
  Bytes tetra = Tetrahedron();
  // The lambdas take Bytes by value, so cut and patch return altered copies and tetra stays whole
  // for later cases.
  auto cut = [](Bytes bytes, size_t length) {
    bytes.resize(length);
    return bytes;
  };
  auto patch = [](Bytes bytes, size_t index, uint8_t value) {
    bytes[index] = value;
    return bytes;
  };
  const std::vector<std::string> seventeen = SurfacesOfDistinctAttributes(17);
  struct Case {
    Bytes Object;
    std::string Message;
  };
  // These messages are shared by several cases, including cases built in different ways.
  const std::string noForm = "LoadFile: Invalid LWO - No FORM ID at start of file!\n";
  const std::string truncated = "LoadFile: Invalid LWO - Truncated file!\n";
  const std::string badSize = "LoadFile: Invalid LWO - Bad chunk size!\n";
  const std::string onlyTris = "GrabPoly: Mesh must have only tris!\n";
  const std::string surfaces = "GrabPols: Inconsistent number of surfaces from base frame!\n";
  // One triangle followed by a four-corner polygon on surface 1, which gives the only-tris error.
  Bytes quadPolygon = Writer().Surfaces({"S"}).Triangles({{0, 1, 2}}).Polygon({0, 1, 2, 3}, 1).Build();
  // The cases differ by whether the file, the form size or the chunk size is wrong. The file being
  // short gives "Truncated", while a chunk running past the form's stated size gives "Bad chunk
  // size".
  const Case cases[] = {
      {{}, noForm},
      {{'F', 'O', 'R'}, noForm},
      {patch(tetra, 0, 'f'), noForm},
      {cut(tetra, 11), truncated},
      {patch(Writer().Build(), 11, 'X'), "LoadFile: Invalid LWO - Not a Lightwave object!\n"},
      {Writer().Build(-2), badSize},
      {Writer().Build(20), truncated},                       // form claims a chunk the file lacks
      {cut(Chunk("TEXT", 4), 18), truncated},                // chunk header cut short by the file
      {Writer().Chunk("TEXT", Bytes(4, 0)).Build(8), badSize},  // chunk header past the form
      {Writer().Chunk("TEXT", {}, -2).Build(), badSize},
      {cut(Chunk("TEXT", 100), 60), truncated},              // chunk data cut short by the file
      {Writer().Chunk("TEXT", Bytes(100, 0)).Build(50), badSize},  // chunk data past the form
      {quadPolygon, onlyTris},
      {Writer().Chunk("POLS", {0, 3, 0, 0, 0, 1, 0, 2, 0, 0, 0, 3}).Build(), "GrabPoly: Invalid LWO - Truncated polygon!\n"},
      {Writer().Chunk("POLS", {0, 3, 0, 0, 0, 1, 0, 2, 0, 0, 0, 4}).Build(), onlyTris},
      {Writer().Chunk("POLS", {0, 3, 0, 0, 0, 1, 0, 2, 0, 0, 0}).Build(), "GrabPoly: Invalid LWO - Truncated polygon!\n"},
      {Writer().Surfaces({"S"}).Triangles({{0, 1, 2, 1}, {0, 1, 2, 2}}).Build(), surfaces},
      {Writer().Triangles({{0, 1, 2, 1}}).Surfaces({"S"}).Build(), surfaces},
      {Writer().Surfaces(seventeen).Build(), "GrabSurfaceTable: Too many surfaces in object!"},
      {Writer()
           .Surfaces({seventeen.begin(), seventeen.begin() + 10})
           .Surfaces({seventeen.begin() + 10, seventeen.end()})
           .Build(),
       "GrabSurfaceTable: Too many surfaces in object!"},
  };
  for (size_t i = 0; i < std::size(cases); i++) {
    RunResult run = ConvertObjects({cases[i].Object});
    // One newline is appended after each message, so messages that end in "\n" are followed by a
    // blank line.
    EXPECT_EQ(run.Out, Parsing + "Converting a.lwo as frame 0...\n" + cases[i].Message + "\n") << "case " << i;
    EXPECT_EQ(run.Status, 255) << "case " << i;
  }
}

TEST(ObjectFile, DamagedChunkPrintsNoTraceLine) {
  // A size of -1 on the TEXT chunk makes it damaged after a good PNTS chunk.
  Bytes object = Writer().Points({{0, 0, 0}}).Chunk("TEXT", {}, -1).Build();
  // Under -d each good chunk prints a trace line, but the damaged TEXT chunk prints none before
  // the error.
  RunResult run = ConvertObjects({object}, {"-d"});
  EXPECT_EQ(run.Out, Parsing +
                         "\nConverting a.lwo as frame 0...\n"
                         "Chunk PNTS - 12 bytes - OK\n"
                         "LoadFile: Invalid LWO - Bad chunk size!\n\n");
}

TEST(ObjectFile, SurfaceLimitsAndLaterFrames) {
  // Sixteen surfaces are accepted, and a triangle may name surface 16.
  Bytes sixteen = Writer()
                      .Surfaces(std::vector<std::string>(16, "S"))
                      .Points({{0, 0, 0}})
                      .Triangles({{0, 0, 0, 16}})
                      .Build();
  // Later frames are checked against the base frame's surfaces.
  Bytes laterOk = Writer().Points({{0, 0, 0}}).Triangles({{0, 0, 0, 16}}).Build();
  Bytes laterBad = Writer().Points({{0, 0, 0}}).Triangles({{0, 0, 0, 17}}).Build();
  // Frames a, b and c convert in that order. Only c's surface 17 exceeds the base frame's sixteen,
  // so the error follows all three "Converting" lines.
  RunResult run = ConvertObjects({sixteen, laterOk, laterBad});
  EXPECT_EQ(run.Out, Parsing +
                         "Converting a.lwo as frame 0...\n"
                         "Converting b.lwo as frame 1...\n"
                         "Converting c.lwo as frame 2...\n"
                         "GrabPols: Inconsistent number of surfaces from base frame!\n\n");
}
