// What the fuzz targets and their seed generator share.
#pragma once

#include <string>

#include "lwob_writer.h"

// Readies a run as the entry routine does, with fatal errors thrown as
// FatalStop instead of ending the process and with standard output silenced.
struct FatalStop {};
void StartRun();

// Makes a fresh directory under /tmp and returns its path.
std::string MakeScratchDirectory();

void WriteBytes(const std::string& path, const uint8_t* data, size_t size);

// A small textured object: a square of two triangles on two tagged surfaces,
// with texture coordinates and images. scale moves its points.
lwob::Bytes SampleObject(float scale = 1.0f);
