#include "report/report.h"

void WriteClassFile(const std::string&) {}
