// What the chunk walk of LoadFile and the readers of each object format
// share. Internal to src/lwo.
#pragma once

#include <cstdint>
#include <string_view>

// One form type's readers. The walk checks every chunk's size against the
// form and the file, prints the trace line's start, and hands the chunk to
// ReadChunk, which prints "OK" or "IGNORING" before it reads anything.
struct ObjectFormat {
  char FormType[5];
  void (*Start)();  // before the first chunk; may be null
  void (*ReadChunk)(const char* id, const uint8_t* data, int32_t size);
  void (*Finish)();  // after the last chunk
};

extern const ObjectFormat LwobFormat;
extern const ObjectFormat Lwo2Format;

// The rest of a chunk's trace line: whether its reader takes it.
void TraceChunk(bool handled);

// Appends a PNTS chunk's points to the object's, present even when empty,
// and counts those beyond ±128 units for the overflow warning.
void AppendPoints(const uint8_t* data, int32_t size);

// The attribute byte that the tags in a surface name give.
uint8_t AttributesOf(std::string_view surfaceName);

// Takes a NUL-terminated name (one without its NUL ends at end) and moves
// past it, its NUL and the pad NUL that makes it even.
std::string_view TakeName(const uint8_t*& cursor, const uint8_t* end);

// An image path's file name without its directories (any of separators ends
// them) and without anything from its first dot on.
std::string_view TextureNameOf(std::string_view path, const char* separators);
