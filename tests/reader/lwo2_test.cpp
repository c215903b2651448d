#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "in_process.h"
#include "lwo2_writer.h"

using lwob::Bytes;
using lwob::Lwo2Writer;

static const std::string Parsing = Banner + "Parsing script s.mfs...\n";

using Triangle = DataTriangle;

// The texture bytes of a triangle: U0 V0 U1 V1 U2 V2.
static std::vector<int> UVs(const Triangle& t) {
  return std::vector<int>(t.Rest.begin() + 2, t.Rest.begin() + 8);
}

static const std::vector<lwob::Point> Square = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};

// A square of two triangles on surface "Skin", UV mapped by "Map" through
// its image block, with the image "C:/art/skin.tga" in clip 1.
static Lwo2Writer TexturedSquare() {
  Lwo2Writer object;
  object.Tags({"Skin"})
      .Layer(0)
      .Points(Square)
      .VertexMap("Map", {{0, 0.25f, 0.5f}, {1, 1, 0}, {2, 1, 1}, {3, 0, 1}})
      .Polygons({{0, 1, 2}, {0, 2, 3}})
      .PolygonTags({{0, 0}, {1, 0}})
      .StillClip(1, "C:/art/skin.tga")
      .Surface("Skin", lwob::Block({.Map = "Map"}));
  return object;
}

static void Convert(Converted& c, const std::vector<Bytes>& objects, const std::vector<std::string>& options = {}) {
  c.Run = ConvertInProcess(c.Dir, objects, options);
  c.Triangles = DataTriangles(ReadFile(c.Dir / "s_d.3d"));
}

TEST(Lwo2, TexturedSquareByteForByte) {
  Converted c;
  Convert(c, {TexturedSquare().Build()});
  ASSERT_EQ(c.Run.Status, 0) << c.Run.Out;
  EXPECT_EQ(c.Run.Out.find(NoTextureWarning), std::string::npos);
  EXPECT_EQ(SurfaceTableRows(c.Run), "00  skin                           \n");
  ASSERT_EQ(c.Triangles.size(), 2u);
  // V is flipped: (u, v) gives the bytes u x 255 and (1 - v) x 255.
  EXPECT_EQ(c.Triangles[0].Corners, (std::array<uint16_t, 3>{0, 1, 2}));
  EXPECT_EQ(c.Triangles[0].Rest, (std::vector<int>{0, 0, 63, 127, 255, 255, 255, 0, 0, 0}));
  EXPECT_EQ(c.Triangles[1].Rest, (std::vector<int>{0, 1, 63, 127, 255, 0, 0, 0, 0, 0}));
  EXPECT_NE(ReadFile(c.Dir / "s.uc").find("FILE=Models\\skin.pcx"), std::string::npos);
  // The aniv file holds the points as an LWOB object's would be held.
  EXPECT_EQ(ReadFile(c.Dir / "s_a.3d").size(), 4u + 4 * 8);
}

TEST(Lwo2, ChunkTraceInBaseAndLaterFrames) {
  Bytes object = Lwo2Writer()
                     .Tags({"A"})
                     .Layer(0)
                     .Points(Square)
                     .Chunk("BBOX", Bytes(24, 0))
                     .VertexMap("Map", {{0, 0.5f, 0.5f}})
                     .VertexMap("Weights", {}, "WGHT")
                     .Polygons({{0, 1, 2}})
                     .PolygonTags({{0, 0}})
                     .PolygonTags({{0, 0}}, "COLR")
                     .CornerMap("Map", {{0, 0, 0.25f, 0.25f}})
                     .Polygons({{0, 1}}, "CURV")
                     .PolygonTags({{0, 0}})  // tags the curve
                     .CornerMap("Map", {{0, 0, 1, 1}})
                     .StillClip(1, "a.png")
                     .Surface("A")
                     .Build();
  TempDir dir;
  RunResult run = ConvertInProcess(dir, {object, object}, {"-d"});
  const std::string walk =
      "Chunk TAGS - 2 bytes - %\n"
      "Chunk LAYR - 22 bytes - OK\n"
      "Chunk PNTS - 48 bytes - OK\n"
      "Chunk BBOX - 24 bytes - IGNORING\n"
      "Chunk VMAP - 20 bytes - %\n"
      "Chunk VMAP - 14 bytes - IGNORING\n"
      "Chunk POLS - 12 bytes - OK\n"
      "Chunk PTAG - 8 bytes - %\n"
      "Chunk PTAG - 8 bytes - IGNORING\n"
      "Chunk VMAD - 22 bytes - %\n"
      "Chunk POLS - 10 bytes - IGNORING\n"
      "Chunk PTAG - 8 bytes - IGNORING\n"
      "Chunk VMAD - 22 bytes - IGNORING\n"
      "Chunk CLIP - 16 bytes - %\n"
      "Chunk SURF - 4 bytes - %\n";
  auto frame = [&](const std::string& verdict) {
    std::string text = walk;
    for (size_t at; (at = text.find('%')) != std::string::npos;) text.replace(at, 1, verdict);
    return text;
  };
  EXPECT_EQ(Between(run.Out, "\nConverting", SurfaceTableHeading),
            "\nConverting a.lwo as frame 0...\n" + frame("OK") + "\nConverting b.lwo as frame 1...\n" + frame("IGNORING"));
  EXPECT_EQ(run.Status, 0) << run.Out;
}

// Layers join into one mesh in file order, each indexing its own points and
// its latest POLS chunk; indices may be 4 bytes wide; PTCH and SUBD cages are
// read as faces, other types are skipped with the tags that refer to them.
TEST(Lwo2, LayersWideIndicesAndPolygonTypes) {
  Bytes object = Lwo2Writer()
                     .Tags({"A", "B"})
                     .Layer(0)
                     .Points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}})
                     .Polygons({{0, 1, 2}})
                     .Layer(1)
                     .Points({{2, 0, 0}, {3, 0, 0}, {3, 1, 0}, {2, 1, 0}})
                     .WideIndices()
                     .Polygons({{0, 1, 2}, {0, 2, 3}}, "PTCH")
                     .PolygonTags({{1, 1}})
                     .Polygons({{0, 1}}, "CURV")
                     .PolygonTags({{0, 0}})  // names the curve, not a face
                     .Layer(2)
                     .Points({{4, 0, 0}, {5, 0, 0}, {5, 1, 0}})
                     .Polygons({{2, 1, 0}}, "SUBD", 0x3F)  // flags in the count's high bits
                     .VertexMap("Map", {{0, 0.5f, 0.5f}})
                     .Build();
  Converted c;
  Convert(c, {object});
  ASSERT_EQ(c.Run.Status, 0) << c.Run.Out;
  EXPECT_NE(c.Run.Out.find("\n1 frames -- 10 vertices and 4 tris per frame\n"), std::string::npos);
  ASSERT_EQ(c.Triangles.size(), 4u);
  const std::vector<std::array<uint16_t, 3>> corners = {{0, 1, 2}, {3, 4, 5}, {3, 5, 6}, {9, 8, 7}};
  EXPECT_EQ(CornersOf(c.Triangles), corners);
  // Texture numbers: the PTCH polygon 1 is B's; the rest are untagged, on "Default".
  std::vector<int> textures;
  for (const Triangle& t : c.Triangles) textures.push_back(t.Rest[8]);
  EXPECT_EQ(textures, (std::vector<int>{1, 1, 0, 1}));
  EXPECT_EQ(SurfaceTableRows(c.Run), "00  (null)                         \n01  (null)                         \n");
  // Layer 2's first point is vertex 7: (4, 0, 0) is X -1024.
  std::string aniv = ReadFile(c.Dir / "s_a.3d");
  EXPECT_EQ(static_cast<int16_t>(LittleWord(aniv, VertexAt(7))), -1024);
}

TEST(Lwo2, PolygonsOfOtherCornerCounts) {
  auto object = [](const std::vector<std::vector<uint32_t>>& polygons) {
    return Lwo2Writer()
        .Tags({"A", "B"})
        .Points(Square)
        .VertexMap("Map", {{0, 0.5f, 0.5f}, {1, 0.5f, 0.5f}})
        .Polygons(polygons)
        .PolygonTags({{2, 1}})
        .Build();
  };
  // The 2-corner polygon is dropped but still counts for PTAG, so
  // the quad, polygon 2, is B's.
  Converted split;
  Convert(split, {object({{0, 1, 2}, {0, 1}, {0, 1, 2, 3}})}, {"-t"});
  ASSERT_EQ(split.Run.Status, 0) << split.Run.Out;
  ASSERT_EQ(split.Triangles.size(), 3u);
  EXPECT_EQ(CornersOf(split.Triangles), (std::vector<std::array<uint16_t, 3>>{{0, 1, 2}, {0, 1, 2}, {0, 2, 3}}));
  std::vector<int> textures;
  for (const Triangle& t : split.Triangles) textures.push_back(t.Rest[8]);
  EXPECT_EQ(textures, (std::vector<int>{1, 0, 0}));  // "Default" comes after B
}

// Surfaces are the tags that name polygons or that a SURF chunk describes,
// in the order of TAGS, then "Default" for untagged polygons. SIDE 3 makes a
// surface two-sided unless its name already chose masked or translucent.
TEST(Lwo2, SurfacesComeFromTagsInTheirOrder) {
  Bytes object = Lwo2Writer()
                     .Tags({"Zeta_DD", "Alpha", "Unused", "Beta_LU_NS"})
                     .Points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}})
                     .VertexMap("Map", {{0, 0.5f, 0.5f}})
                     .Polygons({{0, 1, 2}, {0, 1, 2}, {0, 1, 2}, {0, 1, 2}})
                     .PolygonTags({{0, 3}, {1, 0}, {3, 1}})
                     .PolygonTags({{2, 2}}, "COLR")  // makes no surface
                     .Surface("Alpha", lwob::Side(3))
                     .Surface("Beta_LU_NS", lwob::Side(3))
                     .Surface("Unused", lwob::Side(3))  // no polygon uses it, yet it keeps its slot
                     .Surface("Stray", lwob::Side(3))   // not in TAGS: no surface
                     .Build();
  Converted c;
  Convert(c, {object});
  ASSERT_EQ(c.Run.Status, 0) << c.Run.Out;
  EXPECT_EQ(SurfaceTableRows(c.Run), "00  (null)                         2-SIDED, \n"
                                "01  (null)                         2-SIDED, \n"
                                "02  (null)                         2-SIDED, \n"
                                "03  (null)                         TRANSLUCENT, NO FILTERING, \n"
                                "04  (null)                         \n");
  std::vector<int> textures;
  for (const Triangle& t : c.Triangles) textures.push_back(t.Rest[8]);
  EXPECT_EQ(textures, (std::vector<int>{3, 0, 4, 1}));
  EXPECT_EQ(c.Triangles[0].Rest[0], 2 | 128);

  // Sixteen surfaces fit.
  std::vector<std::string> tags;
  std::vector<std::pair<uint32_t, uint16_t>> entries;
  std::vector<std::vector<uint32_t>> polygons;
  for (uint16_t i = 0; i < 16; i++) {
    tags.push_back("S" + std::to_string(i));
    entries.push_back({i, i});
    polygons.push_back({0, 1, 2});
  }
  auto sixteen = [&](size_t extra) {
    std::vector<std::vector<uint32_t>> all = polygons;
    all.resize(polygons.size() + extra, {0, 1, 2});
    return Lwo2Writer().Tags(tags).Points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}).Polygons(all).PolygonTags(entries).Build();
  };
  Converted full;
  Convert(full, {sixteen(0)});
  EXPECT_EQ(full.Run.Status, 0);
}

// One triangle on surface "S" with three texture maps, converted with the
// surface's sub-chunks and any chunks more.
static std::unique_ptr<Converted> OneTriangle(const Bytes& surface,
                                              const std::function<void(Lwo2Writer&)>& more = {}) {
  Lwo2Writer object;
  object.Tags({"S"})
      .Points({{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}})
      .VertexMap("First", {{0, 0.25f, 0.25f}, {1, 0.5f, 0.5f}, {2, 0.75f, 0.125f}})
      .VertexMap("Second", {{0, 0.125f, 0.75f}, {1, 1, 0}, {2, 0, 1}})
      .VertexMap("Third", {{0, 0.5f, 0.5f}})
      .Polygons({{0, 1, 2}})
      .PolygonTags({{0, 0}})
      .StillClip(1, "s.png");
  if (more) more(object);
  object.Surface("S", surface);
  auto c = std::make_unique<Converted>();
  Convert(*c, {object.Build()});
  return c;
}

TEST(Lwo2, TextureCoordinateSources) {
  using lwob::Block;
  const std::vector<int> first = {63, 191, 127, 127, 191, 223};  // u x 255, (1 - v) x 255
  const std::vector<int> second = {31, 63, 255, 255, 0, 0};
  const std::vector<int> none = {0, 0, 0, 0, 0, 0};
  struct Case {
    const char* Name;
    Bytes Surface;
    std::vector<int> Expected;
  };
  const Case cases[] = {
      {"no image block: the first map", {}, first},
      {"a UV block names its map", Block({.Map = "Second"}), second},
      {"a UV block without a map name", Block({}), first},
      {"a point the map lacks counts as (0, 0)", Block({.Map = "Third"}), {127, 127, 0, 255, 0, 255}},
      {"the first enabled colour block counts",
       lwob::Concat({Block({.Enabled = 0, .Projection = 0}), Block({.Channel = "BUMP", .Projection = 0}),
                     Block({.Map = "Second"}), Block({.Map = "First"})}),
       second},
      // A block that neither names a clip nor is UV projected is no image.
      {"a planar block whose IMAG names no clip", Block({.Projection = 0, .Clip = 7, .Map = "Second"}), first},
      {"IMAG 0 names no clip", Block({.Projection = 0, .Clip = 0, .Map = "Second"}), first},
      {"the first block that names a clip or is UV projected",
       lwob::Concat({Block({.Projection = 0, .Clip = 7}), Block({.Map = "Second"})}), second},
  };
  for (const Case& c : cases) {
    std::unique_ptr<Converted> converted = OneTriangle(c.Surface);
    ASSERT_EQ(converted->Run.Status, 0) << c.Name << converted->Run.Out;
    ASSERT_EQ(converted->Triangles.size(), 1u);
    EXPECT_EQ(UVs(converted->Triangles[0]), c.Expected) << c.Name;
    EXPECT_EQ(converted->Run.Out.find("not UV mapped"), std::string::npos) << c.Name;
  }
}

// The file's first map is the first that a VMAP or a VMAD chunk names.
TEST(Lwo2, FirstMapMayBeACornerMap) {
  Lwo2Writer object;
  object.Tags({"S"})
      .Points({{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}})
      .Polygons({{0, 1, 2}})
      .PolygonTags({{0, 0}})
      .CornerMap("Corners", {{1, 0, 0.5f, 0.75f}})
      .VertexMap("Points", {{0, 0.25f, 0.25f}, {1, 0.25f, 0.25f}, {2, 0.25f, 0.25f}});
  Converted c;
  Convert(c, {object.Build()});
  ASSERT_EQ(c.Run.Status, 0) << c.Run.Out;
  EXPECT_EQ(UVs(c.Triangles[0]), (std::vector<int>{0, 255, 127, 63, 0, 255}));
}

// Without any texture map, every triangle still takes its surface's slot and
// attribute byte; its texture bytes are 0.
TEST(Lwo2, SurfacesWithoutAMapKeepTheirSlotsAndAttributes) {
  Bytes object = Lwo2Writer()
                     .Tags({"Body", "Glass_LU", "Visor"})
                     .Points(Square)
                     .Polygons({{0, 1, 2}, {0, 2, 3}, {1, 2, 3}, {0, 1, 3}})
                     .PolygonTags({{0, 1}, {1, 0}, {2, 2}})
                     .Surface("Visor", lwob::Side(3))
                     .Build();
  Converted c;
  Convert(c, {object});
  ASSERT_EQ(c.Run.Status, 0) << c.Run.Out;
  EXPECT_EQ(SurfaceTableRows(c.Run), "00  (null)                         \n"
                                "01  (null)                         TRANSLUCENT, \n"
                                "02  (null)                         2-SIDED, \n"
                                "03  (null)                         \n");
  std::vector<std::vector<int>> rests;
  for (const Triangle& t : c.Triangles) rests.push_back(t.Rest);
  EXPECT_EQ(rests, (std::vector<std::vector<int>>{{2, 0, 0, 0, 0, 0, 0, 0, 1, 0},
                                                  {0, 1, 0, 0, 0, 0, 0, 0, 0, 0},
                                                  {1, 2, 0, 0, 0, 0, 0, 0, 2, 0},
                                                  {0, 3, 0, 0, 0, 0, 0, 0, 3, 0}}));
  EXPECT_NE(c.Run.Out.find(NoTextureWarning), std::string::npos);
}

// When the first object gives no frame, the base frame is read without
// surfaces: its triangles keep 0 in both bytes.
TEST(Lwo2, BaseFrameWithoutSurfacesKeepsZeroBytes) {
  Bytes noFrame = Lwo2Writer().Tags({"A"}).Points(Square).Build();
  Bytes object = Lwo2Writer().Tags({"A_DD"}).Points(Square).Polygons({{0, 1, 2}}).PolygonTags({{0, 0}}).Build();
  Converted c;
  Convert(c, {noFrame, object});
  ASSERT_EQ(c.Run.Status, 0) << c.Run.Out;
  EXPECT_EQ(c.Triangles[0].Rest, (std::vector<int>(10, 0)));
}

TEST(Lwo2, CornerValuesOverrideThePointsOfTheirMap) {
  std::unique_ptr<Converted> c = OneTriangle({}, [](Lwo2Writer& object) {
    object.CornerMap("First", {{1, 0, 0.5f, 0.75f}});   // the surface's map: point 1 in polygon 0
    object.CornerMap("Second", {{2, 0, 0.5f, 0.75f}});  // another map: no effect
  });
  ASSERT_EQ(c->Run.Status, 0) << c->Run.Out;
  EXPECT_EQ(UVs(c->Triangles[0]), (std::vector<int>{63, 191, 127, 63, 191, 223}));
}

TEST(Lwo2, FrontProjectionGivesNoCoordinatesAndAWarning) {
  std::unique_ptr<Converted> front = OneTriangle(lwob::Block({.Projection = 4, .Map = "Second"}));
  EXPECT_EQ(Between(front->Run.Out, "Converting", SurfaceTableHeading),
            "Converting a.lwo as frame 0...\n    WARNING - Surface S is not UV mapped - no texture coordinates!\n");
  EXPECT_EQ(UVs(front->Triangles[0]), (std::vector<int>(6, 0)));
  EXPECT_NE(front->Run.Out.find(NoTextureWarning), std::string::npos);
  EXPECT_TRUE(front->Run.Out.ends_with("\n2 WARNINGS!\n")) << front->Run.Out;  // counted like the others
  // A map named by the block that the file lacks: no coordinates, no warning.
  std::unique_ptr<Converted> missing = OneTriangle(lwob::Block({.Map = "Nowhere"}));
  EXPECT_EQ(UVs(missing->Triangles[0]), (std::vector<int>(6, 0)));
  EXPECT_EQ(missing->Run.Out.find("not UV mapped"), std::string::npos);
}

TEST(Lwo2, TextureNamesFromClips) {
  using lwob::SubChunk;
  struct Case {
    Bytes Clip;      // the sub-chunks of the CLIP
    uint32_t Image;  // the block's IMAG
    std::string Row;
    uint32_t Index = 1;  // the CLIP's
  };
  const Case cases[] = {
      {SubChunk("STIL", lwob::String("C:\\Art\\Skins\\Body.old.tga")), 1, "Body"},
      {SubChunk("STIL", lwob::String("Images:Body.iff")), 1, "Body"},
      {SubChunk("STIL", lwob::String("textures.v2/body.png")), 1, "body"},
      {SubChunk("STIL", lwob::String("Plain")), 1, "Plain"},
      {SubChunk("STIL", lwob::String("")), 1, ""},
      {lwob::Concat({SubChunk("ISEQ", Bytes(8, 0)), SubChunk("STIL", lwob::String("x.png"))}), 1, "(null)"},
      {SubChunk("XREF", Bytes(6, 0)), 1, "(null)"},
      {SubChunk("STIL", lwob::String("x.png")), 0, "(null)"},  // no CLIP 0
      {SubChunk("STIL", lwob::String("x.png")), 2, "(null)"},  // no CLIP 2
      {SubChunk("STIL", lwob::String("Zero.png")), 0, "Zero", 0},  // clips numbered from 0
  };
  for (const Case& c : cases) {
    Bytes object = Lwo2Writer()
                       .Tags({"S"})
                       .Points({{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}})
                       .VertexMap("Map", {{0, 0.5f, 0.5f}})
                       .Polygons({{0, 1, 2}})
                       .PolygonTags({{0, 0}})
                       .Clip(c.Index, c.Clip)
                       .Surface("S", lwob::Block({.Clip = c.Image}))
                       .Build();
    Converted converted;
    Convert(converted, {object});
    ASSERT_EQ(converted.Run.Status, 0) << converted.Run.Out;
    std::string row = c.Row + std::string(c.Row.size() < 30 ? 30 - c.Row.size() : 0, ' ');
    EXPECT_EQ(SurfaceTableRows(converted.Run), "00  " + row + " \n") << c.Row;
  }
}

TEST(Lwo2, LaterFramesAndMixedScripts) {
  Bytes lwo2 = TexturedSquare().Build();
  Bytes lwob = lwob::Writer().Points(Square).Triangles({{0, 1, 2, 1}, {0, 2, 3, 1}}).Build();
  Bytes texturedLwob = lwob::Writer()
                           .Surfaces({"Skin"})
                           .Points(Square)
                           .Triangles({{0, 1, 2, 1}, {0, 2, 3, 1}})
                           .UVCV({{0, {0.5f, 0.5f, 0.5f}, {0, 0, 0}}})
                           .Build();
  Bytes moved = Lwo2Writer().Points({{-2, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}).Polygons({{0, 1, 2}, {0, 2, 3}}).Build();
  {
    Converted c;
    Convert(c, {lwo2, lwob, moved});
    ASSERT_EQ(c.Run.Status, 0) << c.Run.Out;
    EXPECT_NE(c.Run.Out.find("\n3 frames -- 4 vertices and 2 tris per frame\n"), std::string::npos);
    EXPECT_EQ(static_cast<int16_t>(LittleWord(ReadFile(c.Dir / "s_a.3d"), VertexAt(2 * 4))), 512);  // frame 2's -2.0
    EXPECT_EQ(c.Triangles[0].Rest[2], 63);  // the base frame's coordinates
  }
  {
    Converted c;
    Convert(c, {texturedLwob, lwo2});
    ASSERT_EQ(c.Run.Status, 0) << c.Run.Out;
    EXPECT_EQ(UVs(c.Triangles[0]), (std::vector<int>{127, 0, 127, 0, 127, 0}));
  }
}

// A triangle corner as the model files hold it, in object units and
// assimp's axes, and a texture corner in bytes (-1: the model has none).
struct Corner {
  std::array<double, 3> Position;
  int U, V;
};

static bool Near(const Corner& a, const Corner& b) {
  for (int axis = 0; axis < 3; axis++)
    if (std::fabs(a.Position[axis] - b.Position[axis]) > 1.0 / 256 + 1e-6) return false;
  return std::abs(a.U - b.U) <= 1 && std::abs(a.V - b.V) <= 1;
}

// Every corner of one list has one near it in the other.
static void ExpectSameCorners(const std::vector<Corner>& ours, const std::vector<Corner>& theirs, const char* name) {
  auto covered = [](const std::vector<Corner>& from, const std::vector<Corner>& in) {
    size_t missing = 0;
    for (const Corner& corner : from)
      missing += std::none_of(in.begin(), in.end(), [&](const Corner& other) { return Near(corner, other); });
    return missing;
  };
  EXPECT_EQ(covered(ours, theirs), 0u) << name << ": corners we wrote that assimp does not report";
  EXPECT_EQ(covered(theirs, ours), 0u) << name << ": corners assimp reports that we did not write";
}

// The real LWO2 objects convert, and what we wrote of every polygon corner
// matches what Debian's assimp reads from them: positions after our axis
// change (it gives the file's x, y and -z), texture coordinates after our V
// flip (it gives them as stored), as sets of corners.
TEST(Lwo2, RealSamplesMatchAssimp) {
  struct Case {
    const char* Name;
    int Vertices, Triangles;
    std::string Rows;
  };
  std::string sixteen;
  for (int i = 0; i < 16; i++) sixteen += (i < 10 ? "0" : "") + std::to_string(i) + "  uvtest                         \n";
  const Case cases[] = {
      {"boxuv.lwo", 24, 12, "00  boxuv                          \n"},
      {"uvtest.lwo", 64, 32, sixteen},
      {"concave_polygon.lwo", 64, 64, "00  (null)                         \n"},
      {"sphere_with_mat_gloss_10pc.lwo", 266, 528, "00  (null)                         \n"},
  };
  const std::string assimp = FindProgram("assimp");
  for (const Case& c : cases) {
    fs::path object = RealData(std::string("lwo2/") + c.Name);
    SKIP_WITHOUT_REAL_DATA(object);
    TempDir dir;
    fs::copy_file(object, dir / "a.lwo");
    WriteFile(dir / "s.mfs", Script({"a.lwo"}));
    RunResult run = RunInProcess(dir.Path(), {"-t", "s.mfs"});
    ASSERT_EQ(run.Status, 0) << c.Name << run.Out;
    EXPECT_NE(run.Out.find(std::to_string(c.Vertices) + " vertices and " + std::to_string(c.Triangles) + " tris"),
              std::string::npos)
        << run.Out;
    EXPECT_EQ(SurfaceTableRows(run), c.Rows) << c.Name;
    if (assimp.empty()) continue;

    std::vector<Triangle> triangles = DataTriangles(ReadFile(dir / "s_d.3d"));
    std::string aniv = ReadFile(dir / "s_a.3d");
    const bool textured = run.Out.find(NoTextureWarning) == std::string::npos;
    std::vector<Corner> ours;
    for (const Triangle& t : triangles)
      for (int k = 0; k < 3; k++) {
        auto axis = [&](int a) { return static_cast<int16_t>(LittleWord(aniv, VertexAt(t.Corners[k]) + 2 * a)) / 256.0; };
        // Output X is -x, Y is z, Z is y; assimp gives (x, y, -z).
        ours.push_back({{-axis(0), axis(2), -axis(1)}, textured ? t.Rest[2 + 2 * k] : -1, textured ? t.Rest[3 + 2 * k] : -1});
      }
    ASSERT_EQ(RunProgram(assimp, dir.Path(), {"export", "a.lwo", "out.obj"}).Status, 0) << c.Name;
    ObjFile obj = ReadObj(dir / "out.obj");
    std::vector<Corner> theirs;
    for (const auto& face : obj.Faces)
      for (const ObjCorner& corner : face) {
        Corner read{obj.Positions.at(corner.Position), -1, -1};
        if (textured && corner.TexCoord >= 0) {
          const auto& [u, v] = obj.TexCoords.at(corner.TexCoord);
          read.U = static_cast<int>(u * 255);
          read.V = static_cast<int>((1 - v) * 255);
        }
        theirs.push_back(read);
      }
    ExpectSameCorners(ours, theirs, c.Name);
  }
}
