// Object reading: LightWave object files, LWOB and LWO2, into the run's
// LoadedObject.
#pragma once

#include <cstdint>

// Reads one object file into State.Object; for the base frame also the
// surface table, texture coordinates and texture names. Every failure ends the
// run through FatalError.
void LoadFile(const char* path);

void FreeObjectBuffers();

// The readers of LWOB chunks: data is the chunk's first data byte inside the
// file block, size its data size.
void GrabPoints(const uint8_t* data, int32_t size);
void GrabPoly(const uint8_t* data, int32_t size);
void GrabSurfaceTable(const uint8_t* data, int32_t size);
void GrabUVCV(const uint8_t* data, int32_t size);
void GrabUVIM(const uint8_t* data, int32_t size);
