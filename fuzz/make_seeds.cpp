// Writes the seed corpora of the fuzz targets: valid objects and one of each
// kind of damage for the object reader, typical scripts for the script reader,
// models in both vertex formats with class files for the preview's reader,
// the same with class files of every directive for the extractor, and
// textures for the texture decoders, and point caches for their reader.
// Usage: make_seeds <object directory> <script directory> <preview directory>
//                   <extract directory> <texture directory> <cache directory>
#include <string>
#include <vector>

#include "cache_writer.h"
#include "fuzz_support.h"
#include "image_writer.h"
#include "lwo3_writer.h"
#include "model_bytes.h"
#include "pcx_writer.h"

using lwob::Bytes;
using lwob::Writer;

// Takes the bytes by value and resizes the copy, so the caller's object is left whole for later
// seeds, such as the sample that loses its last 7 bytes.
static Bytes Cut(Bytes bytes, size_t length) {
  bytes.resize(length);
  return bytes;
}

// A tetrahedron's data file, and its aniv file of two frames in either
// vertex format.
static std::string TetrahedronData() {
  // The one data file that every preview and extract seed uses, except no_vertices, which builds
  // its own.
  return DataFile({{0, 1, 2, 0}, {0, 3, 1, 1}, {0, 2, 3, 2}, {1, 3, 2, 3}}, 4);
}

static std::string TetrahedronAniv(bool packed) {
  std::vector<std::vector<ModelVertex>> frames;
  // Two frames whose vertices are the origin and a point on each axis, 1024 away in the first
  // frame and 2048 in the second.
  for (int size : {1024, 2048}) frames.push_back({{0, 0, 0}, {size, 0, 0}, {0, size, 0}, {0, 0, size}});
  // packed selects the vertex format, so the wide and packed seeds differ only in this flag and
  // their class text.
  return AnivFile(frames, packed);
}

// Writes six corpora in order: objects, scripts, previews, extracts, textures and caches, each to
// the directory given by the matching argument.
int main(int argc, char** argv) {
  // Any argument count other than six directories ends with status 2 before any file is written.
  if (argc != 7) return 2;
  // Each directory gets a trailing slash, so seed names can be appended to it directly.
  const std::string objects = std::string(argv[1]) + "/";
  const std::string scripts = std::string(argv[2]) + "/";
  // Kept in its own variable because both the textured seed and the truncated one are made from
  // it.
  Bytes sample = SampleObject();
  // Pairs a file stem with object bytes: valid LWOB, LWO2 and LWO3 objects sit beside objects
  // built with altered lengths, cut bytes or raw chunks, which give the reader's error paths a
  // starting point.
  const std::vector<std::pair<const char*, Bytes>> objectSeeds = {
      {"textured", sample},
      {"untextured", Writer().Surfaces({"A", "B_CL_MD_PH_UL_FL_RF"}).Points({{1, 2, 3}, {200, -200, 0}}).Triangles({{0, 1, 1, 2}}).Build()},
      {"padded", Writer().Chunk("TEXT", Bytes(25, 'x')).Points({{0, 0, 0}}).Triangles({}).Build()},
      {"truncated", Cut(sample, sample.size() - 7)},
      {"form_too_long", Writer().Points({{0, 0, 0}}).Build(400)},
      {"form_negative", Writer().Build(-8)},
      {"chunk_negative", Writer().Chunk("PNTS", {}, -4).Build()},
      {"chunk_past_form", Writer().Chunk("PNTS", Bytes(24, 0)).Build(16)},
      {"quad", Writer().Surfaces({"S"}).Polygon({0, 1, 2, 3}, 1).Build()},
      {"concave", Writer()
                      .Surfaces({"S"})
                      .Points({{0, 1, 0}, {-2, -1, 0}, {0, 3, 0}, {2, -1, 0}, {0, 0, 1}})
                      .Polygon({1, 2, 3, 0, 4}, 1)
                      .Polygon({0, 1}, 1)
                      .UVCV({{1, {0.5f, 0, 1}, {0, 1, 0.5f}}})
                      .Build()},
      {"details", Writer()
                      .Surfaces({"S"})
                      .Points({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}})
                      .Chunk("POLS", {0, 4, 0, 0, 0, 1, 0, 2, 0, 3, 0xFF, 0xFF, 0, 1, 0, 3, 0, 0, 0, 1, 0, 2, 0, 1})
                      .Build()},
      {"short_polygon", Writer().Chunk("POLS", {0, 3, 0, 0, 0, 1, 0, 2, 0, 0, 0, 3}).Build()},
      {"surface_too_high", Writer().Surfaces({"S"}).Triangles({{0, 1, 2, 2}}).Build()},
      {"short_uv", Writer().Surfaces({"S"}).Triangles({{0, 1, 2, 1}}).Chunk("UVCV", Bytes(43, 0)).Build()},
      {"uv_before_polygons", Writer().UVCV({{0, {}, {}}}).Build()},
      {"images_without_surfaces", Writer().UVIM({"A.pcx"}).Build()},
      {"not_lwob", Cut(Writer().Build(), 11)},
      {"lwo2_textured", lwob::Lwo2Writer()
                            .Tags({"Skin_DD", "Glass"})
                            .Layer(0)
                            .Points({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}})
                            .VertexMap("Map", {{0, 0, 0}, {1, 1, 0}, {2, 1, 1}, {3, 0.5f, 1}})
                            .Polygons({{0, 1, 2}, {0, 2, 3}, {0, 1, 2, 3}})
                            .PolygonTags({{0, 0}, {1, 1}})
                            .CornerMap("Map", {{2, 1, 0.25f, 0.75f}})
                            .StillClip(1, "Images:skin.tga")
                            .Clip(2, lwob::SubChunk("ISEQ", Bytes(8, 0)))
                            .Surface("Skin_DD", lwob::Concat({lwob::Side(3), lwob::Block({.Map = "Map"})}))
                            .Surface("Glass", lwob::Block({.Projection = 2, .Clip = 2}))
                            .Build()},
      {"lwo2_layers", lwob::Lwo2Writer()
                          .Layer(0)
                          .Points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}})
                          .WideIndices()
                          .Polygons({{0, 1, 2}}, "PTCH")
                          .Polygons({{0, 1}}, "CURV")
                          .PolygonTags({{0, 0}})
                          .Layer(1)
                          .Points({{0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}})
                          .Polygons({{0, 1, 2, 3}, {3}}, "SUBD")
                          .Build()},
      {"lwo2_surfaces", lwob::Lwo2Writer()
                            .Tags({"Body_DD", "Glass_LU", "Unused", "Visor"})
                            .Points({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}})
                            .Polygons({{0, 1, 2}, {0, 2, 3}, {1, 2, 3}})
                            .PolygonTags({{0, 0}, {1, 1}})
                            .CornerMap("Corners", {{1, 0, 0.5f, 0.75f}})
                            .StillClip(0, "Images/zero.png")
                            .Surface("Unused", lwob::Side(3))
                            .Surface("Glass_LU", lwob::Block({.Projection = 0, .Clip = 0}))
                            .Surface("Visor", lwob::Concat({lwob::Block({.Projection = 1, .Clip = 9}),
                                                            lwob::Block({.Clip = 0, .Map = "Corners"})}))
                            .Surface("Stray")
                            .Build()},
      {"lwo2_no_map", lwob::Lwo2Writer()
                          .Tags({"A_NS", "B_CL"})
                          .Points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}})
                          .Polygons({{0, 1, 2}, {2, 1, 0}})
                          .PolygonTags({{1, 1}})
                          .Surface("A_NS", lwob::Block({.Projection = 2, .Clip = 0}))
                          .Build()},
      {"lwob_projected", Writer()
                             .Surfaces({"Flat", "Round", "Box", "Front"})
                             .Points({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}, {0, 0, 1}})
                             .Triangles({{0, 1, 2, 1}, {0, 2, 3, 2}, {0, 1, 4, 3}, {1, 2, 4, 4}})
                             .Surface("Flat", lwob::Texture({.Image = "C:\\Art\\Flat.iff", .Flags = 4,
                                                             .Size = lwob::Point{2, 2, 2},
                                                             .Wrap = std::array<uint16_t, 2>{3, 1}}))
                             .Surface("Round", lwob::Texture({.Type = "Spherical Image Map", .Image = "Round.tga",
                                                              .Flags = 2, .Centre = lwob::Point{0, 0, 0.5f},
                                                              .WrapWidth = 2, .WrapHeight = 0}))
                             .Surface("Box", lwob::Texture({.Type = "Cubic Image Map", .Image = "Box.png"}))
                             .Surface("Front", lwob::Texture({.Type = "Front Projection Image Map", .Image = "F"}))
                             .Build()},
      {"lwo2_projected", lwob::Lwo2Writer()
                             .Tags({"Pipe", "Ball"})
                             .Points({{0, -1, 1}, {1, 0, 0}, {0, 1, -1}, {0, 0, 0}})
                             .Polygons({{0, 1, 2}, {1, 2, 3}, {0, 1, 2, 3}})
                             .PolygonTags({{0, 0}, {1, 1}, {2, 1}})
                             .StillClip(1, "Images/Pipe.png")
                             .Surface("Pipe", lwob::Block({.Projection = 1, .Centre = lwob::Point{0, 0, 0},
                                                           .Size = lwob::Point{1, 2, 0}, .Axis = 1,
                                                           .WrapWidth = 3}))
                             .Surface("Ball", lwob::Block({.Projection = 2, .Rotation = lwob::Point{0.5f, 1, 0},
                                                           .Axis = 2, .Wrap = std::array<uint16_t, 2>{2, 0},
                                                           .WrapHeight = -1}))
                             .Build()},
      {"lwo3_empty", Cut(lwob::Lwo2Writer().Build({}, "LWO3"), 12)},
      {"lwo3_layer", lwob::Lwo2Writer()
                         .Tags({"Skin", "Chrome_DD"})
                         .Layer(0)
                         .Points({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}})
                         .VertexMap("Map", {{0, 0, 0}, {1, 1, 0}, {2, 1, 1}, {3, 0, 1}})
                         .Polygons({{0, 1, 2}, {0, 2, 3}})
                         .PolygonTags({{0, 0}, {1, 1}})
                         .CornerMap("Map", {{2, 1, 0.25f, 0.75f}})
                         .Raw(lwob::Lwo3Clip(1, "Images:skin.png"))
                         .Raw(lwob::Lwo3Clip(2, "chrome.png"))
                         .Raw(lwob::Lwo3Surface(
                             "Skin", {lwob::Nodes({{"Surface", "Surface", {}},
                                                   {"Standard", "Standard (1)",
                                                    lwob::MaterialData({{"Reflection", {lwob::Lwo3Layer({.Clip = 2})}},
                                                                        {"Color", {lwob::Lwo3Layer({.Clip = 1, .Map = "Map"})}}})}},
                                                  {{"Surface", "Material", "Standard (1)"}})}))
                         .Raw(lwob::Lwo3Surface(
                             "Chrome_DD",
                             {lwob::Chunk32("SIDE", lwob::Word(3)),
                              lwob::Nodes({{"Surface", "Surface", {}},
                                           {"Standard", "Standard (1)",
                                            lwob::MaterialData({{"Color", {lwob::Lwo3Layer({.Projection = 2, .Clip = 2,
                                                                                            .Size = lwob::Point{1, 2, 1},
                                                                                            .Axis = 1})}}})}},
                                          {{"Surface", "Material", "Standard (1)"}})}))
                         .Build({}, "LWO3")},
      {"lwo3_image_node", lwob::Lwo2Writer()
                              .Tags({"Skin"})
                              .Points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}})
                              .VertexMap("UV", {{0, 0, 0}, {1, 1, 0}, {2, 0, 1}})
                              .Polygons({{0, 1, 2}})
                              .PolygonTags({{0, 0}})
                              .Raw(lwob::Lwo3Surface(
                                  "Skin", {lwob::Nodes({{"Surface", "Surface", {}},
                                                        {"Principled BSDF", "Principled BSDF (1)", {}},
                                                        {"Image", "Image (1)", lwob::ImageNodeData(5, "Grid.jpg", "UV")}},
                                                       {{"Surface", "Material", "Principled BSDF (1)"},
                                                        {"Principled BSDF (1)", "Color", "Image (1)"}})}))
                              .Build({}, "LWO3")},
  };
  // Each seed becomes <name>.lwo in the object directory; WriteBytes aborts if one cannot be
  // written.
  for (const auto& [name, bytes] : objectSeeds) WriteBytes(objects + name + ".lwo", bytes.data(), bytes.size());
  // More surfaces than slots: plain colours and images, some shared.
  Writer many;
  // Three parallel lists of twenty entries each: a surface name, its image, and one triangle.
  std::vector<std::string> names, images;
  std::vector<lwob::Triangle> triangles;
  for (int i = 0; i < 20; i++) {
    // Names with i a multiple of 3 (0, 3, 6 … 18) end in _DD; the rest have no suffix.
    names.push_back("S" + std::to_string(i) + (i % 3 ? "" : "_DD"));
    // Only i a multiple of 4 names an image, so surfaces 0, 4, 8, 12 and 16 share Images\Wood.png
    // and the other fifteen are NULL.
    images.push_back(i % 4 ? "NULL" : "Images\\Wood.png");
    // The fourth value is i + 1, from 1 to 20, so each triangle has the same three points but its
    // own surface number, counted from 1 as in SampleObject.
    triangles.push_back({0, 1, 2, static_cast<int16_t>(i + 1)});
  }
  // A single UVCV entry, for index 0, is written against twenty surfaces.
  many.Surfaces(names).Points({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}).Triangles(triangles).UVCV({{0, {0, 1, 0}, {0, 0, 1}}}).UVIM(images);
  // Even i gets a COLR subchunk whose first byte is i * 10, from 0 to 180, so half the surfaces
  // carry their own colour.
  for (int i = 0; i < 20; i += 2) many.Surface(names[i], lwob::SubChunk("COLR", {static_cast<uint8_t>(i * 10), 9, 9, 0}));
  const Bytes manySurfaces = many.Build();
  WriteBytes(objects + "many_surfaces.lwo", manySurfaces.data(), manySurfaces.size());
  // The morph object that the script target lays out as m.lwo is also a seed of its own.
  const Bytes morphs = MorphObject();
  WriteBytes(objects + "lwo2_morphs.lwo", morphs.data(), morphs.size());
  // A SPOT morph map names point 5 on an object that has a single point.
  const Bytes damagedMorph = lwob::Lwo2Writer().Points({{0, 0, 0}}).MorphMap("Bad", {{5, {1, 1, 1}}}, "SPOT").Build();
  WriteBytes(objects + "lwo2_morph_point_out_of_range.lwo", damagedMorph.data(), damagedMorph.size());

  // Each script begins with the MDLFAB line and names a.lwo, b.lwo, c.lwo, m.lwo, c.mdd or c.pc2
  // as laid out by the script target, or names that it never writes, such as missing.lwo and
  // missing.mdd.
  const std::vector<std::pair<const char*, std::string>> scriptSeeds = {
      {"frames", "MDLFAB\n; comment\n#ANIM Walk\n#FPS 15\na.lwo\nb.lwo\n#ANIM Run\n#FPS 1.5e1\nb.lwo\n"},
      {"crlf", "MDLFAB\r\n#ANIM Idle\r\na.lwo\r\nc.lwo\r\n"},
      {"mismatch", "MDLFAB\na.lwo\nc.lwo\n"},
      {"missing", "MDLFAB\n#FPS 3\nmissing.lwo\n"},
      {"no_frames", "MDLFAB;only a comment\x1A" "a.lwo\n"},
      {"actor", "MDLFAB\n#PACKAGE MyGame\n#EXPANDS Pawn\n#SCALE 2.54\n#LOD 1 0\n#ANIM Walk\na.lwo\nb.lwo\n#LOD off\n"},
      {"bad_directives", "MDLFAB\n#SCALE 1e-300\n#LOD 255 65535\na.lwo\n#SCALE 2\n#PACKAGE 9\n"},
      {"import_lines",
       "MDLFAB\n#ORIGIN 0 0 0 0 64 0\n#IMPORT UNMIRROR=1 LODSET=2\n#MESHSCALE 0.1 0.1 0.2\n#TEXTURE 0 FLAGS=2\n"
       "#TEXTURE 15\tMIPS=OFF\n#EXEC MESH IMPORT MESH=mL UNMIRROR=1\n#EXEC AUDIO IMPORT FILE=a.wav\n"
       "#PROPERTY DrawScale=0.5\n#ANIM Fire\n#GROUP Attack\n#NOTIFY 0.5 PlayFiring\na.lwo\n#ANIM Idle\n"
       "#NOTIFY 1 Done\nb.lwo\n"},
      {"cache", "MDLFAB\na.lwo\n#ANIM Flap\n#CACHE c.mdd\n#CACHE \"c.pc2\" 1 2 AXES=ZUP\nb.lwo\n#CACHE c.mdd 0 0 AXES=YUP\n"},
      {"bad_cache", "MDLFAB\n#CACHE c.mdd\na.lwo\n#CACHE c.mdd 2 1\n#CACHE missing.mdd\n#CACHE c.pc2 0 9\n"},
      {"morph", "MDLFAB\nm.lwo\n#ANIM Blink\n#MORPH Blink=0\n#MORPH Blink=1 \"Wave\"=-0.5\n#MORPH Lift=2.5\n"},
      {"bad_morph", "MDLFAB\n#MORPH Blink\nm.lwo\n#MORPH \"Blink\n#MORPH Blink=x\n#MORPH None\n"},
      {"skins", "MDLFAB\n#SKINS\n#COLORSKIN Paint\na.lwo\nb.lwo\n"},
      {"bad_skins", "MDLFAB\n#SKINS all\n#COLORSKIN 9\n#COLORSKIN Skin\na.lwo\n#SKINS\n#COLORSKIN Late\n"},
      {"bad_import_lines",
       "MDLFAB\n#GROUP A\n#ORIGIN 1 2\n#IMPORT MESH=m\n#TEXTURE 16 A=1\n#EXEC MESHMAP NEW MESHMAP=m\n"
       "#PROPERTY Mesh=x\n#NOTIFY 2 F\n#MESHSCALE 0 1 1\na.lwo\n"},
  };
  // Written byte for byte as <name>.mfs, keeping the CR LF endings and the \x1A byte.
  for (const auto& [name, text] : scriptSeeds)
    WriteBytes(scripts + name + ".mfs", reinterpret_cast<const uint8_t*>(text.data()), text.size());

  // Preview seeds are raw PreviewInput buffers, written under bare names with no extension.
  const std::string previews = std::string(argv[3]) + "/";
  const std::string data = TetrahedronData();
  // Three sequence lines in a padded column layout with CR LF endings; the wide preview seed and
  // the actor extract seed use them.
  const std::string ours =
      "#forceexec MESH SEQUENCE MESH=m                SEQ=All              STARTFRAME=0   NUMFRAMES=2\r\n"
      "#forceexec MESH SEQUENCE MESH=m                SEQ=Still            STARTFRAME=0   NUMFRAMES=1\r\n"
      "#forceexec MESH SEQUENCE MESH=m                SEQ=Pulse            STARTFRAME=1   NUMFRAMES=1   RATE=15\r\n";
  // Lower- and mixed-case lines with single spaces and LF endings, one indented and one whose SEQ
  // value holds a space; the packed preview seed and the other_tool extract seed use them.
  const std::string theirs =
      "#exec MESH SEQUENCE MESH=m SEQ=all STARTFRAME=0 NUMFRAMES=2\n"
      "  #EXEC mesh sequence mesh=m seq=Grow Tall startframe=1 numframes=1\n";
  // The last two seeds each change two bytes of a valid file with Le16, the aniv file at offset 2
  // and the data file at offset 48; the data file is copied first, so data stays whole for the
  // extract seeds.
  const std::vector<std::pair<const char*, std::string>> previewSeeds = {
      {"wide", PreviewInput(data, TetrahedronAniv(false), ours)},
      {"packed", PreviewInput(data, TetrahedronAniv(true), theirs)},
      {"bad_frame_size", PreviewInput(data, TetrahedronAniv(true).replace(2, 2, Le16({12})), "")},
      {"bad_index", PreviewInput(std::string(data).replace(48, 2, Le16({4})), TetrahedronAniv(false), "")},
  };
  // Written to the third directory.
  for (const auto& [name, bytes] : previewSeeds)
    WriteBytes(previews + name, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());

  // Extract seeds reuse the preview layout, with whole class files in place of the class text.
  const std::string extracts = std::string(argv[4]) + "/";
  // Adds a class line, an import line and scale, texture and defaultproperties lines around ours,
  // all with CR LF endings.
  const std::string actor =
      "class m expands Pawn;\r\n"
      "#forceexec MESH IMPORT MESH=m ANIVFILE=Models\\m_a.3d DATAFILE=Models\\m_d.3d LODSTYLE=2 LODFRAME=1\r\n" +
      ours +
      "#forceexec MESHMAP SCALE MESHMAP=m X=0.125 Y=0.125 Z=0.25\r\n"
      "#forceexec TEXTURE IMPORT NAME=mTex1  FILE=Models\\Skin Two.pcx GROUP=Skins\r\n"
      "#forceexec MESHMAP SETTEXTURE MESHMAP=m NUM=1  TEXTURE=mTex1\r\n"
      "defaultproperties\r\n{\r\n\tClass=MyGame.m\r\n\tMesh=MyGame.m\r\n}\r\n";
  // Adds to theirs a sequence starting at frame 9 of a two-frame aniv file with NUMFRAMES=0 and
  // RATE=inf, and a SETTEXTURE on A with NUM=16, where the import named a.
  const std::string other =
      "class m extends Actor;\n#exec MESH IMPORT MESH=m MLOD=0 ZEROTEX=1\n#exec MESH ORIGIN MESH=m X=0\n" + theirs +
      "#exec MESH SEQUENCE MESH=m SEQ=Late STARTFRAME=9 NUMFRAMES=0 RATE=inf\n"
      "#exec MESHMAP SCALE MESHMAP=m X=0.1 Y=0.1 Z=0.2\n"
      "#exec TEXTURE IMPORT NAME=a FILE=Textures\\C:a.b.pcx\n#exec MESHMAP SETTEXTURE NUM=16 TEXTURE=A\n"
      "defaultproperties\n{\nMesh=LodMesh'Pkg.m'\n}\n";
  // A line of each kind that comes back as a directive, and some that cannot.
  const std::string weapon =
      "class m expands Weapon;\n"
      "#exec MESH IMPORT MESH=m ANIVFILE=Models\\m_a.3d DATAFILE=Models\\m_d.3d X=0 UNMIRROR=1\n"
      "#exec MESH ORIGIN MESH=m X=1.5 Y=-2 Z=0 YAW=64\n"
      "#exec MESH SEQUENCE MESH=m SEQ=Fire STARTFRAME=0 NUMFRAMES=1 RATE=10 GROUP=Attack\n"
      "#exec MESH SEQUENCE MESH=m SEQ=fire STARTFRAME=1 NUMFRAMES=1\n"
      "#exec MESH NOTIFY MESH=m SEQ=FIRE TIME=0.5 FUNCTION=PlayFiring\n"
      "#exec MESH NOTIFY MESH=m SEQ=Gone TIME=1e3 FUNCTION=No\n"
      "#exec MESH IMPORT MESH=mL ANIVFILE=Models\\m_a.3d DATAFILE=Models\\m_d.3d UNMIRROR=1\n"
      "#exec MESHMAP NEW MESHMAP=m MESH=m\n"
      "#exec MESHMAP SCALE MESHMAP=m X=0.1 Y=+1 Z=0.2\n"
      "#exec TEXTURE IMPORT NAME=Skin FILE=Textures\\skin.pcx GROUP=Skins FLAGS=2\n"
      "#exec TEXTURE IMPORT NAME=skin FILE=Textures\\skin2.pcx LODSET=2\n"
      "#exec TEXTURE IMPORT NAME=Spare FILE=Textures\\spare.pcx\n"
      "#exec MESHMAP SETTEXTURE MESHMAP=m NUM=0 TEXTURE=Skin\n"
      "#exec AUDIO IMPORT FILE=Sounds\\Fire.wav NAME=Fire\t\x80\n"
      "defaultproperties\n{\n\tDrawScale=0.5\n\t// off\n\tbMeshEnviroMap=True\n\tCollisionRadius=9\n}\n";
  // no_vertices pairs an empty data file with an aniv file of only Le16({3, 0}), under the actor
  // class file.
  const std::vector<std::pair<const char*, std::string>> extractSeeds = {
      {"weapon", PreviewInput(data, TetrahedronAniv(false), weapon)},
      {"actor", PreviewInput(data, TetrahedronAniv(true), actor)},
      {"other_tool", PreviewInput(data, TetrahedronAniv(false), other)},
      {"no_vertices", PreviewInput(DataFile({}, 0), Le16({3, 0}), actor)},
  };
  // Written to the fourth directory.
  for (const auto& [name, bytes] : extractSeeds)
    WriteBytes(extracts + name, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());

  const std::string textures = std::string(argv[5]) + "/";
  // Three colours; of the fifteen indices for the 5 by 3 image, all but 201 name one of them.
  const std::vector<pcx::Colour> palette = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}};
  const std::vector<uint8_t> indices = {0, 1, 2, 2, 2, 2, 1, 0, 201, 1, 1, 1, 2, 0, 0};
  // A width of 5 gives lines of odd length.
  const std::string lines = pcx::Image(5, 3, indices, palette);
  const std::vector<Rgb> square = {{0, 0, 255}, {255, 255, 255}, {255, 0, 0}, {0, 255, 0}};
  // runs_across_lines passes {8, true} to pcx::Image, palette_cut_short drops the last 300 bytes
  // of lines, and cut.tga keeps only the first 24 bytes of the 2 by 2 TGA.
  const std::vector<std::pair<const char*, std::string>> textureSeeds = {
      {"lines.pcx", lines},
      {"runs_across_lines.pcx", pcx::Image(5, 3, indices, palette, {8, true})},
      {"palette_cut_short.pcx", lines.substr(0, lines.size() - 300)},
      {"square.tga", Tga(2, 2, square)},
      {"cut.tga", Tga(2, 2, square).substr(0, 24)},
      {"square.bmp", Bmp(2, 2, square)},
      {"grey.jpg", jpeg::Grey()},
  };
  // Unlike the preview seeds, texture seeds keep their extensions in their file names.
  for (const auto& [name, bytes] : textureSeeds)
    WriteBytes(textures + name, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());

  const std::string caches = std::string(argv[6]) + "/";
  // The MDD file of the three SampleFrames with its last byte removed.
  std::string cutShort = cache::Mdd(SampleFrames());
  cutShort.pop_back();
  // The same three frames as MDD and PC2, plus variants made with the extra arguments true and 2.
  const std::vector<std::pair<const char*, std::string>> cacheSeeds = {
      {"frames.mdd", cache::Mdd(SampleFrames())},
      {"extra_block.mdd", cache::Mdd(SampleFrames(), true)},
      {"frames.pc2", cache::Pc2(SampleFrames())},
      {"version2.pc2", cache::Pc2(SampleFrames(), 2)},
      {"cut_short.mdd", cutShort},
  };
  for (const auto& [name, bytes] : cacheSeeds)
    WriteBytes(caches + name, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  // Reaching this return means every file was written, since WriteBytes aborts on any failure.
  return 0;
}
