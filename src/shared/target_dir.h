#pragma once
// The installation directory in the one form the run uses: as the user typed it, its
// trailing blanks off, ending in one backslash ("C:\KV\", "C:\", "\KV\"). It is made
// once, when the directory page is confirmed or from the StateFile, and never changed.
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace kv {

// The subdirectory tree of a new installation, relative to the target directory,
// each parent before its children.
inline constexpr std::array<std::string_view, 8> kSubdirectories = {
    "INBOUND", "MESSAGES", "QUEUE", "QUEUE\\AFIXCTRL", "QUEUE\\PACKETS", "DATA", "DATA\\FIDONET", "BADECHO"};

class TargetDir {
 public:
  // From the directory page's field; nothing for a field of blanks. A field that ends
  // in a backslash is taken as it is, a drive root included.
  static std::optional<TargetDir> FromField(std::string_view text);
  // From a text already in the form (line 1 of a StateFile this program wrote).
  static TargetDir FromSaved(std::string_view text);

  // "C:\KV\": how the StateFile holds it and how paths below it begin.
  const std::string& WithBackslash() const { return dir_; }
  // "C:\KV", and "C:" for a drive root: the directory itself, as it is created and
  // as the hand-off file names it.
  std::string WithoutBackslash() const;
  // A file or pattern below it: "C:\KV\" + name.
  std::string Path(std::string_view name) const { return dir_ + std::string(name); }

  friend bool operator==(const TargetDir&, const TargetDir&) = default;

 private:
  explicit TargetDir(std::string dir) : dir_(std::move(dir)) {}
  std::string dir_;
};

}  // namespace kv
