// Builds the pieces of LightWave LWO3 objects in memory: every chunk has a
// 32-bit size, and surfaces, clips and their parts are FORMs whose own data
// lies in a chunk of four blanks. The geometry chunks are LWO2's, written by
// Lwo2Writer, which builds the file with the type "LWO3".
#pragma once

#include "lwo2_writer.h"

namespace lwob {

// A chunk with a 32-bit size, padded to even.
Bytes Chunk32(const std::string& id, const Bytes& data);
// FORM <size> <type> and the pieces.
Bytes Form(const std::string& type, std::initializer_list<Bytes> pieces);
// A FORM's own data.
Bytes Own(const Bytes& data);

// A top-level FORM CLIP of a still image; without an index, the clip that an
// Image node holds.
Bytes Lwo3Clip(std::optional<uint32_t> index, const std::string& file);

// A texture layer (FORM BLOK) as LWO2's image block is written, but framed
// anew: a FORM IMAP header, then FORM TMAP, PROJ, AXIS, IMAG, WRAP, FORM
// WRPW, FORM WRPH and VMAP.
Bytes Lwo3Layer(const ImageBlock& block);

// A node of a surface's graph: its type, its unique name and the chunks of
// its data (FORM NDTA).
struct Lwo3Node {
  std::string Type, Name;
  Bytes Data;
};
// A connection: the node that takes an input, the input, the node that gives it.
struct Lwo3Link {
  std::string To, Input, From;
};
// FORM NODS: the nodes (FORM NNDS) and connections (FORM NCON).
Bytes Nodes(const std::vector<Lwo3Node>& nodes, const std::vector<Lwo3Link>& links);

// A material node's data: FORM ATTR, FORM META, FORM ADAT and in it an
// entry per attribute, each holding a value with the texture layers given;
// the "Color" entry's value holds the colour, when given, as three doubles.
Bytes MaterialData(const std::vector<std::pair<std::string, std::vector<Bytes>>>& attributes,
                   const std::optional<std::array<double, 3>>& colour = {});
// An Image node's data: the clip it holds, its projection and its UV map.
Bytes ImageNodeData(uint32_t projection, const std::string& file, const std::string& uvMap);

// A top-level FORM SURF: the name and source name, then the pieces.
Bytes Lwo3Surface(const std::string& name, std::initializer_list<Bytes> pieces);

}  // namespace lwob
