// What the fuzz targets and their seed generator share.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lwo2_writer.h"
#include "lwob_writer.h"
#include "model/model.h"

// Sends standard output to /dev/null, once: the runs' reports are not looked at.
void SilenceOutput();

// Makes a fresh directory under /tmp and returns its path.
std::string MakeScratchDirectory();

void WriteBytes(const std::string& path, const uint8_t* data, size_t size);

// The preview target's input: the data file's length and the aniv file's,
// 16 bits each and little-endian, then the two files and the class file's
// text. Lengths beyond the input are cut to it.
std::string PreviewInput(const std::string& data, const std::string& aniv, const std::string& classText);
// Split, the files are named m_d.3d and m_a.3d.
void SplitPreviewInput(const uint8_t* input, size_t size, ModelBytes& files, std::string& classText);

// A small textured object: a square of two triangles on two tagged surfaces,
// with texture coordinates and images. scale moves its points.
lwob::Bytes SampleObject(float scale = 1.0f);

// An LWO2 object of two layers with morph maps: "Blink" (offsets) in the
// first, "Lift" (positions) in the second, "Wave" in both.
lwob::Bytes MorphObject();

// The points of SampleObject in three frames, as a cache writes them.
std::vector<std::vector<lwob::Point>> SampleFrames();
