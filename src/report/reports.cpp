/*
 * Prints the surface table's heading to the console; the bounding-box report prints nothing.
 */
#include <cstdio>

#include "report/report.h"

void PrintSurfaceTable() {
  printf("\nSurface Table\n");
  printf("=============\n");
  printf("Num File                           Attributes\n");
  printf("--- ------------------------------ ---------------------------------------\n");
}

void PrintBoundingBox() {}
