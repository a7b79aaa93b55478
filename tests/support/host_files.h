#pragma once
// Host files for tests in several folders: a temporary folder, whole files written
// and read back, and the files (or files and folders) below a folder.
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <system_error>
#include <vector>

namespace kv::test {

// A fresh folder below the temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kvtest-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Writes `bytes` as the whole of `path`, making its folders; throws when that fails,
// a failure found only on closing included.
inline void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// The whole of `path`; throws when it cannot be opened.
inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  // Through the stream buffer in blocks: a character at a time, a sanitized Debug
  // build takes seconds over a KV299.EXE.
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return std::move(bytes).str();
}

// The names in `folder` itself, files and folders, sorted, as the host spells them.
inline std::vector<std::string> NamesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Every file below `root`, as paths relative to it, sorted.
inline std::vector<std::string> FilesBelow(const std::filesystem::path& root) {
  std::vector<std::string> found;
  for (const auto& item : std::filesystem::recursive_directory_iterator(root))
    if (!item.is_directory()) found.push_back(std::filesystem::relative(item.path(), root).string());
  std::sort(found.begin(), found.end());
  return found;
}

// Every file below `root` with its bytes, by its path relative to `root`.
inline std::map<std::string, std::string> FileBytesBelow(const std::filesystem::path& root) {
  std::map<std::string, std::string> files;
  for (const std::string& name : FilesBelow(root)) files[name] = ReadFile(root / name);
  return files;
}

// Every file and folder below `root`, as paths relative to it, sorted.
inline std::vector<std::string> EntriesBelow(const std::filesystem::path& root) {
  std::vector<std::string> found;
  for (const auto& item : std::filesystem::recursive_directory_iterator(root))
    found.push_back(std::filesystem::relative(item.path(), root).string());
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace kv::test
