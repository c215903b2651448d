// What the objects hold besides the frames' geometry: the surfaces, one per
// texture slot; and the checks of what the converter would not write back.
#include <algorithm>
#include <cstring>

#include "core/core.h"
#include "extract.h"

// The scale that a format's class file has.
static std::array<double, 3> FormatScale(const VertexFormat& format) {
  // Passed through ScaleValues so that it can be compared, as three doubles, with the class file's
  // parsed scale.
  return ScaleValues({format.MeshScale[0], format.MeshScale[1], format.MeshScale[2]});
}

// As the class file writes it.
static std::string FormatScaleText(const VertexFormat& format) {
  return std::string("X=") + format.MeshScale[0] + " Y=" + format.MeshScale[1] + " Z=" + format.MeshScale[2];
}

void ChooseFormatByScale(Model& model, const ClassFacts& facts) {
  // Only a model with no vertices and a class file with a scale is changed; both formats are tried
  // in turn, so if both matched, PackedVertices, assigned last, would stay.
  if (model.VertexCount != 0 || !facts.Scale) return;
  for (const VertexFormat* format : {&HighPrecisionVertices, &PackedVertices})
    if (FormatScale(*format) == *facts.Scale) model.Format = format;
}

// "1 triangle has", "2 triangles have".
static std::string Have(size_t n, const char* noun) {
  // Have(1, "triangle") gives "1 triangle has", and Have(3, "vertex record") gives "3 vertex
  // records have".
  return std::to_string(n) + " " + noun + (n == 1 ? " has" : "s have");
}

// The game's size changes by the converter's scale over the class file's.
static void CheckScale(const ClassFacts& facts, const VertexFormat& format, Warnings& warnings) {
  if (!facts.Found) return;
  if (!facts.Scale) {
    warnings.push_back("WARNING - The class file has no MESHMAP SCALE line; the converter writes " +
                       FormatScaleText(format) + ", which sets the model's size in the game");
    return;
  }
  // A scale that #MESHSCALE carries comes back.
  const std::array<double, 3> ours = FormatScale(format), theirs = *facts.Scale;
  // Returns with no warning when the class file kept its scale as text, which BuildScript then
  // writes as MESHSCALE, or when the two scales already agree.
  if (facts.ScaleText || ours == theirs) return;
  std::string factors[3];
  // Each factor is ours over theirs, compared after formatting: if all three format as "4" the
  // change reads "4 times"; otherwise each axis is listed.
  for (int axis = 0; axis < 3; axis++) factors[axis] = FormatGeneral(ours[axis] / theirs[axis]);
  const std::string change = factors[0] == factors[1] && factors[1] == factors[2]
                                 ? factors[0] + " times"
                                 : factors[0] + ", " + factors[1] + " and " + factors[2] + " times (X, Y and Z)";
  warnings.push_back("WARNING - The class file's MESHMAP SCALE is X=" + FormatGeneral(theirs[0]) +
                     " Y=" + FormatGeneral(theirs[1]) + " Z=" + FormatGeneral(theirs[2]) + ", the converter's " +
                     FormatScaleText(format) + ": the model comes back " + change + " its size in the game");
}

void CheckModel(const ModelBytes& files, const Model& model, const ClassFacts& facts, Warnings& warnings) {
  // The fixed bytes are the last sizeof DataHeaderFixedBytes bytes of the header, ending at
  // DataHeaderSize, so the data file must hold at least a full header.
  const auto* fixed = reinterpret_cast<const uint8_t*>(files.Data.Bytes.data()) + DataHeaderSize -
                      sizeof DataHeaderFixedBytes;
  if (memcmp(fixed, DataHeaderFixedBytes, sizeof DataHeaderFixedBytes) != 0)
    warnings.push_back("WARNING - The data file's header bytes 4 to 47 are not the converter's; they come back as its own");

  size_t computed = 0;
  for (size_t j = 0; j < model.Triangles.size(); j++)
    computed += model.Triangles[j].Ordinal != TriangleOrdinal(j) || model.Triangles[j].Pad != 0;
  if (computed)
    warnings.push_back("WARNING - " + Have(computed, "triangle") +
                       " an ordinal (byte 7) or pad (byte 15) that the converter computes otherwise; they come "
                       "back as its own");

  // A record that its vertex does not give back holds bits of no coordinate.
  const VertexFormat& format = *model.Format;
  // Vertices holds every frame's vertices in order, each matching one RecordSize record after the
  // aniv header; each vertex is encoded again, and any differing byte counts its record.
  const auto* aniv = reinterpret_cast<const uint8_t*>(files.Aniv.Bytes.data()) + AnivHeaderSize;
  std::vector<uint8_t> again(format.RecordSize);
  size_t padded = 0;
  for (size_t i = 0; i < model.Vertices.size(); i++) {
    format.Encode(&model.Vertices[i], 1, again.data());
    padded += memcmp(again.data(), aniv + i * format.RecordSize, format.RecordSize) != 0;
  }
  if (padded)
    warnings.push_back("WARNING - " + Have(padded, "vertex record") +
                       " a pad word that is not 0; it comes back as 0");
  CheckScale(facts, format, warnings);
}

int SlotOf(const MeshTriangle& triangle) {
  // Texture numbers past the last slot share that slot, so no slot index reaches MaxSurfaces.
  return std::min<int>(triangle.TextureNumber, MaxSurfaces - 1);
}

// "Slot<n>", then the tag of the byte's kind and of each flag it has.
static std::string SurfaceName(int slot, uint8_t attributes) {
  std::string name = "Slot" + std::to_string(slot);
  for (const AttributeTag& tag : AttributeTags) {
    // Tags with values up to AttrKindMask name a kind and must equal the masked kind bits; larger
    // values are flags, matched when all their bits are set.
    const uint8_t field = tag.Value <= AttrKindMask ? uint8_t{AttrKindMask} : tag.Value;
    if ((attributes & field) == tag.Value) name += tag.Tag;
  }
  return name;
}

static std::string JoinNumbers(const std::vector<int>& numbers) {
  std::string text;
  for (int n : numbers) text += (text.empty() ? "" : ", ") + std::to_string(n);
  return text;
}

std::vector<ObjectSurface> PlanSurfaces(const Model& model, const ClassFacts& facts, Warnings& warnings) {
  // Enough slots for every texture the class file names, at least two when a class file was found
  // without ZeroTexture, and then enough for the highest slot any triangle uses: one texture and a
  // triangle in slot 3 give max(1, 2) = 2, then 4.
  size_t slots = std::max<size_t>(facts.Textures.size(), facts.Found && !facts.ZeroTexture ? 2 : 0);
  for (const MeshTriangle& triangle : model.Triangles) slots = std::max<size_t>(slots, SlotOf(triangle) + 1);
  std::vector<ObjectSurface> surfaces(slots);
  std::vector<bool> taken(slots);
  std::vector<int> mixed;
  size_t beyond = 0, doubled = 0;
  for (const MeshTriangle& triangle : model.Triangles) {
    const int slot = SlotOf(triangle);
    beyond += triangle.TextureNumber != slot;
    // The first triangle of a slot sets its attributes; a later one that differs marks the slot in
    // mixed, only once no matter how many differ.
    if (!taken[slot]) {
      taken[slot] = true;
      surfaces[slot].Attributes = triangle.Attributes;
    } else if (triangle.Attributes != surfaces[slot].Attributes &&
               std::find(mixed.begin(), mixed.end(), slot) == mixed.end()) {
      mixed.push_back(slot);
    }
    // An object's texture map gives a point one value in each polygon.
    bool twice = false;
    // Checks the pairs (0,1), (0,2) and (1,2); a repeated point with equal coordinates is not
    // counted.
    for (int k = 0; k < 3; k++)
      for (int l = k + 1; l < 3; l++)
        twice |= triangle.VertexIndex[k] == triangle.VertexIndex[l] &&
                 (triangle.U[k] != triangle.U[l] || triangle.V[k] != triangle.V[l]);
    doubled += twice;
  }
  for (size_t slot = 0; slot < slots; slot++) {
    surfaces[slot].Name = SurfaceName(static_cast<int>(slot), surfaces[slot].Attributes);
    // Slots past the class file's textures keep an empty Texture, and the object writer gives them
    // no clip or image.
    if (slot < facts.Textures.size()) surfaces[slot].Texture = facts.Textures[slot];
  }
  if (!mixed.empty()) {
    // mixed is in order of first conflict; sorting lists the slots in ascending order.
    std::sort(mixed.begin(), mixed.end());
    warnings.push_back("WARNING - Triangles of texture slot " + JoinNumbers(mixed) +
                       " have different attribute bytes; each slot's come back with its first triangle's");
  }
  if (beyond)
    warnings.push_back("WARNING - " + Have(beyond, "triangle") + " a texture number above " +
                       std::to_string(MaxSurfaces - 1) + "; they come back with " + std::to_string(MaxSurfaces - 1));
  if (doubled)
    warnings.push_back("WARNING - " + std::to_string(doubled) + (doubled == 1 ? " triangle names" : " triangles name") +
                       " one point twice with different texture coordinates; both corners come back with "
                       "the same");
  return surfaces;
}
