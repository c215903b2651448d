#include <gtest/gtest.h>

#include "e2e.h"

using lwob::Bytes;
using lwob::Writer;

static const std::string Start = Banner + "Parsing script s.mfs...\nConverting a.lwo as frame 0...\n";

// A triangle record: corners, then the eleven bytes that follow them.
static std::string Record(uint16_t a, uint16_t b, uint16_t c, std::initializer_list<int> rest) {
  std::string out;
  for (uint16_t corner : {a, b, c}) {
    out += static_cast<char>(corner & 0xFF);
    out += static_cast<char>(corner >> 8);
  }
  for (int byte : rest) out += static_cast<char>(byte);
  return out;
}

static const std::vector<lwob::Point> Square = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};

TEST(Texture, TexturedBaseFrameByteForByte) {
  TempDir dir;
  std::vector<lwob::Triangle> triangles = {{0, 1, 2, 1}, {0, 2, 3, 2}, {3, 2, 1, 3}, {1, 0, 3, 1}};
  Bytes base = Writer()
                   .Surfaces({"Skin_DD_NS", "Metal", "Glass_LU_UL"})
                   .Points(Square)
                   .Triangles(triangles)
                   .UVCV({{0, {0.0f, 0.5f, 1.0f}, {1.5f, -0.25f, 0.25f}},
                          {2, {0.1f, 0.2f, 0.3f}, {0.4f, 0.6f, 0.8f}},
                          {1, {2.0f, -1.0f, 0.75f}, {0.5f, 0.5f, 0.5f}},
                          {2, {0.01f, 0.02f, 0.03f}, {0.04f, 0.05f, 0.06f}}})  // replaces the earlier record
                   .UVIM({"Skin.pcx", "Metal.pcx", "NULL"})
                   .Build();
  // A later frame's texture chunks are skipped.
  Bytes later = Writer().Points(Square).Triangles(triangles).UVCV({{0, {1, 1, 1}, {1, 1, 1}}}).Build();
  RunResult run = ConvertObjects(dir, {base, later});
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(run.Out.find(NoTextureWarning), std::string::npos);
  std::string data = ReadFile(dir / "s_d.3d");
  ASSERT_EQ(data.size(), 48u + 4 * 16);
  EXPECT_EQ(data.substr(48), Record(0, 1, 2, {0x81, 0, 0, 126, 127, 193, 255, 63, 0, 0}) +
                                 Record(0, 2, 3, {0, 1, 254, 127, 1, 127, 191, 127, 1, 0}) +
                                 Record(3, 2, 1, {18, 2, 2, 10, 5, 12, 7, 15, 2, 0}) +
                                 Record(1, 0, 3, {0x81, 3, 0, 0, 0, 0, 0, 0, 0, 0}));  // no record: no UVs
}

TEST(Texture, MappingCountsOnlyWhenAFirstCornerUIsNonZero) {
  Bytes zeroU = Writer()
                    .Surfaces({"S"})
                    .Points(Square)
                    .Triangles({{0, 1, 2, 1}, {0, 2, 3, 1}})
                    .UVCV({{0, {0, 1, 1}, {1, 1, 1}}, {1, {0.001f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}}})
                    .Build();
  Bytes someU = Writer()
                    .Surfaces({"S"})
                    .Points(Square)
                    .Triangles({{0, 1, 2, 1}, {0, 2, 3, 1}})
                    .UVCV({{1, {0.004f, 0, 0}, {0, 0, 0}}})
                    .Build();
  TempDir dir;
  EXPECT_NE(ConvertObjects(dir, {zeroU}).Out.find(NoTextureWarning), std::string::npos);
  EXPECT_EQ(ConvertObjects(dir, {someU}).Out.find(NoTextureWarning), std::string::npos);
}

TEST(Texture, ChunksAfterAFrameLessFirstObjectAreSkipped) {
  TempDir dir;
  Bytes noFrame = Writer().Points(Square).Build();
  Bytes textured = Writer()
                       .Surfaces({"S"})
                       .Points(Square)
                       .Triangles({{0, 1, 2, 0}})
                       .UVCV({{0, {1, 1, 1}, {1, 1, 1}}})
                       .UVIM({"S.pcx"})
                       .Build();
  RunResult run = ConvertObjects(dir, {noFrame, textured});
  EXPECT_EQ(run.Status, 0);
  EXPECT_NE(run.Out.find(NoTextureWarning), std::string::npos);
  EXPECT_EQ(ReadFile(dir / "s_d.3d").substr(48), Record(0, 1, 2, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(Texture, PolygonsReadAfterTheMappingGetNoTextureBytes) {
  TempDir dir;
  Bytes base = Writer()
                   .Surfaces({"A_DD", "B_LU"})
                   .Points(Square)
                   .Triangles({{0, 1, 2, 1}})
                   .UVCV({{0, {1, 1, 1}, {1, 1, 1}}})
                   .Triangles({{0, 1, 2, 1}, {0, 2, 3, 2}})
                   .Build();
  ASSERT_EQ(ConvertObjects(dir, {base}).Status, 0);
  EXPECT_EQ(ReadFile(dir / "s_d.3d").substr(48), Record(0, 1, 2, {1, 0, 255, 255, 255, 255, 255, 255, 0, 0}) +
                                                     Record(0, 2, 3, {2, 1, 0, 0, 0, 0, 0, 0, 1, 0}));
}

TEST(Texture, DamagedOrMisplacedChunksStopTheRun) {
  auto withUV = [](std::vector<lwob::UVRecord> records) {
    return Writer().Surfaces({"S"}).Points(Square).Triangles({{0, 1, 2, 1}, {0, 2, 3, 1}}).UVCV(records).Build();
  };
  Bytes recordAndAPiece(54, 0);  // polygon 0, three corners, then 10 bytes
  recordAndAPiece[7] = 3;
  struct Case {
    Bytes Object;
    std::string Message;
  };
  const Case cases[] = {
      {Writer().Surfaces({"S"}).UVCV({{0, {}, {}}}).Triangles({{0, 1, 2, 1}}).Build(),
       "GrabUVCV: Polys must come before UV mappings!\n"},
      {Writer().Surfaces({"S"}).Triangles({}).UVCV({}).Build(), "GrabUVCV: Polys must come before UV mappings!\n"},
      {withUV({{0, {}, {}, 4}}), "GrabUVCV: Must only have tris!\n"},
      {withUV({{7, {}, {}, 4}}), "GrabUVCV: Must only have tris!\n"},  // corners are tested before the index
      {withUV({{2, {}, {}}}), "GrabUVCV: Too many UV pairs!\n"},
      {withUV({{-1, {}, {}}}), "GrabUVCV: Invalid polygon index!\n"},
      {Writer().Surfaces({"S"}).Triangles({{0, 1, 2, 1}}).Chunk("UVCV", Bytes(43, 0)).Build(),
       "GrabUVCV: Invalid LWO - Truncated UV record!\n"},
      {Writer().Surfaces({"S"}).Triangles({{0, 1, 2, 1}}).Chunk("UVCV", recordAndAPiece).Build(),
       "GrabUVCV: Invalid LWO - Truncated UV record!\n"},
      {Writer().UVIM({"A.pcx"}).Surfaces({"S"}).Build(), "GrabUVIM: Invalid surface number in frame!\n"},
      {Writer().Surfaces({"S"}).UVIM({"A.pcx", "NULL"}).Build(), "GrabUVIM: Invalid surface number in frame!\n"},
      {Writer().Surfaces({"S"}).UVIM({"Line\nBreak.pcx"}).Build(), "GrabUVIM: Invalid character in texture name!\n"},
      {Writer().Surfaces({"S", "T"}).UVIM({"S.pcx", "Tab\t"}).Build(), "GrabUVIM: Invalid character in texture name!\n"},
      {Writer()
           .Surfaces({"S"})
           .Points(Square)
           .Triangles({{0, 1, 2, 1}, {0, 2, 3, 0}})
           .UVCV({{0, {0.5f, 0, 0}, {0, 0, 0}}})
           .Build(),
       "UnrealLoadLWO: Invalid surface number!\n"},
  };
  for (size_t i = 0; i < std::size(cases); i++) {
    TempDir dir;
    RunResult run = ConvertObjects(dir, {cases[i].Object});
    EXPECT_EQ(run.Out, Start + cases[i].Message + "\n") << "case " << i;
    EXPECT_EQ(run.Status, 255) << "case " << i;
  }
}

TEST(Texture, IndexAndCornerCountEdgesAreAccepted) {
  TempDir dir;
  // The last polygon index is in range; only the low 16 bits of the corner count count.
  Bytes object = Writer()
                     .Surfaces({"S"})
                     .Points(Square)
                     .Triangles({{0, 1, 2, 1}, {0, 2, 3, 1}})
                     .UVCV({{1, {0.5f, 0, 0}, {0, 0, 0}, 0x00010003}})
                     .Build();
  RunResult run = ConvertObjects(dir, {object});
  EXPECT_EQ(run.Status, 0);
  EXPECT_EQ(static_cast<uint8_t>(ReadFile(dir / "s_d.3d")[48 + 16 + 8]), 127);
}

TEST(Texture, TraceReadsOkBeforeAReaderStopsTheRun) {
  TempDir dir;
  WriteFile(dir / "a.lwo", Writer().UVIM({"A.pcx"}).Build());
  WriteFile(dir / "s.mfs", Script({"a.lwo"}));
  RunResult run = RunMdlfab(dir, {"-d", "s.mfs"});
  EXPECT_EQ(run.Out, Banner + "Parsing script s.mfs...\n\nConverting a.lwo as frame 0...\n"
                              "Chunk UVIM - 6 bytes - OK\nGrabUVIM: Invalid surface number in frame!\n\n");
}
