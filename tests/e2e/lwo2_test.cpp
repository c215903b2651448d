/*
 * Runs mdlfab on LWO2 objects built with Lwo2Writer, one object per frame through ConvertObjects,
 * and checks that each kind of refused or damaged input ends the run with its own message and
 * status 255. The first test covers meshes the converter will not take, including a later frame
 * that no longer matches the base frame. The second builds chunks and records by hand, each short
 * or out of range in one field, and requires the whole output to match exactly.
 */
#include <gtest/gtest.h>

#include "e2e.h"
#include "lwo2_writer.h"

using lwob::Bytes;
using lwob::Lwo2Writer;

// Every run here prints this before its first "Converting" line; the exact-output checks below
// start with it.
static const std::string Parsing = Banner + "Parsing script s.mfs...\n";

static const std::vector<lwob::Point> Square = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};

TEST(Lwo2, RefusedPolygonsSurfacesAndLaterFrames) {
  // The quad between the two triangles is what the first case refuses.
  auto corners = Lwo2Writer().Tags({"A"}).Points(Square).Polygons({{0, 1, 2}, {0, 1, 2, 3}, {0, 1, 2}}).Build();
  // Sixteen slots fit; a seventeenth, even "Default", does not: the
  // sixteen all have tags, "Default" none.
  std::vector<std::string> tags = SurfacesOfDistinctAttributes(17);
  tags.erase(tags.begin());
  std::vector<std::pair<uint32_t, uint16_t>> entries;
  // Polygon i gets tag i for the first sixteen only; the seventeenth polygon, index 16, has no
  // PTAG entry and so needs a seventeenth, untagged surface.
  for (uint16_t i = 0; i < 16; i++) entries.push_back({i, i});
  auto seventeen = Lwo2Writer()
                       .Tags(tags)
                       .Points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}})
                       .Polygons(std::vector<std::vector<uint32_t>>(17, {0, 1, 2}))
                       .PolygonTags(entries)
                       .Build();
  // lwo2 is the base frame with two triangles; fewer drops one, and badIndex names point 4 of a
  // square whose points are 0 to 3.
  Bytes lwo2 = Lwo2Writer().Points(Square).Polygons({{0, 1, 2}, {0, 2, 3}}).Build();
  Bytes fewer = Lwo2Writer().Points(Square).Polygons({{0, 1, 2}}).Build();
  Bytes badIndex = Lwo2Writer().Points(Square).Polygons({{0, 1, 2}, {0, 2, 4}}).Build();
  struct Case {
    std::vector<Bytes> Objects;
    std::string Message;
  };
  const Case cases[] = {
      {{corners}, "Converting a.lwo as frame 0...\nGrabPoly: Mesh must have only tris!\n\n"},
      {{seventeen}, "Converting a.lwo as frame 0...\nGrabSurfaceTable: Too many surfaces in object!\n"},
      {{lwo2, fewer}, "Converting b.lwo as frame 1...\nModel does have the same number of polys as the base model!\n\n"},
      // tested in every frame
      {{lwo2, badIndex}, "Converting b.lwo as frame 1...\nGrabPoly: Invalid LWO - Point index out of range!\n\n"},
  };
  // The banner and script lines before each message are not compared here, so only the tail of the
  // output is checked.
  for (const Case& c : cases) {
    TempDir dir;
    RunResult run = ConvertObjects(dir, c.Objects);
    EXPECT_TRUE(run.Out.ends_with(c.Message)) << run.Out;
    EXPECT_EQ(run.Status, 255);
  }
}

// Every size and index is checked before it is used.
TEST(Lwo2, DamagedFilesStopTheRun) {
  using lwob::SubChunk;
  const std::vector<lwob::Point> three = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  // Each call starts a new writer with one tag and three points, so the cases never share chunks.
  auto base = [&] { return Lwo2Writer().Tags({"S"}).Points(three); };
  // Builds a record by hand: a four-character type, then bytes the writer would not produce, such
  // as a count larger than the indices that follow it.
  auto raw = [](const char* type, Bytes rest) {
    Bytes out;
    lwob::PutId(out, type);
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
  };
  // Messages reached by more than one case; each names the routine that reads that chunk.
  const std::string truncatedPolygon = "GrabPoly: Invalid LWO - Truncated polygon!\n";
  const std::string pointRange = "GrabPoly: Invalid LWO - Point index out of range!\n";
  const std::string tagsRecord = "GrabPolyTags: Invalid LWO - Truncated record!\n";
  const std::string mapRecord = "GrabVertexMap: Invalid LWO - Truncated record!\n";
  const std::string surfaceSize = "GrabSurface: Invalid LWO - Bad sub-chunk size!\n";
  struct Case {
    Bytes Object;
    std::string Message;
  };
  // In the hand-written POLS cases FACE is followed by a count of 3 and only two indices, and
  // appending 0xFF, 0 starts an index that needs four bytes but has two. The PTAG, VMAP, TAGS,
  // SURF and CLIP records each stop short of a full record, and the hand-written SIDE and STIL
  // sub-chunks declare more bytes than follow them.
  const Case cases[] = {
      {Lwo2Writer().Build(-2), "LoadFile: Invalid LWO - Bad chunk size!\n"},
      {Lwo2Writer().Points(three).Build(100), "LoadFile: Invalid LWO - Truncated file!\n"},
      {Lwo2Writer().Chunk("PNTS", Bytes(12, 0), 40).Build(), "LoadFile: Invalid LWO - Truncated file!\n"},
      {base().Chunk("POLS", {'F', 'A'}).Build(), truncatedPolygon},
      {base().Chunk("POLS", raw("FACE", {0, 3, 0, 0, 0, 1})).Build(), truncatedPolygon},
      {base().Chunk("POLS", raw("FACE", {0, 3, 0, 0, 0, 1, 0xFF, 0})).Build(), truncatedPolygon},
      {base().Polygons({{0, 1, 3}}).Build(), pointRange},
      {base().WideIndices().Polygons({{0, 1, 0x10000}}).Build(), pointRange},
      {Lwo2Writer().Points(three).Layer(1).Polygons({{0, 0, 0}}).Build(), pointRange},  // the layer has no points
      {base().Polygons({{0, 1, 2}}).PolygonTags({{1, 0}}).Build(), "GrabPolyTags: Invalid LWO - Polygon index out of range!\n"},
      {base().Polygons({{0, 1, 2}}).PolygonTags({{0, 1}}).Build(), "GrabPolyTags: Invalid LWO - Tag index out of range!\n"},
      {base().Polygons({{0, 1, 2}}).Chunk("PTAG", raw("SURF", {0, 0, 0})).Build(), tagsRecord},
      {base().Polygons({{0, 1, 2}}).Chunk("PTAG", {'S'}).Build(), tagsRecord},
      {base().VertexMap("M", {{3, 0, 0}}).Build(), "GrabVertexMap: Invalid LWO - Point index out of range!\n"},
      {base().Chunk("VMAP", raw("TXUV", {0, 2, 'M'})).Build(), mapRecord},
      {base().Chunk("VMAP", raw("TXUV", {0, 2, 'M', 0, 0, 1, 0x3F, 0x80, 0, 0})).Build(), mapRecord},
      {base().Polygons({{0, 1, 2}}).CornerMap("M", {{0, 1, 0, 0}}).Build(),
       "GrabVertexMap: Invalid LWO - Polygon index out of range!\n"},
      {base().Polygons({{0, 1, 2}}).CornerMap("M", {{5, 0, 0, 0}}).Build(),
       "GrabVertexMap: Invalid LWO - Point index out of range!\n"},
      {Lwo2Writer().Chunk("TAGS", {'A', 0, 'B'}).Build(), "GrabTags: Invalid LWO - Truncated record!\n"},
      {base().Chunk("SURF", {'S', 0}).Build(), "GrabSurface: Invalid LWO - Truncated record!\n"},
      {base().Surface("S", {'S', 'I', 'D', 'E', 0, 9, 0, 3}).Build(), surfaceSize},
      {base().Surface("S", SubChunk("SIDE", {3})).Build(), surfaceSize},
      {base().Surface("S", SubChunk("BLOK", SubChunk("IMAP", {0x80}))).Build(), surfaceSize},
      {base().Surface("S", SubChunk("BLOK", lwob::Concat({SubChunk("IMAP", lwob::Concat({lwob::String(""), SubChunk("CHAN", {'C'})}))}))).Build(),
       surfaceSize},
      {base().Chunk("CLIP", {0, 1}).Build(), "GrabClip: Invalid LWO - Truncated record!\n"},
      {base().Clip(1, {'S', 'T', 'I', 'L', 0, 20, 'a'}).Build(), "GrabClip: Invalid LWO - Bad sub-chunk size!\n"},
      {base().StillClip(1, "dir/line\nbreak.png").Build(), "GrabClip: Invalid character in texture name!\n"},
  };
  // Objects are raw bytes and print poorly, so a failure names its case by index; since the whole
  // output is compared, nothing may appear between the frame line and the message.
  for (size_t i = 0; i < std::size(cases); i++) {
    TempDir dir;
    RunResult run = ConvertObjects(dir, {cases[i].Object});
    EXPECT_EQ(run.Out, Parsing + "Converting a.lwo as frame 0...\n" + cases[i].Message + "\n") << "case " << i;
    EXPECT_EQ(run.Status, 255) << "case " << i;
  }
}
