/*
 * Tests how LWOB chunks are read: each case builds a file with lwob::Writer, loads it through Load
 * and checks what the loader kept, including unterminated names, short records and surface data
 * that only a run's first object may give.
 */
#include <gtest/gtest.h>

#include "convert/convert.h"
#include "lwo/lwo.h"
#include "lwob_writer.h"

using lwob::Bytes;
using lwob::Writer;

// Loads an object's bytes as the run's first object, or a later one that may
// name known surfaces.
static LoadedObject Load(const Bytes& file, bool first = true, int64_t knownSurfaces = 0) {
  // The report is local, so the loader's warnings are not checked here.
  Report report;
  const ReadingRules rules = {true, 8191, 65535, knownSurfaces};
  return LoadObject(file.data(), static_cast<int64_t>(file.size()), {first, true}, rules, nullptr, report);
}

TEST(Chunks, SurfaceTagsMakeAttributeBytes) {
  const std::vector<std::string> names = {"Skin_DD_NS", "Glass_dd", "Lid_CLEAR", "",     "A_DD_LU",
                                          "_MD_PH_UL",  "_FL_RF",   "Odd",       "Even"};
  Report report;
  const SurfaceTable table = MakeSurfaceTable(Load(Writer().Surfaces(names).Build()), std::nullopt, report);
  ASSERT_EQ(table.Surfaces.size(), 9u);
  // One byte per name; lowercase Glass_dd, the empty name and names without a suffix all give 0.
  const uint8_t expected[] = {0x81, 0, 3, 0, 3, 4 | 8 | 16, 32 | 64, 0, 0};
  for (int i = 0; i < 9; i++) EXPECT_EQ(table.Surfaces[i].Attributes, expected[i]) << names[i];
}

TEST(Chunks, SurfaceNameWithoutNulEndsAtChunkEnd) {
  const LoadedObject object = Load(Writer().Chunk("SRFS", {'A', 0, 'B', '_', 'D', 'D'}).Build());
  ASSERT_EQ(object.Surfaces.size(), 2u);
  EXPECT_EQ(object.Surfaces[1].Name, "B_DD");
}

TEST(Chunks, PointsTakeWholeRecordsOnly) {
  Bytes data;
  for (float v : {1.0f, 2.0f, 3.0f, -4.0f, 5.0f, 6.5f}) lwob::PutFloat(data, v);
  // Points are 12 bytes: 30 bytes hold two whole records and six spare, so two points come back;
  // 11 bytes hold none.
  data.resize(30);
  LoadedObject object = Load(Writer().Chunk("PNTS", data).Build());
  ASSERT_EQ(object.Points->size(), 2u);
  EXPECT_EQ((*object.Points)[1].X, -4.0f);
  EXPECT_EQ((*object.Points)[1].Z, 6.5f);
  data.resize(11);
  object = Load(Writer().Chunk("PNTS", data).Build());
  ASSERT_TRUE(object.Points);  // present, though empty
  EXPECT_TRUE(object.Points->empty());
}

TEST(Chunks, PolygonsKeepIndicesAndSignedSurface) {
  Bytes data;
  // Two records: 3 corners 0, 65535, 7 on surface 2, then 3 corners 1, 2, 3 on surface 0xFFFF,
  // read as signed -1.
  for (uint16_t word : {3, 0, 65535, 7, 2, 3, 1, 2, 3, 0xFFFF}) lwob::PutWord(data, word);
  LoadedObject object = Load(Writer().Chunk("POLS", data).Build(), false, 2);
  const std::vector<ObjectPolygon>& polygons = *object.Polygons;
  ASSERT_EQ(polygons.size(), 2u);
  // Corner 65535 is kept though the object has no points.
  EXPECT_EQ(object.Corners[polygons[0].FirstCorner + 1], 65535u);
  EXPECT_EQ(polygons[0].Surface, 2);
  EXPECT_EQ(polygons[1].Surface, -1);
}

TEST(Chunks, TextureNamesFromImagePaths) {
  const std::vector<std::string> entries = {"C:\\Art\\Skins\\Body.pcx", "Body.old.pcx", "Art/Body.pcx", "C:\\Art\\",
                                            "null", "Null", "C:\\NULL", "", "NULLS", "a\x01\\Skin.pcx"};
  const LoadedObject object = Load(Writer().Surfaces(std::vector<std::string>(12, "S")).UVIM(entries).Build());
  // Directory parts end at a backslash and everything from the first dot goes; NULL in any case as
  // the whole entry means no texture; the two surfaces past the ten entries get none.
  const std::optional<std::string> expected[] = {"Body", "Body", "Art/Body", "", std::nullopt, std::nullopt,
                                                 "NULL", "",     "NULLS",    "Skin", std::nullopt, std::nullopt};
  for (int i = 0; i < 12; i++) {
    EXPECT_EQ(object.Surfaces[i].TextureName, expected[i]) << i;
    // The path as stored goes with the texture name.
    EXPECT_EQ(object.Surfaces[i].ImagePath.has_value(), expected[i].has_value()) << i;
  }
  EXPECT_EQ(object.Surfaces[0].ImagePath, entries[0]);
}

TEST(Chunks, SecondImageChunkStartsAgainAtFirstSurface) {
  // The second UVIM's NULL replaces A's texture, while B keeps the first chunk's.
  const LoadedObject object = Load(Writer().Surfaces({"A", "B"}).UVIM({"A.pcx", "B.pcx"}).UVIM({"NULL"}).Build());
  EXPECT_EQ(object.Surfaces[0].TextureName, std::nullopt);
  EXPECT_EQ(object.Surfaces[1].TextureName, "B");
}

TEST(Chunks, ImageEntryWithoutNulEndsAtChunkEnd) {
  const LoadedObject object =
      Load(Writer().Surfaces({"A", "B"}).Chunk("UVIM", {'A', 0, 'x', '\\', 'L', 'o', 'n', 'g', '.', 'b', 'm', 'p'}).Build());
  EXPECT_EQ(object.Surfaces[1].TextureName, "Long");
}

// Surfaces and texture mapping come from the run's first object only.
TEST(Chunks, LaterObjectsGiveOnlyPointsAndPolygons) {
  Bytes file = Writer().Surfaces({"A", "B"}).Points({{0, 0, 0}}).Triangles({{0, 0, 0, 0}}).UVIM({"A.pcx"}).Build();
  LoadedObject object = Load(file, false);
  EXPECT_TRUE(object.Surfaces.empty());
  EXPECT_EQ(object.Points->size(), 1u);
  EXPECT_EQ(object.Polygons->size(), 1u);
}

// The colours of an LWOB object's SURF chunks: the first three bytes of COLR.
TEST(Chunks, SurfaceColoursAsStored) {
  // 255 and 51 become 1.0 and 0.2 by dividing by 255; Short's COLR has two bytes, too few, and
  // Plain has no SURF chunk.
  const Bytes file = Writer()
                         .Surfaces({"Red", "Plain", "Short"})
                         .Surface("Red", lwob::SubChunk("COLR", {255, 0, 51, 0}))
                         .Surface("Short", lwob::SubChunk("COLR", {1, 2}))
                         .Build();
  const LoadedObject object = Load(file);
  ASSERT_TRUE(object.Surfaces[0].Colour);
  EXPECT_EQ(*object.Surfaces[0].Colour, (Vec3{1.0, 0.0, 0.2}));
  EXPECT_FALSE(object.Surfaces[1].Colour);
  EXPECT_FALSE(object.Surfaces[2].Colour);
}
