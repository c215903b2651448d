#include <gtest/gtest.h>

#include "lwo/lwo.h"
#include "lwob_writer.h"

using lwob::Bytes;
using lwob::Writer;

static const Settings Defaults = {&HighPrecisionVertices};

// Loads an object's bytes as the run's first object, or a later one, into
// surfaces.
static LoadedObject Load(const Bytes& file, SurfaceTable& surfaces, bool first = true) {
  Report report;
  return LoadObject(file.data(), static_cast<int64_t>(file.size()), Defaults, {first, true}, surfaces, report);
}

class Chunks : public testing::Test {
 protected:
  SurfaceTable Surfaces{};
};

TEST_F(Chunks, SurfaceTagsMakeAttributeBytes) {
  const std::vector<std::string> names = {"Skin_DD_NS", "Glass_dd", "Lid_CLEAR", "",     "A_DD_LU",
                                          "_MD_PH_UL",  "_FL_RF",   "Odd",       "Even"};
  Load(Writer().Surfaces(names).Build(), Surfaces);
  ASSERT_EQ(Surfaces.SurfaceCount, 9);
  const uint8_t expected[] = {0x81, 0, 3, 0, 3, 4 | 8 | 16, 32 | 64, 0, 0};
  for (int i = 0; i < 9; i++) EXPECT_EQ(Surfaces.Attributes[i], expected[i]) << names[i];
}

TEST_F(Chunks, SurfaceNameWithoutNulEndsAtChunkEnd) {
  Load(Writer().Chunk("SRFS", {'A', 0, 'B', '_', 'D', 'D'}).Build(), Surfaces);
  ASSERT_EQ(Surfaces.SurfaceCount, 2);
  EXPECT_EQ(Surfaces.Attributes[1], 1);
}

TEST_F(Chunks, PointsTakeWholeRecordsOnly) {
  Bytes data;
  for (float v : {1.0f, 2.0f, 3.0f, -4.0f, 5.0f, 6.5f}) lwob::PutFloat(data, v);
  data.resize(30);
  LoadedObject object = Load(Writer().Chunk("PNTS", data).Build(), Surfaces);
  ASSERT_EQ(object.Points->size(), 2u);
  EXPECT_EQ((*object.Points)[1].X, -4.0f);
  EXPECT_EQ((*object.Points)[1].Z, 6.5f);
  data.resize(11);
  object = Load(Writer().Chunk("PNTS", data).Build(), Surfaces);
  ASSERT_TRUE(object.Points);  // present, though empty
  EXPECT_TRUE(object.Points->empty());
}

TEST_F(Chunks, PolygonsKeepIndicesAndSignedSurface) {
  Surfaces.SurfaceCount = 2;
  Bytes data;
  for (uint16_t word : {3, 0, 65535, 7, 2, 3, 1, 2, 3, 0xFFFF}) lwob::PutWord(data, word);
  LoadedObject object = Load(Writer().Chunk("POLS", data).Build(), Surfaces);
  const std::vector<ObjectPolygon>& polygons = *object.Polygons;
  ASSERT_EQ(polygons.size(), 2u);
  EXPECT_EQ(object.Corners[polygons[0].FirstCorner + 1], 65535u);
  EXPECT_EQ(polygons[0].Surface, 2);
  EXPECT_EQ(polygons[1].Surface, -1);
}

TEST_F(Chunks, TextureNamesFromImagePaths) {
  const std::vector<std::string> entries = {"C:\\Art\\Skins\\Body.pcx", "Body.old.pcx", "Art/Body.pcx", "C:\\Art\\",
                                            "null", "Null", "C:\\NULL", "", "NULLS", "a\x01\\Skin.pcx"};
  Surfaces.SurfaceCount = 12;
  Surfaces.TextureNames[11] = "Kept";
  Load(Writer().UVIM(entries).Build(), Surfaces);
  const std::optional<std::string> expected[] = {"Body", "Body", "Art/Body", "", std::nullopt, std::nullopt,
                                                 "NULL", "",     "NULLS",    "Skin", std::nullopt, "Kept"};
  for (int i = 0; i < 12; i++) EXPECT_EQ(Surfaces.TextureNames[i], expected[i]) << i;
}

TEST_F(Chunks, SecondImageChunkStartsAgainAtFirstSurface) {
  Surfaces.SurfaceCount = 2;
  Load(Writer().UVIM({"A.pcx", "B.pcx"}).UVIM({"NULL"}).Build(), Surfaces);
  EXPECT_EQ(Surfaces.TextureNames[0], std::nullopt);
  EXPECT_EQ(Surfaces.TextureNames[1], "B");
}

TEST_F(Chunks, ImageEntryWithoutNulEndsAtChunkEnd) {
  Surfaces.SurfaceCount = 2;
  Load(Writer().Chunk("UVIM", {'A', 0, 'x', '\\', 'L', 'o', 'n', 'g', '.', 'b', 'm', 'p'}).Build(), Surfaces);
  EXPECT_EQ(Surfaces.TextureNames[1], "Long");
}

// Surfaces and texture mapping come from the run's first object only.
TEST_F(Chunks, LaterObjectsGiveOnlyPointsAndPolygons) {
  Bytes file = Writer().Surfaces({"A", "B"}).Points({{0, 0, 0}}).Triangles({{0, 0, 0, 0}}).UVIM({"A.pcx"}).Build();
  LoadedObject object = Load(file, Surfaces, false);
  EXPECT_EQ(Surfaces.SurfaceCount, 0);
  EXPECT_FALSE(Surfaces.TextureNames[0]);
  EXPECT_EQ(object.Points->size(), 1u);
  EXPECT_EQ(object.Polygons->size(), 1u);
}
