// Headless Chromium, which draws WebGL in software: the page's tests open
// pages in it, each run with a fresh profile and nothing from the network.
#pragma once

#include <string>
#include <vector>

#include "tool_run.h"

// The browser, or an empty string when it is not installed.
std::string FindBrowser();

// What a page showed once it had settled.
struct PageLoad {
  RunResult Run;
  std::string Body;                  // the <body> tag as the page left it
  std::vector<std::string> Console;  // messages to the page's console
};

// Opens page#fragment in a square window of size pixels.
PageLoad LoadPage(const fs::path& page, const std::string& fragment, int size = 512);

// How long the page gets, in its own time, before the browser takes what it
// shows: long enough for its controls to step aside, or not.
constexpr int Settled = 5000, WithControls = 1000;

// Takes a screenshot of page#fragment in a square window, as a PNG file.
RunResult ScreenshotPage(const fs::path& page, const std::string& fragment, int size, const fs::path& png,
                         int milliseconds = Settled);

// The value of a tag's data-<name> attribute; empty without one.
std::string DataAttribute(const std::string& tag, const std::string& name);
