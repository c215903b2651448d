// The model files' bytes, decoded and built apart from the tool: the tests
// check its layout against these, so they must not share its code.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

// Where things lie in the model files. The data file: a header, then one
// record per triangle; the aniv file: a header, then every frame's vertex
// records back to back, of 8 bytes each, or 4 in the packed format.
constexpr size_t DataHeaderBytes = 48;
constexpr size_t TriangleBytes = 16;
constexpr size_t AnivHeaderBytes = 4;
constexpr size_t HighVertexBytes = 8;
constexpr size_t PackedVertexBytes = 4;

// Bytes of a triangle record: the corners' three words, then these.
enum TriangleByte : size_t { AttributesByte = 6, OrdinalByte = 7, FirstTextureByte = 8, PadByte = 15 };

// The offset of a byte of triangle j's record in the data file.
inline size_t TriangleAt(size_t j, size_t byte = 0) {
  return DataHeaderBytes + TriangleBytes * j + byte;
}

// The offset of vertex record i, counted over all frames, in the aniv file.
inline size_t VertexAt(size_t i, size_t recordBytes = HighVertexBytes) {
  return AnivHeaderBytes + recordBytes * i;
}

inline size_t DataFileBytes(size_t triangles) {
  return TriangleAt(triangles);
}

inline size_t AnivFileBytes(size_t vertexRecords, size_t recordBytes = HighVertexBytes) {
  return VertexAt(vertexRecords, recordBytes);
}

// 16-bit little-endian words, given as numbers, as bytes.
inline std::string Le16(std::initializer_list<int> words) {
  std::string out;
  for (int word : words) {
    out += static_cast<char>(word & 0xFF);
    out += static_cast<char>((word >> 8) & 0xFF);
  }
  return out;
}

// 32-bit little-endian numbers as bytes.
inline std::string Le32(std::initializer_list<uint32_t> longs) {
  std::string out;
  for (uint32_t value : longs) out += Le16({static_cast<int>(value & 0xFFFF), static_cast<int>(value >> 16)});
  return out;
}

inline uint32_t LittleWord(const std::string& bytes, size_t at) {
  return static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8;
}

inline uint32_t LittleLong(const std::string& bytes, size_t at) {
  return LittleWord(bytes, at) | LittleWord(bytes, at + 2) << 16;
}

// The packed word of three 16-bit coordinates: each divided by 32, 32 and 64,
// rounded to the nearest (halves away from zero) and kept within its field.
inline uint32_t Packed(int x16, int y16, int z16) {
  auto field = [](int value, int divisor, int limit) {
    return std::min(static_cast<int>(std::round(value / static_cast<double>(divisor))), limit - 1);
  };
  return (field(x16, 32, 1024) & 0x7FF) | (field(y16, 32, 1024) & 0x7FF) << 11 | (field(z16, 64, 512) & 0x3FF) << 22;
}

// The three signed fields of a packed vertex word: 11, 11 and 10 bits.
inline std::array<int, 3> Unpacked(uint32_t word) {
  return {static_cast<int32_t>(word << 21) >> 21, static_cast<int32_t>(word << 10) >> 21,
          static_cast<int32_t>(word) >> 22};
}

// A triangle record of a data file: its corners, then the attribute byte,
// ordinal, six texture bytes, texture number and pad.
struct DataTriangle {
  std::array<uint16_t, 3> Corners;
  std::vector<int> Rest;
};

inline std::vector<DataTriangle> DataTriangles(const std::string& data) {
  std::vector<DataTriangle> triangles;
  for (size_t at = DataHeaderBytes; at + TriangleBytes <= data.size(); at += TriangleBytes) {
    DataTriangle t{{uint16_t(LittleWord(data, at)), uint16_t(LittleWord(data, at + 2)), uint16_t(LittleWord(data, at + 4))},
                   {}};
    for (size_t i = AttributesByte; i < TriangleBytes; i++) t.Rest.push_back(static_cast<uint8_t>(data[at + i]));
    triangles.push_back(t);
  }
  return triangles;
}

inline std::vector<std::array<uint16_t, 3>> CornersOf(const std::vector<DataTriangle>& triangles) {
  std::vector<std::array<uint16_t, 3>> corners;
  for (const DataTriangle& t : triangles) corners.push_back(t.Corners);
  return corners;
}

// Bytes 4 to 47 of every data file the converter writes.
inline const std::string FixedHeaderWords = std::string("\0\0\1\0\0\0\1\0\0\0\0\0\0\0\0\0\0\0\0\1\0\0\x80\x7F\0\0\x80\x3F\0\0\1\0", 32) +
                                            std::string(12, '\0');

// A triangle of a model file: corners, attribute byte, texture number, and
// the texture bytes of corners 0, 1 and 2 (U, V, U, V, U, V).
struct ModelTriangle {
  uint16_t A, B, C;
  uint8_t Attributes = 0;
  uint8_t Texture = 0;
  std::array<uint8_t, 6> UV = {};
};
using ModelVertex = std::array<int, 3>;  // 16-bit coordinates

// A data file as the converter writes it: the triangles' ordinals counted
// modulo 255, every fixed header byte and pad 0.
inline std::string DataFile(const std::vector<ModelTriangle>& triangles, int vertices) {
  std::string out = Le16({static_cast<int>(triangles.size()), vertices}) + FixedHeaderWords;
  for (size_t j = 0; j < triangles.size(); j++) {
    const ModelTriangle& t = triangles[j];
    out += Le16({t.A, t.B, t.C}) + static_cast<char>(t.Attributes) + static_cast<char>(j % 255) +
           std::string(t.UV.begin(), t.UV.end()) + static_cast<char>(t.Texture) + '\0';
  }
  return out;
}

// An aniv file of frames in the high-precision format, or the packed one.
inline std::string AnivFile(const std::vector<std::vector<ModelVertex>>& frames, bool packed = false) {
  const int vertices = frames.empty() ? 0 : static_cast<int>(frames[0].size());
  std::string out = Le16({static_cast<int>(frames.size()), (packed ? 4 : 8) * vertices});
  for (const auto& frame : frames)
    for (const ModelVertex& v : frame) {
      const uint32_t word = Packed(v[0], v[1], v[2]);
      out += packed ? Le16({static_cast<int>(word & 0xFFFF), static_cast<int>(word >> 16)}) : Le16({v[0], v[1], v[2], 0});
    }
  return out;
}
