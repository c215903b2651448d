// The closing reports: the class file and the console's surface table and
// bounding box.
#pragma once

#include <string>

#include "model/model.h"

// Writes <meshName>.uc for a model of numFrames frames in the vertex format.
void WriteClassFile(const std::string& meshName, int numFrames, const VertexFormat& format);
double GetCollisionHeight();
double GetCollisionRadius();

void PrintSurfaceTable();
void PrintBoundingBox();

// printf's "%0<width>.<decimals>f", rounding halves of the exact value away
// from zero. Used for every number printed with decimals.
std::string FormatFixed(double value, int decimals, size_t width = 0);
// printf's "%g" with the same rounding and a three-digit exponent.
std::string FormatGeneral(double value);
