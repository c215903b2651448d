// The LWO3 format of LightWave 2015 and later: LWO2's geometry chunks in a
// file whose every chunk has a 32-bit size, with surfaces and clips as FORMs
// of their own. A surface's material is a graph of nodes; its colour image
// is an Image node on the material's Color input, or else a texture layer
// of that input.
#include <algorithm>
#include <bit>
#include <cstring>
#include <map>

#include "core/core.h"
#include "lwo/lwo2.h"

namespace {

constexpr char BadClipSize[] = "GrabClip: Invalid LWO - Bad sub-chunk size!\n";

// A chunk of an LWO3 FORM: an id, a 32-bit size and the data, padded to
// even. A FORM's data is its type, then chunks; a chunk whose id is four
// blanks holds the FORM's own data.
struct Piece {
  std::string_view Id;
  const uint8_t* Data;
  const uint8_t* End;

  // Whether it is a FORM of the type.
  bool IsForm(std::string_view type) const {
    return Id == "FORM" && End - Data >= 4 && std::string_view(reinterpret_cast<const char*>(Data), 4) == type;
  }
  // A FORM's chunks, after its type.
  Piece Body() const { return {Id, Data + 4, End}; }
  // As LWO2 holds the same value: in a chunk, or in a FORM's own data.
  SubChunk Value(std::string_view id) const { return {id, Data, End}; }
};

// Calls visit with each chunk of the range, each checked to lie within it.
template <class Visit>
void ForEachPiece(const Piece& range, const char* badSize, Visit visit) {
  for (const uint8_t* cursor = range.Data; cursor < range.End;) {
    if (range.End - cursor < 8) FatalError(badSize);
    const uint32_t size = SwapLong(cursor + 4);
    if (size > static_cast<uint64_t>(range.End - cursor - 8)) FatalError(badSize);
    const Piece piece = {std::string_view(reinterpret_cast<const char*>(cursor), 4), cursor + 8, cursor + 8 + size};
    // The pad byte of the last chunk may be missing.
    cursor = piece.End + ((size & 1) && piece.End < range.End ? 1 : 0);
    visit(piece);
  }
}

// The first chunk of the range that matches, if any.
template <class Match>
std::optional<Piece> FindPiece(const Piece& range, const char* badSize, Match match) {
  std::optional<Piece> found;
  ForEachPiece(range, badSize, [&](const Piece& piece) {
    if (!found && match(piece)) found = piece;
  });
  return found;
}

std::optional<Piece> FindForm(const Piece& range, std::string_view type, const char* badSize) {
  std::optional<Piece> form = FindPiece(range, badSize, [&](const Piece& piece) { return piece.IsForm(type); });
  if (form) form = form->Body();
  return form;
}

// A FORM's own data: its chunk whose id is four blanks.
std::optional<Piece> OwnData(const Piece& form, const char* badSize = BadSurfaceSize) {
  return FindPiece(form, badSize, [](const Piece& piece) { return piece.Id == "    "; });
}

// The NUL-terminated text at the start of a chunk; empty without its NUL.
std::string_view TextOf(const Piece& piece) {
  const uint8_t* cursor = piece.Data;
  std::string_view text;
  return TakeString(cursor, piece.End, text) ? text : std::string_view();
}

// A still image: a clip FORM's STIL FORM, whose own data is the image's
// path. None for other clips.
std::optional<ClipImage> StillImageOf(const Piece& clip, const char* badSize) {
  const std::optional<Piece> still = FindForm(clip, "STIL", badSize);
  if (!still) return std::nullopt;
  const std::optional<Piece> path = OwnData(*still, badSize);
  if (!path) return std::nullopt;
  return StillImage(LeadingText(path->Data, path->End));
}

// FORM CLIP: its index, in its own data, and its image.
void GrabClip3(Lwo2Load& lwo2, const uint8_t* data, int32_t size) {
  const Piece clip = {"CLIP", data, data + size};
  const std::optional<Piece> own = OwnData(clip, BadClipSize);
  if (!own || own->End - own->Data < 4) FatalError("GrabClip: Invalid LWO - Truncated record!\n");
  lwo2.Clips.emplace(SwapLong(own->Data), StillImageOf(clip, BadClipSize));
}

// A node of a surface's graph: its type, and its data.
struct Node {
  std::string_view Type;
  std::optional<Piece> Data;
};

// A connection: the node that takes the input, the input, and the node that
// gives it.
struct Connection {
  std::string_view To, Input, From;
};

// An Image node: its projection (5: UV), its UV map, and the image that its
// data holds; its placement is not read.
ImageBlock ImageNode(const std::optional<Piece>& data) {
  ImageBlock image;
  image.Placed = false;
  image.HoldsImage = true;
  if (!data) return image;
  ForEachPiece(*data, BadSurfaceSize, [&](const Piece& piece) {
    if (piece.IsForm("IIMG")) {
      if (std::optional<Piece> clip = FindForm(piece.Body(), "CLIP", BadSurfaceSize))
        image.Image = StillImageOf(*clip, BadSurfaceSize);
    } else if (piece.Id == "IMAP") {
      if (piece.End - piece.Data < 4) FatalError(BadSurfaceSize);
      image.Projection = SwapLong(piece.Data);
    } else if (piece.Id == "IUVI") {
      image.MapName = std::string(TextOf(piece));
    }
  });
  return image;
}

// A texture layer whose header is IMAP and that is enabled: its projection,
// clip, UV map and placement, each as LWO2 holds it but framed anew.
std::optional<ImageBlock> TextureLayer(const Piece& layer) {
  std::optional<Piece> header;
  ForEachPiece(layer, BadSurfaceSize, [&](const Piece& piece) {
    if (!header) header = piece;
  });
  if (!header || !header->IsForm("IMAP")) return std::nullopt;
  bool enabled = true;
  ForEachPiece(header->Body(), BadSurfaceSize, [&](const Piece& piece) {
    if (piece.Id == "ENAB") enabled = SubChunkWord(piece.Value("ENAB"), BadSurfaceSize) != 0;
  });
  if (!enabled) return std::nullopt;
  ImageBlock image;
  // A FORM's value lies in its own data, a chunk's in the chunk.
  auto placement = [&](const Piece& piece) {
    if (piece.Id != "FORM") {
      ReadPlacement(piece.Value(piece.Id), image.Placement);
    } else if (std::optional<Piece> own = OwnData(piece.Body())) {
      ReadPlacement(own->Value(std::string_view(reinterpret_cast<const char*>(piece.Data), 4)), image.Placement);
    }
  };
  ForEachPiece(layer, BadSurfaceSize, [&](const Piece& piece) {
    if (piece.Id == "PROJ") {
      image.Projection = SubChunkWord(piece.Value("PROJ"), BadSurfaceSize);
    } else if (piece.Id == "IMAG") {
      const uint8_t* index = piece.Data;
      if (!TakeIndex(index, piece.End, image.Clip.emplace())) FatalError(BadSurfaceSize);
    } else if (piece.Id == "VMAP") {
      image.MapName = std::string(TextOf(piece));
    } else if (piece.IsForm("TMAP")) {
      ForEachPiece(piece.Body(), BadSurfaceSize, placement);
    } else if (!piece.IsForm("IMAP")) {
      placement(piece);
    }
  });
  return image;
}

// The values of the Color attribute in a material node's data: its entries
// named "Color" hold them.
std::vector<Piece> ColourValues(const Piece& data) {
  std::vector<Piece> values;
  std::optional<Piece> attributes = FindForm(data, "SATR", BadSurfaceSize);
  if (!attributes) attributes = FindForm(data, "ATTR", BadSurfaceSize);
  std::optional<Piece> meta = attributes ? FindForm(*attributes, "META", BadSurfaceSize) : std::nullopt;
  std::optional<Piece> entries = meta ? FindForm(*meta, "ADAT", BadSurfaceSize) : std::nullopt;
  if (!entries) return values;
  ForEachPiece(*entries, BadSurfaceSize, [&](const Piece& entry) {
    if (!entry.IsForm("ENTR")) return;
    const Piece body = entry.Body();
    std::optional<Piece> name = FindPiece(body, BadSurfaceSize, [](const Piece& piece) { return piece.Id == "NAME"; });
    if (!name || TextOf(*name) != "Color") return;
    if (std::optional<Piece> value = FindForm(body, "VALU", BadSurfaceSize)) values.push_back(*value);
  });
  return values;
}

// The texture layers of the Color attribute's values, in order.
std::vector<ImageBlock> ColourLayers(const std::vector<Piece>& values) {
  std::vector<ImageBlock> layers;
  for (const Piece& value : values) {
    std::optional<Piece> texture = FindForm(value, "TXTR", BadSurfaceSize);
    if (!texture) continue;
    ForEachPiece(*texture, BadSurfaceSize, [&](const Piece& layer) {
      if (!layer.IsForm("BLOK")) return;
      if (std::optional<ImageBlock> image = TextureLayer(layer.Body())) layers.push_back(*image);
    });
  }
  return layers;
}

// The colour that a Color attribute's value holds: its own data names its
// type, "vparam3", and a value within it opens with its own data of a
// 32-bit count of 3 and three doubles. None for a value of another form.
std::optional<Vec3> ColourOf(const Piece& value) {
  const std::optional<Piece> type = OwnData(value);
  const std::optional<Piece> inner = FindForm(value, "VALU", BadSurfaceSize);
  if (!type || TextOf(*type) != "vparam3" || !inner || inner->End - inner->Data < 8 + 28) return std::nullopt;
  const uint8_t* own = inner->Data;
  if (memcmp(own, "    ", 4) != 0 || SwapLong(own + 4) < 28 || int64_t{SwapLong(own + 4)} > inner->End - own - 8 ||
      SwapLong(own + 8) != 3)
    return std::nullopt;
  Vec3 colour;
  for (int k = 0; k < 3; k++) {
    const uint8_t* number = own + 12 + 8 * k;
    colour[k] = std::bit_cast<double>(uint64_t{SwapLong(number)} << 32 | SwapLong(number + 4));
  }
  return colour;
}

using Graph = std::map<std::string_view, Node>;

// FORM NNDS: the nodes by their unique names; FORM NCON: the connections.
void ReadGraph(const Piece& nodes, Graph& graph, std::vector<Connection>& connections) {
  ForEachPiece(nodes, BadSurfaceSize, [&](const Piece& piece) {
    if (piece.IsForm("NNDS")) {
      ForEachPiece(piece.Body(), BadSurfaceSize, [&](const Piece& tag) {
        if (!tag.IsForm("NTAG")) return;
        Node node;
        std::string_view name;
        ForEachPiece(tag.Body(), BadSurfaceSize, [&](const Piece& part) {
          if (part.Id == "NRNM") node.Type = TextOf(part);
          if (part.Id == "NNME") name = TextOf(part);
          if (part.IsForm("NDTA")) node.Data = part.Body();
        });
        graph.try_emplace(name, node);
      });
    } else if (piece.IsForm("NCON")) {
      // Each connection begins with the node that takes the input.
      ForEachPiece(piece.Body(), BadSurfaceSize, [&](const Piece& part) {
        if (part.Id == "INME") connections.push_back({TextOf(part), "", ""});
        if (connections.empty()) return;
        if (part.Id == "IINM") connections.back().Input = TextOf(part);
        if (part.Id == "IINN") connections.back().From = TextOf(part);
      });
    }
  });
}

// The node that gives a node's input, by its name; none when nothing is
// connected there. A connection followed to a node that the graph lacks
// stops the run.
const Graph::value_type* NodeGiving(const Graph& graph, const std::vector<Connection>& connections, std::string_view to,
                                    std::string_view input) {
  for (const Connection& connection : connections) {
    if (connection.To != to || connection.Input != input) continue;
    auto node = graph.find(connection.From);
    if (node == graph.end()) FatalError("GrabSurface: Invalid LWO - Unknown node!\n");
    return &*node;
  }
  return nullptr;
}

// FORM NODS: the colour and the colour images of the material node that the
// surface takes.
void ReadMaterial(const Piece& nodes, SurfaceDefinition& surface) {
  Graph graph;
  std::vector<Connection> connections;
  ReadGraph(nodes, graph, connections);
  const Graph::value_type* material = NodeGiving(graph, connections, "Surface", "Material");
  if (!material) return;
  const Graph::value_type* colour = NodeGiving(graph, connections, material->first, "Color");
  if (colour && colour->second.Type == "Image") {
    surface.Images = {ImageNode(colour->second.Data)};
  } else if (material->second.Data) {
    const std::vector<Piece> values = ColourValues(*material->second.Data);
    if (!values.empty()) surface.Colour = ColourOf(values.front());
    surface.Images = ColourLayers(values);
  }
}

// FORM SURF: its name and source name in its own data, its sides, and its
// node graph.
void GrabSurface3(Lwo2Load& lwo2, const uint8_t* data, int32_t size) {
  const Piece surfaceForm = {"SURF", data, data + size};
  SurfaceDefinition surface;
  bool named = false;
  ForEachPiece(surfaceForm, BadSurfaceSize, [&](const Piece& piece) {
    if (piece.Id == "    " && !named) {
      const uint8_t* cursor = piece.Data;
      std::string_view name;
      if (!TakeString(cursor, piece.End, name)) FatalError("GrabSurface: Invalid LWO - Truncated record!\n");
      surface.Name = name;
      named = true;
    } else if (piece.Id == "SIDE") {
      surface.DoubleSided = SubChunkWord(piece.Value("SIDE"), BadSurfaceSize) == 3;
    } else if (piece.IsForm("NODS")) {
      ReadMaterial(piece.Body(), surface);
    }
  });
  if (!named) FatalError("GrabSurface: Invalid LWO - Truncated record!\n");
  DefineSurface(lwo2, std::move(surface));
}

// Surfaces and images in the first object only.
const ChunkReader<Lwo2Load> Lwo3SurfaceReaders[] = {
    {"SURF", nullptr, FirstObject<Lwo2Load>, true, GrabSurface3},
    {"CLIP", nullptr, FirstObject<Lwo2Load>, true, GrabClip3},
};

void ReadLwo3(ChunkWalk& walk, ObjectLoad& load) {
  walk.FormsByType = true;
  ReadLayeredObject(walk, load, Lwo3SurfaceReaders);
}

}  // namespace

const ObjectFormat Lwo3Format = {"LWO3", ObjectKind::Lwo3, ReadLwo3};
