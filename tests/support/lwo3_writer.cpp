/*
 * LWO3 pieces are built as nested byte vectors: Chunk32 frames data with a 32-bit size through
 * AppendChunk, Form puts pieces under a FORM header through BuildForm, and Own stores a FORM's own
 * data in a chunk named by four blanks. Clips, texture layers, node graphs and material attributes
 * are built from these three, and Lwo3Surface places the pieces in a top-level SURF form.
 */
#include "lwo3_writer.h"

#include <bit>

namespace lwob {

Bytes Chunk32(const std::string& id, const Bytes& data) {
  Bytes out;
  AppendChunk(out, id, data);
  return out;
}

// The pieces are joined as they are, with no padding added here; the FORM size counts the type id
// plus the pieces.
Bytes Form(const std::string& type, std::initializer_list<Bytes> pieces) {
  Bytes content;
  for (const Bytes& piece : pieces) content.insert(content.end(), piece.begin(), piece.end());
  return BuildForm(type, content);
}

// Own of empty data still writes an 8-byte header with a size of 0.
Bytes Own(const Bytes& data) {
  return Chunk32("    ", data);
}

Bytes Lwo3Clip(std::optional<uint32_t> index, const std::string& file) {
  Bytes number;
  if (index) PutLong(number, *index);
  // With no index, the number piece is empty, so the CLIP form holds only the STIL form.
  return Form("CLIP", {index ? Own(number) : Bytes{}, Form("STIL", {Own(String(file))})});
}

// A vector or float of LWO2's sub-chunks: the value and an envelope of 0.
static Bytes Enveloped(const Bytes& value) {
  // Word(0) gives the same two zero bytes that Index(0) writes in LWO2's sub-chunks.
  return Concat({value, Word(0)});
}

Bytes Lwo3Layer(const ImageBlock& block) {
  Bytes channel;
  PutId(channel, "txtr");
  Bytes map;
  // Each given vector becomes a form whose own data is the vector and its envelope; TMAP is
  // written even when it holds none.
  for (const auto& [type, value] : {std::pair{"CNTR", block.Centre}, {"SIZE", block.Size}, {"ROTA", block.Rotation}})
    if (value) map = Concat({map, Form(type, {Own(Enveloped(Vector(*value)))})});
  // IMAG is a plain 2-byte word, so only the low 16 bits of the clip index are kept.
  Bytes rest = Concat({Chunk32("PROJ", Word(block.Projection)), Chunk32("IMAG", Word(static_cast<uint16_t>(block.Clip)))});
  if (block.Axis) rest = Concat({rest, Chunk32("AXIS", Word(*block.Axis))});
  if (block.Wrap) rest = Concat({rest, Chunk32("WRAP", Concat({Word((*block.Wrap)[0]), Word((*block.Wrap)[1])}))});
  if (block.WrapWidth) rest = Concat({rest, Form("WRPW", {Own(Enveloped(Float(*block.WrapWidth)))})});
  if (block.WrapHeight) rest = Concat({rest, Form("WRPH", {Own(Enveloped(Float(*block.WrapHeight)))})});
  if (!block.Map.empty()) rest = Concat({rest, Chunk32("VMAP", String(block.Map))});
  // The own data 0x8000 gives the bytes 80 00, the same as LWO2's IMAP ordinal; the order is IMAP,
  // TMAP, then PROJ, IMAG, AXIS, WRAP, WRPW, WRPH and VMAP.
  return Form("BLOK", {Form("IMAP", {Own(Word(0x8000)), Chunk32("CHAN", channel), Chunk32("ENAB", Word(block.Enabled))}),
                       Form("TMAP", {map}), rest});
}

Bytes Nodes(const std::vector<Lwo3Node>& nodes, const std::vector<Lwo3Link>& links) {
  Bytes list, connections;
  // Each node becomes an NSRV chunk naming its type, then an NTAG form holding the type again, the
  // name and the data inside NDTA.
  for (const Lwo3Node& node : nodes)
    list = Concat({list, Chunk32("NSRV", String(node.Type)),
                   Form("NTAG", {Chunk32("NRNM", String(node.Type)), Chunk32("NNME", String(node.Name)),
                                 Form("NDTA", {node.Data})})});
  for (const Lwo3Link& link : links)
    connections = Concat({connections, Chunk32("INME", String(link.To)), Chunk32("IINM", String(link.Input)),
                          Chunk32("IINN", String(link.From)), Chunk32("IONM", String(link.Input))});
  return Form("NODS", {Form("NNDS", {list}), Form("NCON", {connections})});
}

Bytes MaterialData(const std::vector<std::pair<std::string, std::vector<Bytes>>>& attributes,
                   const std::optional<std::array<double, 3>>& colour) {
  Bytes entries;
  for (const auto& [name, layers] : attributes) {
    Bytes texture;
    for (const Bytes& layer : layers) texture = Concat({texture, layer});
    Bytes value;
    // Only the "Color" entry, and only when a colour is given, gets a numeric value; every other
    // entry gets an empty value piece.
    if (name == "Color" && colour) {
      Bytes numbers;
      PutLong(numbers, 3);
      // A count of 3, then each double as its high long and low long; for example, 1.0 gives
      // 3FF00000 00000000.
      for (double component : *colour) {
        const uint64_t bits = std::bit_cast<uint64_t>(component);
        PutLong(numbers, static_cast<uint32_t>(bits >> 32));
        PutLong(numbers, static_cast<uint32_t>(bits));
      }
      value = Form("VALU", {Own(numbers)});
    }
    entries = Concat({entries, Form("ENTR", {Chunk32("NAME", String(name)),
                                             Form("VALU", {Own(String("vparam3")), value, Form("TXTR", {texture})})})});
  }
  // VERS holds the bytes 0 0 0 1.
  return Form("ATTR", {Form("META", {Chunk32("VERS", Bytes{0, 0, 0, 1}), Form("ADAT", {entries})})});
}

Bytes ImageNodeData(uint32_t projection, const std::string& file, const std::string& uvMap) {
  Bytes imap;
  PutLong(imap, projection);
  // The projection is a 4-byte long here, and the clip carries no index.
  return Concat({Form("IIMG", {Lwo3Clip(std::nullopt, file)}), Chunk32("IMAP", imap), Chunk32("IUVI", String(uvMap))});
}

Bytes Lwo3Surface(const std::string& name, std::initializer_list<Bytes> pieces) {
  // The own data is the name and an empty source name; "S" gives 53 00 00 00.
  Bytes content = Own(Concat({String(name), String("")}));
  for (const Bytes& piece : pieces) content = Concat({content, piece});
  return BuildForm("SURF", content);
}

}  // namespace lwob
