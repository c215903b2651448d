#include <gtest/gtest.h>

#include "lwo/lwo.h"
#include "lwob_writer.h"
#include "core/state.h"

class Chunks : public testing::Test {
 protected:
  void SetUp() override {
    State = RunState{};
    State.BaseFrame = true;
  }
};

TEST_F(Chunks, SurfaceTagsMakeAttributeBytes) {
  const std::vector<std::string> names = {"Skin_DD_NS", "Glass_dd", "Lid_CLEAR", "",     "A_DD_LU",
                                          "_MD_PH_UL",  "_FL_RF",   "Odd",       "Even"};
  lwob::Bytes data = lwob::NameList(names);
  GrabSurfaceTable(data.data(), static_cast<int32_t>(data.size()));
  ASSERT_EQ(State.Surfaces.SurfaceCount, 9);
  const uint8_t expected[] = {0x81, 0, 3, 0, 3, 4 | 8 | 16, 32 | 64, 0, 0};
  for (int i = 0; i < 9; i++) EXPECT_EQ(State.Surfaces.Attributes[i], expected[i]) << names[i];
}

TEST_F(Chunks, SurfaceNameWithoutNulEndsAtChunkEnd) {
  const uint8_t data[] = {'A', 0, 'B', '_', 'D', 'D'};
  GrabSurfaceTable(data, sizeof data);
  ASSERT_EQ(State.Surfaces.SurfaceCount, 2);
  EXPECT_EQ(State.Surfaces.Attributes[1], 1);
}

TEST_F(Chunks, PointsTakeWholeRecordsOnly) {
  lwob::Bytes data;
  for (float v : {1.0f, 2.0f, 3.0f, -4.0f, 5.0f, 6.5f}) lwob::PutFloat(data, v);
  data.resize(30);
  GrabPoints(data.data(), 30);
  ASSERT_EQ(State.Object.Points->size(), 2u);
  EXPECT_EQ((*State.Object.Points)[1].X, -4.0f);
  EXPECT_EQ((*State.Object.Points)[1].Z, 6.5f);
  GrabPoints(data.data(), 11);
  ASSERT_TRUE(State.Object.Points);  // present, though empty
  EXPECT_TRUE(State.Object.Points->empty());
}

TEST_F(Chunks, PolygonsKeepIndicesAndSignedSurface) {
  State.Surfaces.SurfaceCount = 2;
  lwob::Bytes data;
  for (uint16_t word : {3, 0, 65535, 7, 2, 3, 1, 2, 3, 0xFFFF}) lwob::PutWord(data, word);
  GrabPoly(data.data(), static_cast<int32_t>(data.size()));
  const std::vector<ObjectPolygon>& polygons = *State.Object.Polygons;
  ASSERT_EQ(polygons.size(), 2u);
  EXPECT_EQ(State.Object.Corners[polygons[0].FirstCorner + 1], 65535u);
  EXPECT_EQ(polygons[0].Surface, 2);
  EXPECT_EQ(polygons[1].Surface, -1);
}

TEST_F(Chunks, TextureNamesFromImagePaths) {
  const std::vector<std::string> entries = {"C:\\Art\\Skins\\Body.pcx", "Body.old.pcx", "Art/Body.pcx", "C:\\Art\\",
                                            "null", "Null", "C:\\NULL", "", "NULLS", "a\x01\\Skin.pcx"};
  State.Surfaces.SurfaceCount = 12;
  State.Surfaces.TextureNames[11] = "Kept";
  lwob::Bytes data = lwob::NameList(entries);
  GrabUVIM(data.data(), static_cast<int32_t>(data.size()));
  const std::optional<std::string> expected[] = {"Body", "Body", "Art/Body", "", std::nullopt, std::nullopt,
                                                 "NULL", "",     "NULLS",    "Skin", std::nullopt, "Kept"};
  for (int i = 0; i < 12; i++) EXPECT_EQ(State.Surfaces.TextureNames[i], expected[i]) << i;
}

TEST_F(Chunks, SecondImageChunkStartsAgainAtFirstSurface) {
  State.Surfaces.SurfaceCount = 2;
  lwob::Bytes first = lwob::NameList({"A.pcx", "B.pcx"});
  lwob::Bytes second = lwob::NameList({"NULL"});
  GrabUVIM(first.data(), static_cast<int32_t>(first.size()));
  GrabUVIM(second.data(), static_cast<int32_t>(second.size()));
  EXPECT_EQ(State.Surfaces.TextureNames[0], std::nullopt);
  EXPECT_EQ(State.Surfaces.TextureNames[1], "B");
}

TEST_F(Chunks, ImageEntryWithoutNulEndsAtChunkEnd) {
  State.Surfaces.SurfaceCount = 2;
  const uint8_t data[] = {'A', 0, 'x', '\\', 'L', 'o', 'n', 'g', '.', 'b', 'm', 'p'};
  GrabUVIM(data, sizeof data);
  EXPECT_EQ(State.Surfaces.TextureNames[1], "Long");
}
