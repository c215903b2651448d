// Reading LWOB objects: runs that end normally, in this process.
#include <gtest/gtest.h>

#include <cmath>

#include "in_process.h"

using lwob::Bytes;
using lwob::Writer;

// The objects converted in a directory of their own.
static RunResult Convert(const std::vector<Bytes>& objects, const std::vector<std::string>& options = {}) {
  // Each call gets its own TempDir, so output files from one conversion never meet another's; only
  // the RunResult is handed back.
  TempDir dir;
  return ConvertInProcess(dir, objects, options);
}

// LoopOutput keeps only the per-object part of the output, from the first "Converting" up to the
// surface table heading, so tests compare the chunk trace and warnings without the summary.
static std::string LoopOutput(const RunResult& run) {
  return Between(run.Out, "Converting", SurfaceTableHeading);
}

// A triangle record: corners, then the eleven bytes that follow them.
static std::string Record(uint16_t a, uint16_t b, uint16_t c, std::initializer_list<int> rest) {
  // Le16 packs the three corner indices. Each entry of rest is then appended as one char, so
  // values such as 0x81 or 255 land as single bytes.
  std::string out = Le16({a, b, c});
  for (int byte : rest) out += static_cast<char>(byte);
  return out;
}

// A 2 by 2 square in the z = 0 plane, corners listed counter-clockwise from (-1, -1).
static const std::vector<lwob::Point> Square = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};

TEST(ObjectFile, ChunkTraceShowsWalkAndSkippedChunks) {
  Bytes base = Writer()
                   .Surfaces({"Body"})
                   .Points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}})
                   .Chunk("TEXT", Bytes(25, 'x'))  // odd size: one pad byte follows
                   .Chunk("pnts", Bytes(12, 0))
                   .Triangles({{0, 1, 2, 1}, {0, 3, 1, 1}, {0, 2, 3, 1}, {1, 3, 2, 1}})
                   .Build();
  Bytes trailing = base;
  // A tag and a size of 0xFFFFFFFF after the form's end. The expected trace shows no line for
  // them, so the walk stops at the form's own length.
  trailing.insert(trailing.end(), {'J', 'U', 'N', 'K', 0xFF, 0xFF, 0xFF, 0xFF});  // beyond the form
  // SRFS in this later object is expected as IGNORING: only the base frame's surfaces are taken.
  // Its degenerate triangles still give an OK POLS.
  Bytes later = Writer()
                    .Surfaces({"Body"})
                    .Points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 2}})
                    .Chunk("UVCV", {})
                    .Triangles({{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}})
                    .Build();
  // "-d" turns on the "Chunk ..." trace lines. The objects are named a.lwo and b.lwo in the order
  // given.
  RunResult run = Convert({trailing, later}, {"-d"});
  // Sizes traced: SRFS "Body" plus terminator is 5, padded to 6; PNTS is 4 points × 3 floats × 4
  // bytes = 48; POLS is 4 triangles × (count, three indices, surface) × 2 bytes = 40. TEXT reports
  // 25, without its pad byte.
  EXPECT_EQ(LoopOutput(run),
            "Converting a.lwo as frame 0...\n"
            "Chunk SRFS - 6 bytes - OK\n"
            "Chunk PNTS - 48 bytes - OK\n"
            "Chunk TEXT - 25 bytes - IGNORING\n"
            "Chunk pnts - 12 bytes - IGNORING\n"
            "Chunk POLS - 40 bytes - OK\n"
            "\nConverting b.lwo as frame 1...\n"
            "Chunk SRFS - 6 bytes - IGNORING\n"
            "Chunk PNTS - 48 bytes - OK\n"
            "Chunk UVCV - 0 bytes - IGNORING\n"
            "Chunk POLS - 40 bytes - OK\n");
}

TEST(ObjectFile, ObjectWithoutPointsOrPolygonsGivesNoFrame) {
  Bytes surfacesOnly = Writer().Surfaces({"A"}).Build();
  Bytes formTypeOnly = Writer().Build();
  Bytes noPolygons = Writer().Points({{0, 0, 0}}).Build();
  Bytes noPoints = Writer().Triangles({}).Build();
  // The first object gave the surfaces; the base frame's own are skipped.
  RunResult run = Convert({surfacesOnly, formTypeOnly, noPolygons, noPoints, Tetrahedron()}, {"-d"});
  // Each of the first four objects lacks points or polygons, so it prints "Can't read" and the
  // next object keeps frame 0. a.lwo's SRFS ("A" plus terminator, 2 bytes) was already taken, so
  // e.lwo's own is IGNORING.
  EXPECT_EQ(LoopOutput(run),
            "Converting a.lwo as frame 0...\nChunk SRFS - 2 bytes - OK\nCan't read a.lwo!\n"
            "\nConverting b.lwo as frame 0...\nCan't read b.lwo!\n"
            "\nConverting c.lwo as frame 0...\nChunk PNTS - 12 bytes - OK\nCan't read c.lwo!\n"
            "\nConverting d.lwo as frame 0...\nChunk POLS - 0 bytes - OK\nCan't read d.lwo!\n"
            "\nConverting e.lwo as frame 0...\nChunk SRFS - 6 bytes - IGNORING\nChunk PNTS - 48 bytes - OK\n"
            "Chunk POLS - 40 bytes - OK\n");
  // Unreadable objects do not fail the run.
  EXPECT_EQ(run.Status, 0);
}

TEST(ObjectFile, OverflowWarningIsStrictAndOncePerObject) {
  const std::string warning = "    WARNING - Vertex overflow -- model too large!\n";
  struct Case {
    std::vector<std::vector<lwob::Point>> PointChunks;
    bool Warns;
  };
  // The warning appears when a coordinate's magnitude exceeds 128: 128 itself passes, -128.5
  // warns. NaN compares false, so a chunk of only NaNs stays silent. Several large values still
  // give one line.
  const Case cases[] = {
      {{{{128.0f, -128.0f, 0}}}, false},
      {{{{0, 0, -128.5f}}}, true},
      {{{{200, 0, 0}, {0, 300, 0}, {0, 0, -400}}}, true},
      {{{{NAN, INFINITY, 0}}}, true},  // infinity is beyond 128, NaN is not
      {{{{NAN, -NAN, NAN}}}, false},
      {{{{0, 129, 0}}, {{0, 0, 0}}}, true},  // every PNTS chunk counts
  };
  for (const Case& c : cases) {
    Writer object;
    for (const auto& points : c.PointChunks) object.Points(points);
    // Both a.lwo and b.lwo are expected to carry the same warning, so it is printed per object,
    // not once per run.
    RunResult run = Convert({object.Triangles({}).Build(), object.Triangles({}).Build()});
    std::string perObject = c.Warns ? warning : "";
    EXPECT_EQ(LoopOutput(run), "Converting a.lwo as frame 0...\n" + perObject +
                                   "Converting b.lwo as frame 1...\n" + perObject);
  }
}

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
  RunResult run = ConvertInProcess(dir, {base, later});
  EXPECT_EQ(run.Status, 0);
  // A present UVCV mapping suppresses the no-texture warning.
  EXPECT_EQ(run.Out.find(NoTextureWarning), std::string::npos);
  std::string data = ReadFile(dir / "s_d.3d");
  // The data file's length is checked for four triangles before its records are compared.
  ASSERT_EQ(data.size(), DataFileBytes(4));
  // Texture bytes follow the two leading bytes as u,v per corner, truncated from value × 255. The
  // third record uses the later UVCV entry: 0.04 × 255 = 10.2 gives 10, and 0.05 × 255 = 12.75
  // gives 12.
  EXPECT_EQ(data.substr(DataHeaderBytes), Record(0, 1, 2, {0x81, 0, 0, 126, 127, 193, 255, 63, 0, 0}) +
                                 Record(0, 2, 3, {0, 1, 254, 127, 1, 127, 191, 127, 1, 0}) +
                                 Record(3, 2, 1, {18, 2, 2, 10, 5, 12, 7, 15, 2, 0}) +
                                 Record(1, 0, 3, {0x81, 3, 0, 0, 0, 0, 0, 0, 0, 0}));  // no record: no UVs
}

// Any texture byte that is not 0 counts: a cube mapped face by face has U 0
// at every first corner.
TEST(Texture, MappingCountsWhenAnyCornerHasATextureByte) {
  auto withUV = [](const std::vector<lwob::UVRecord>& records) {
    return Writer().Surfaces({"S"}).Points(Square).Triangles({{0, 1, 2, 1}, {0, 2, 3, 1}}).UVCV(records).Build();
  };
  struct Case {
    Bytes Object;
    bool Mapped;
  };
  const Case cases[] = {
      {withUV({{0, {0, 0, 0}, {0, 0, 0}}, {1, {0.001f, 0.003f, 0}, {0, 0.0039f, 0}}}), false},  // every byte 0
      {withUV({{0, {0, 1, 1}, {1, 1, 1}}, {1, {0, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}}}), true},
      {withUV({{1, {0, 0, 0}, {0, 0, 0.004f}}}), true},  // one V byte of 1
  };
  for (size_t i = 0; i < std::size(cases); i++) {
    TempDir dir;
    // The case index is streamed so a failure names its case.
    EXPECT_EQ(ConvertInProcess(dir, {cases[i].Object}).Out.find(NoTextureWarning) == std::string::npos, cases[i].Mapped)
        << i;
  }
}

TEST(Texture, ChunksAfterAFrameLessFirstObjectAreSkipped) {
  TempDir dir;
  // Points without polygons give no frame. The textured object then becomes frame 0, yet its UVCV
  // and UVIM are skipped and all its texture bytes stay 0.
  Bytes noFrame = Writer().Points(Square).Build();
  Bytes textured = Writer()
                       .Surfaces({"S"})
                       .Points(Square)
                       .Triangles({{0, 1, 2, 0}})
                       .UVCV({{0, {1, 1, 1}, {1, 1, 1}}})
                       .UVIM({"S.pcx"})
                       .Build();
  RunResult run = ConvertInProcess(dir, {noFrame, textured});
  EXPECT_EQ(run.Status, 0);
  EXPECT_NE(run.Out.find(NoTextureWarning), std::string::npos);
  EXPECT_EQ(ReadFile(dir / "s_d.3d").substr(DataHeaderBytes), Record(0, 1, 2, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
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
  ASSERT_EQ(ConvertInProcess(dir, {base}).Status, 0);
  // The UVCV value 1 becomes byte 255 for the first record. The triangle on surface 2, present
  // only in the POLS read after UVCV, keeps zero texture bytes.
  EXPECT_EQ(ReadFile(dir / "s_d.3d").substr(DataHeaderBytes), Record(0, 1, 2, {1, 0, 255, 255, 255, 255, 255, 255, 0, 0}) +
                                                     Record(0, 2, 3, {2, 1, 0, 0, 0, 0, 0, 0, 1, 0}));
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
  RunResult run = ConvertInProcess(dir, {object});
  EXPECT_EQ(run.Status, 0);
  // u 0.5 × 255 = 127.5 truncates to 127 in triangle 1's first texture byte.
  EXPECT_EQ(static_cast<uint8_t>(ReadFile(dir / "s_d.3d")[TriangleAt(1, FirstTextureByte)]), 127);
}
