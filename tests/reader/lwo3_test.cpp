// LWO3 objects, the format of today's LightWave: real files and fixtures
// built in code, converted in this process.
#include <gtest/gtest.h>

#include <bit>
#include <map>

#include "in_process.h"
#include "lwo3_writer.h"

using lwob::Bytes;
using lwob::Lwo2Writer;

namespace {


// A square of two triangles, its points' UV map "Map", its polygons tagged
// with surface "Skin".
Lwo2Writer Square() {
  // Returns the writer before Build so each test can append its own CLIP and SURF chunks with Raw
  // and pick the form type; the polygons start at point 1, so polygon 0 is 1-2-3 and polygon 1 is
  // 1-3-0.
  Lwo2Writer object;
  object.Tags({"Skin"})
      .Layer(0)
      .Points({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}})
      .VertexMap("Map", {{0, 0.25f, 0.25f}, {1, 0.75f, 0.25f}, {2, 0.75f, 0.75f}, {3, 0.25f, 0.75f}})
      .VertexMap("Other", {{0, 0.5f, 0.5f}, {1, 0.5f, 0.5f}, {2, 0.5f, 0.5f}, {3, 0.5f, 0.5f}})
      .Polygons({{1, 2, 3}, {1, 3, 0}})
      .PolygonTags({{0, 0}, {1, 0}});
  return object;
}
// Expected bytes per triangle, U then V per corner, as u x 255 and (1 - v) x 255 truncated. For
// example, point 1 on "Map" is (0.75, 0.25), which gives 191.25 and 191.25, so 191 and 191. Point
// 3 is (0.25, 0.75), which gives 63 and 63.
const std::vector<std::vector<int>> OnMap = {{191, 191, 191, 63, 63, 63}, {191, 191, 63, 63, 63, 191}};
// Every point of "Other" is (0.5, 0.5), and 127.5 truncates to 127 in both bytes.
const std::vector<std::vector<int>> OnOther = {{127, 127, 127, 127, 127, 127}, {127, 127, 127, 127, 127, 127}};

// The surface whose material is "Standard (1)", with the given data.
Bytes MaterialSurface(const Bytes& materialData, const std::vector<lwob::Lwo3Node>& more = {},
                      const std::vector<lwob::Lwo3Link>& moreLinks = {}) {
  // The "Surface" node comes first and "Standard (1)" holds the given material data; extra nodes
  // from the caller are appended after these two.
  std::vector<lwob::Lwo3Node> nodes = {{"Surface", "Surface", {}}, {"Standard", "Standard (1)", materialData}};
  nodes.insert(nodes.end(), more.begin(), more.end());
  // A link reads as node, input, source: the Surface node's Material input takes "Standard (1)".
  // Extra links from the caller join this one.
  std::vector<lwob::Lwo3Link> links = {{"Surface", "Material", "Standard (1)"}};
  links.insert(links.end(), moreLinks.begin(), moreLinks.end());
  return lwob::Lwo3Surface("Skin", {lwob::Nodes(nodes, links)});
}

// Material data whose Color attribute has exactly one layer, built from the given image block.
Bytes ColourLayer(const lwob::ImageBlock& block) {
  return lwob::MaterialData({{"Color", {lwob::Lwo3Layer(block)}}});
}

}  // namespace

TEST(Lwo3, TextureLayerOfTheMaterialsColour) {
  Bytes object = Square()
                     .Raw(lwob::Lwo3Clip(1, "C:Art/Skin.v2.png"))
                     .Raw(MaterialSurface(ColourLayer({.Clip = 1, .Map = "Map"})))
                     .Build({}, "LWO3");
  // "-d" turns on the chunk trace that the checks below search for.
  auto c = ConvertToTriangles({object}, {"-d"});
  ASSERT_EQ(c->Run.Status, 0) << c->Run.Out;
  EXPECT_EQ(c->TextureBytes(), OnMap);
  EXPECT_EQ(SurfaceTableRows(c->Run), "00  Skin                           \n");
  // A FORM of the file is traced by its type.
  EXPECT_NE(c->Run.Out.find("Chunk CLIP - "), std::string::npos) << c->Run.Out;
  EXPECT_NE(c->Run.Out.find("Chunk SURF - "), std::string::npos) << c->Run.Out;
  // The nested forms show up in the trace by their own types, CLIP and SURF, and never as FORM.
  EXPECT_EQ(c->Run.Out.find("Chunk FORM"), std::string::npos) << c->Run.Out;
}

TEST(Lwo3, ImageNodeOnTheColourInputComesFirst) {
  // The node holds its image; the material's own layer names another.
  const std::vector<lwob::Lwo3Node> image = {{"Image", "Image (1)", lwob::ImageNodeData(5, "Images/Node.tga", "Other")}};
  Bytes object = Square()
                     .Raw(lwob::Lwo3Clip(1, "Layer.png"))
                     .Raw(MaterialSurface(ColourLayer({.Clip = 1, .Map = "Map"}), image,
                                          {{"Standard (1)", "Color", "Image (1)"}}))
                     .Build({}, "LWO3");
  auto c = ConvertToTriangles({object});
  ASSERT_EQ(c->Run.Status, 0) << c->Run.Out;
  // The row is the node's image name with its directory and extension dropped, so
  // "Images/Node.tga" appears as "Node". Clip 1's "Layer.png" is not used.
  EXPECT_EQ(SurfaceTableRows(c->Run), "00  Node                           \n");
  EXPECT_EQ(c->TextureBytes(), OnOther);
  // Projected otherwise, the node's image is imported with a warning.
  const std::vector<lwob::Lwo3Node> planar = {{"Image", "Image (1)", lwob::ImageNodeData(0, "Node.tga", "")}};
  object = Square()
               .Raw(MaterialSurface({}, planar, {{"Standard (1)", "Color", "Image (1)"}}))
               .Build({}, "LWO3");
  // This object has no CLIP chunk at all; the name still comes from the node's own path.
  c = ConvertToTriangles({object});
  EXPECT_NE(c->Run.Out.find("    WARNING - Surface Skin is not UV mapped - no texture coordinates!\n"),
            std::string::npos)
      << c->Run.Out;
  EXPECT_EQ(SurfaceTableRows(c->Run), "00  Node                           \n");
}

// The material node is the one that the surface's Material input takes; a
// node of the same kind beside it, and layers of other attributes with
// clips of their own (a reflection map), play no part.
TEST(Lwo3, OnlyTheConnectedMaterialsColourCounts) {
  const Bytes material =
      lwob::MaterialData({{"Reflection", {lwob::Lwo3Layer({.Clip = 2, .Map = "Other"})}},
                          {"Color", {lwob::Lwo3Layer({.Enabled = 0, .Clip = 2}), lwob::Lwo3Layer({.Clip = 1, .Map = "Map"})}}});
  // This node is of the same kind and names clip 2 and "Other". Nothing links to it, so it must
  // leave both the row and the bytes untouched.
  const std::vector<lwob::Lwo3Node> unconnected = {{"Standard", "Standard (2)", ColourLayer({.Clip = 2, .Map = "Other"})}};
  Bytes object = Square()
                     .Raw(lwob::Lwo3Clip(1, "Skin.png"))
                     .Raw(lwob::Lwo3Clip(2, "Chrome.png"))
                     .Raw(lwob::Lwo3Surface("Skin", {lwob::Nodes({unconnected[0], {"Standard", "Standard (1)", material},
                                                                  {"Surface", "Surface", {}}},
                                                                 {{"Surface", "Material", "Standard (1)"}})}))
                     .Build({}, "LWO3");
  auto c = ConvertToTriangles({object});
  ASSERT_EQ(c->Run.Status, 0) << c->Run.Out;
  EXPECT_EQ(SurfaceTableRows(c->Run), "00  Skin                           \n");
  EXPECT_EQ(c->TextureBytes(), OnMap);
}

TEST(Lwo3, SurfacesWithoutAnImage) {
  struct Case {
    const char* What;
    Bytes Surface;
  };
  // In each case no image is found. Each case must still give a "(null)" row and coordinates from
  // "Map", the first VMAP in Square.
  const Case cases[] = {
      {"no node graph", lwob::Lwo3Surface("Skin", {})},
      {"no material", lwob::Lwo3Surface("Skin", {lwob::Nodes({{"Surface", "Surface", {}}}, {})})},
      {"a clip that the file lacks", MaterialSurface(ColourLayer({.Clip = 7, .Map = "Map"}))},
  };
  for (const Case& c : cases) {
    Bytes object = Square().Raw(c.Surface).Build({}, "LWO3");
    auto converted = ConvertToTriangles({object});
    ASSERT_EQ(converted->Run.Status, 0) << c.What << converted->Run.Out;
    EXPECT_EQ(SurfaceTableRows(converted->Run), "00  (null)                         \n") << c.What;
    // Without an image, the file's first texture map.
    EXPECT_EQ(converted->TextureBytes(), OnMap) << c.What;
  }
}

TEST(Lwo3, ProjectedTextureLayerIsBaked) {
  // Planar along Z at size 2: the square's corners on the image's corners.
  Bytes object = Square()
                     .Raw(lwob::Lwo3Clip(1, "Skin.png"))
                     .Raw(MaterialSurface(ColourLayer({.Projection = 0, .Clip = 1, .Size = lwob::Point{2, 2, 2},
                                                       .Axis = 2, .WrapWidth = 1})))
                     .Build({}, "LWO3");
  auto c = ConvertToTriangles({object});
  ASSERT_EQ(c->Run.Status, 0) << c->Run.Out;
  // Point 1 at (1, -1) maps to bytes 255, 255. Point 2 at (1, 1) maps to 255, 0. Point 3 at (-1,
  // 1) maps to 0, 0. So x runs U from 0 to 255, and y runs V from 255 down to 0.
  EXPECT_EQ(c->TextureBytes(), (std::vector<std::vector<int>>{{255, 255, 255, 0, 0, 0}, {255, 255, 0, 0, 0, 255}}));
  EXPECT_EQ(c->Run.Out.find("not UV mapped"), std::string::npos);
}

TEST(Lwo3, LayersWithCornerValues) {
  // Each layer's VMAD names its own points and polygons.
  Bytes object = Lwo2Writer()
                     .Tags({"Skin_DD"})
                     .Layer(0)
                     .Points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}})
                     .VertexMap("Map", {{0, 0, 1}, {1, 1, 1}, {2, 0, 0}})
                     .Polygons({{0, 1, 2}})
                     .PolygonTags({{0, 0}})
                     .CornerMap("Map", {{1, 0, 0.5f, 0.5f}})
                     .Layer(1)
                     .Points({{0, 0, 1}, {1, 0, 1}, {0, 1, 1}})
                     .VertexMap("Map", {{0, 0, 1}, {1, 1, 1}, {2, 0, 0}})
                     .Polygons({{0, 1, 2}})
                     .PolygonTags({{0, 0}})
                     .CornerMap("Map", {{2, 0, 0.25f, 0.75f}})
                     .Raw(lwob::Lwo3Surface("Skin_DD", {lwob::Chunk32("SIDE", lwob::Word(3))}))
                     .Build({}, "LWO3");
  auto c = ConvertToTriangles({object});
  ASSERT_EQ(c->Run.Status, 0) << c->Run.Out;
  // In layer 0, point 1 takes the VMAD (0.5, 0.5), which gives 127, 127. In layer 1, its
  // layer-local polygon 0 and point 2 take (0.25, 0.75), which gives 63, 63. The other corners
  // keep their VMAP values, such as (0, 0), which gives 0, 255.
  EXPECT_EQ(c->TextureBytes(), (std::vector<std::vector<int>>{{0, 0, 127, 127, 0, 255}, {0, 0, 255, 0, 63, 63}}));
  EXPECT_EQ(SurfaceTableRows(c->Run), "00  (null)                         2-SIDED, \n");
}

TEST(Lwo3, DamageStopsTheRunWithTheReadersMessage) {
  // A chunk whose size reaches past its FORM: the surface's or clip's.
  Bytes longSide = lwob::Lwo3Surface("Skin", {lwob::Chunk32("SIDE", lwob::Word(3))});
  longSide[longSide.size() - 3] = 9;  // SIDE's size: 2 becomes 9
  Bytes longStill = lwob::Lwo3Clip(1, "Skin.png");
  longStill[longStill.size() - 12] = 99;  // the still's own data
  const std::vector<lwob::Lwo3Node> lost = {{"Surface", "Surface", {}}};
  struct Case {
    Bytes Object;
    std::string Message;
  };
  const Case cases[] = {
      {Square().Raw(longSide).Build({}, "LWO3"), "GrabSurface: Invalid LWO - Bad sub-chunk size!\n"},
      {Square().Raw(longStill).Build({}, "LWO3"), "GrabClip: Invalid LWO - Bad sub-chunk size!\n"},
      {Square().Raw(lwob::Lwo3Surface("Skin", {lwob::Nodes(lost, {{"Surface", "Material", "Gone"}})})).Build({}, "LWO3"),
       "GrabSurface: Invalid LWO - Unknown node!\n"},
      {Square().Raw(MaterialSurface({}, {}, {{"Standard (1)", "Color", "Gone"}})).Build({}, "LWO3"),
       "GrabSurface: Invalid LWO - Unknown node!\n"},
      {Square().Chunk("PNTS", Bytes(12, 0), 400).Build({}, "LWO3"), "LoadFile: Invalid LWO - Truncated file!\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    RunResult run = ConvertInProcess(dir, {c.Object});
    // The reader's message must be the last line of output, followed by one more newline, and the
    // run must end with status 255.
    EXPECT_TRUE(run.Out.ends_with(c.Message + "\n")) << run.Out;
    EXPECT_EQ(run.Status, 255);
  }
  // A connection that is not followed may name a node that is not there.
  auto c = ConvertToTriangles({Square().Raw(MaterialSurface({}, {}, {{"Standard (1)", "Specular", "Gone"}})).Build({}, "LWO3")});
  // Only links on the path to the colour are followed, so a dangling Specular link is never looked
  // up.
  EXPECT_EQ(c->Run.Status, 0) << c->Run.Out;
}

// One animation's objects may be of all three formats.
TEST(Lwo3, FramesOfEveryFormat) {
  Bytes lwo3 = Square().Raw(lwob::Lwo3Clip(1, "Skin.png")).Raw(MaterialSurface(ColourLayer({.Clip = 1, .Map = "Map"})))
                   .Build({}, "LWO3");
  Bytes lwo2 = Square().Build();
  // The LWOB frame moves point 0 to x = -2 but keeps the count of 4 points and 2 triangles. The
  // texture bytes still come from the LWO3 base frame.
  Bytes lwob = lwob::Writer().Points({{-2, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}).Triangles({{1, 2, 3, 0}, {1, 3, 0, 0}}).Build();
  auto c = ConvertToTriangles({lwo3, lwo2, lwob});
  ASSERT_EQ(c->Run.Status, 0) << c->Run.Out;
  EXPECT_NE(c->Run.Out.find("\n3 frames -- 4 vertices and 2 tris per frame\n"), std::string::npos);
  EXPECT_EQ(c->TextureBytes(), OnMap);
}

namespace {

// What an LWO2 or LWO3 file's geometry says, read apart from the tool: the
// polygons' points, the layers' joined, and a TXUV map's values by point
// and by polygon and point.
struct Layered {
  // The running total of points across every PNTS chunk read so far; polygon and map indices are
  // shifted by it per layer.
  size_t Points = 0;
  std::vector<std::vector<uint32_t>> Polygons;
  std::map<uint32_t, std::array<float, 2>> PointValues;
  // Keyed by (joined polygon index, joined point index); a value here overrides the point's value
  // in PointValues.
  std::map<std::pair<uint32_t, uint32_t>, std::array<float, 2>> CornerValues;
};

Layered ReadLayered(const std::string& file, const std::string& mapName) {
  // Helpers for big-endian reads: byte, 16-bit word, and 32-bit quad.
  auto byte = [&](size_t at) { return static_cast<uint32_t>(static_cast<uint8_t>(file[at])); };
  auto word = [&](size_t at) { return byte(at) << 8 | byte(at + 1); };
  auto quad = [&](size_t at) { return word(at) << 16 | word(at + 2); };
  // Reads the variable-length index and advances past it. A leading 0xFF byte marks a 4-byte index
  // whose low 24 bits are the value; any other leading byte means a 2-byte index.
  auto index = [&](size_t& at) {
    uint32_t value = byte(at) == 0xFF ? quad(at) & 0xFFFFFF : word(at);
    at += byte(at) == 0xFF ? 4 : 2;
    return value;
  };
  Layered read;
  size_t firstPoint = 0, firstPolygon = 0;
  // Starts past the 12-byte FORM header. Each chunk, whatever its id, is stepped over by its
  // declared size, so nested forms are skipped whole.
  for (size_t at = 12; at + 8 <= file.size();) {
    const std::string id = file.substr(at, 4), type = file.substr(at + 8, 4);
    const size_t size = quad(at + 4), data = at + 8, end = data + size;
    // A new layer's points and polygons begin at the totals so far. Later indices in PNTS, POLS,
    // VMAP and VMAD are local to it.
    if (id == "LAYR") firstPoint = read.Points, firstPolygon = read.Polygons.size();
    // Each point is three 4-byte floats, so 12 bytes.
    if (id == "PNTS") read.Points += size / 12;
    if (id == "POLS" && type == "FACE")
      for (size_t p = data + 4; p < end;) {
        // Only the low 10 bits are the corner count; the high bits carry flags. Only FACE polygons
        // are kept, so other types add no polygon and do not shift the joined polygon numbers that
        // later VMAD chunks refer to.
        const uint32_t count = word(p) & 0x3FF;
        p += 2;
        std::vector<uint32_t> corners;
        for (uint32_t k = 0; k < count; k++) corners.push_back(firstPoint + index(p));
        read.Polygons.push_back(corners);
      }
    if ((id == "VMAP" || id == "VMAD") && type == "TXUV") {
      // This skips the 4-byte type and the 2-byte dimension to reach the map's name.
      size_t p = data + 6;
      const std::string name = file.substr(p, file.find('\0', p) - p);
      // The name and its terminating zero are padded to an even length. For example, "Map" plus
      // its zero is 4 bytes, with no pad; "Texture" plus its zero is 8 bytes, also with no pad.
      p += name.size() + 1 + (name.size() + 1) % 2;
      // Maps of another name are skipped whole. Each entry is read as exactly two floats.
      while (name == mapName && p < end) {
        const uint32_t point = firstPoint + index(p);
        // Only VMAD entries carry a polygon index. VMAP entries store 0 there, and that value is
        // not used.
        const uint32_t polygon = id == "VMAD" ? firstPolygon + index(p) : 0;
        // The big-endian bits are reinterpreted as IEEE floats.
        const std::array<float, 2> uv = {std::bit_cast<float>(quad(p)), std::bit_cast<float>(quad(p + 4))};
        p += 8;
        if (id == "VMAP")
          read.PointValues[point] = uv;
        else
          read.CornerValues[{polygon, point}] = uv;
      }
    }
    // A chunk with an odd size is followed by one pad byte.
    at = end + (size & 1);
  }
  return read;
}

}  // namespace

// Public LWO3 files of two sources, converted with -t: their counts and
// images, and, corner by corner, the coordinates of their UV map "Texture".
TEST(Lwo3, RealFilesConvertWithTheirFacts) {
  struct Sample {
    const char* Name;
    int Points, Triangles;
    std::string Row;  // the textured surface's row, if any
  };
  const Sample samples[] = {
      {"nangtani_box1", 8, 12, ""},
      {"nangtani_box2-uv", 806, 1596, "00  cc0                            \n"},
      {"nangtani_box3-uv-layers", 1360, 2700, "00  cc0                            \n"},
      {"onthez_Cube02-MultipleLayers", 24, 36, ""},
      {"onthez_Cube06-UVTextureMapStandard", 8, 12, "00  UV_Grid                        \n"},
      {"onthez_Cube07-UVTextureMapPhong", 8, 12, "00  UV_Grid                        \n"},
      {"onthez_UV-Discontinuous-VMAD-Cube", 8, 12, "00  UV_Grid                        \n"},
  };
  for (const Sample& sample : samples) {
    const fs::path path = RealData(std::string("lwo3/") + sample.Name + ".lwo");
    SKIP_WITHOUT_REAL_DATA(path);
    const std::string file = ReadFile(path);
    auto c = ConvertToTriangles({Bytes(file.begin(), file.end())}, {"-t"});
    ASSERT_EQ(c->Run.Status, 0) << sample.Name << c->Run.Out;
    EXPECT_NE(c->Run.Out.find("\n1 frames -- " + std::to_string(sample.Points) + " vertices and " +
                              std::to_string(sample.Triangles) + " tris per frame\n"),
              std::string::npos)
        << sample.Name << c->Run.Out;
    // With no textured surface, the first row must read "(null)" just after its "00  " prefix, at
    // offset 4.
    if (sample.Row.empty())
      EXPECT_EQ(SurfaceTableRows(c->Run).find("(null)"), 4u) << sample.Name;
    else
      EXPECT_TRUE(SurfaceTableRows(c->Run).starts_with(sample.Row)) << sample.Name << SurfaceTableRows(c->Run);

    // The n - 2 triangles of a polygon of n corners come in polygon order.
    // A point that the map lacks counts as (0, 0); a file without the map
    // has no coordinates.
    const Layered layered = ReadLayered(file, "Texture");
    // A file whose "Texture" map has no values at all must give 0 in every texture byte.
    const bool mapped = !layered.PointValues.empty() || !layered.CornerValues.empty();
    size_t j = 0;
    for (size_t polygon = 0; polygon < layered.Polygons.size(); polygon++)
      for (size_t t = 0; t + 2 < layered.Polygons[polygon].size(); t++, j++) {
        ASSERT_LT(j, c->Triangles.size()) << sample.Name;
        for (int k = 0; k < 3; k++) {
          // Output vertex numbers equal the joined point numbers that ReadLayered produces, so
          // they can index the map directly.
          const uint32_t point = c->Triangles[j].Corners[k];
          std::array<float, 2> uv = {0, 0};
          if (auto value = layered.PointValues.find(point); value != layered.PointValues.end()) uv = value->second;
          // A corner value, when present, replaces the point value for this polygon only.
          if (auto value = layered.CornerValues.find({uint32_t(polygon), point}); value != layered.CornerValues.end())
            uv = value->second;
          // The product is truncated toward zero and then masked to its low byte, giving the byte
          // the output file holds. For example, u = 0.75 gives 191.
          const int u = mapped ? static_cast<int>(static_cast<int64_t>(uv[0] * 255.0) & 0xFF) : 0;
          const int v = mapped ? static_cast<int>(static_cast<int64_t>((1.0 - uv[1]) * 255.0) & 0xFF) : 0;
          ASSERT_EQ(c->Triangles[j].Rest[2 + 2 * k], u) << sample.Name << " triangle " << j << " corner " << k;
          ASSERT_EQ(c->Triangles[j].Rest[3 + 2 * k], v) << sample.Name << " triangle " << j << " corner " << k;
        }
      }
    // Every triangle written must be accounted for by some polygon, with none left over.
    EXPECT_EQ(j, c->Triangles.size()) << sample.Name;
  }
}
