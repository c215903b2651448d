/*
 * Drives headless Chromium for page tests. RunBrowser builds the command line: a fresh temporary
 * profile, a square window of size pixels and a virtual time budget, then the caller's own
 * switches and the page's file URL. LoadPage asks for the DOM after Settled milliseconds, keeps
 * the opening <body> tag and the page's console lines from standard error, while ScreenshotPage
 * asks for a PNG instead. DataAttribute then reads values out of a tag such as that Body.
 */
#include "browser.h"

#include <sstream>

std::string FindBrowser() {
  return FindProgram("chromium");
}

// The page runs for milliseconds of its own time (the browser's virtual
// clock), then the browser does what it is asked.
static RunResult RunBrowser(const fs::path& page, const std::string& fragment, int size, int milliseconds,
                            const std::vector<std::string>& what) {
  TempDir profile;
  std::vector<std::string> args = {
      "--headless", "--no-sandbox", "--disable-gpu", "--enable-unsafe-swiftshader", "--disable-quic",
      "--no-first-run", "--disable-background-networking", "--disable-component-update", "--disable-sync",
      "--user-data-dir=" + profile.Path().string(), "--window-size=" + std::to_string(size) + "," + std::to_string(size),
      "--virtual-time-budget=" + std::to_string(milliseconds)};
  args.insert(args.end(), what.begin(), what.end());
  // The fragment joins the absolute path with '#' only when it is not empty.
  args.push_back("file://" + fs::absolute(page).string() + (fragment.empty() ? "" : "#" + fragment));
  return RunProgram(FindBrowser(), profile.Path(), args, "", -1, 120);
}

PageLoad LoadPage(const fs::path& page, const std::string& fragment, int size) {
  PageLoad load;
  load.Run = RunBrowser(page, fragment, size, Settled, {"--enable-logging=stderr", "--v=0", "--dump-dom"});
  const size_t body = load.Run.Out.find("<body");
  // Keeps "<body" through the first '>' after it. With no '>', find gives npos, npos + 1 wraps to
  // 0, and the rest of the output is kept.
  if (body != std::string::npos) load.Body = load.Run.Out.substr(body, load.Run.Out.find('>', body) + 1 - body);
  // The software renderer's notes on its own speed are no messages of the page.
  std::istringstream lines(load.Run.Err);
  for (std::string line; std::getline(lines, line);)
    if (line.find(":CONSOLE") != std::string::npos && line.find("GL Driver Message") == std::string::npos)
      load.Console.push_back(line);
  return load;
}

RunResult ScreenshotPage(const fs::path& page, const std::string& fragment, int size, const fs::path& png,
                         int milliseconds) {
  return RunBrowser(page, fragment, size, milliseconds, {"--screenshot=" + fs::absolute(png).string()});
}

std::string DataAttribute(const std::string& tag, const std::string& name) {
  const std::string key = " data-" + name + "=\"";
  const size_t start = tag.find(key);
  if (start == std::string::npos) return "";
  const size_t value = start + key.size();
  // The value runs to the next double quote, with no escapes read. For `<body data-frame="3">` and
  // name "frame", the key ` data-frame="` gives "3". The leading space in the key means the
  // attribute must follow a space.
  return tag.substr(value, tag.find('"', value) - value);
}
