#pragma once
// The snapshot log a headless run writes (KV_SCREEN_LOG), read back by tests that run
// a built program as a user runs it.
#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/host_files.h"

namespace kv::test {

// One snapshot: a PNG's name for the graphics screen, else the rows of the text screen.
struct LoggedScreen {
  std::string png;
  std::vector<std::string> rows;
};

// The snapshots in the order they were written; none when there is no log.
inline std::vector<LoggedScreen> ReadScreenLog(const std::filesystem::path& log) {
  std::vector<LoggedScreen> screens;
  if (!std::filesystem::exists(log)) return screens;
  screens.emplace_back();
  std::istringstream lines(ReadFile(log));
  for (std::string line; std::getline(lines, line);) {
    if (line == "----") {
      screens.emplace_back();
    } else if (screens.back().rows.empty() && line.rfind("graphics ", 0) == 0) {
      screens.back().png = line.substr(9);
    } else {
      screens.back().rows.push_back(line);
    }
  }
  screens.pop_back();  // after the last separator
  return screens;
}

// True when a row of `screen` holds `text`.
inline bool Shows(const LoggedScreen& screen, const std::string& text) {
  return std::any_of(screen.rows.begin(), screen.rows.end(),
                     [&](const std::string& row) { return row.find(text) != std::string::npos; });
}

}  // namespace kv::test
