#include "shared/target_dir.h"

namespace kv {

std::optional<TargetDir> TargetDir::FromField(std::string_view text) {
  // Leading blanks stay: only the end of the field is tidied.
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  std::string dir(text);
  if (dir.back() != '\\') dir += '\\';
  return TargetDir(std::move(dir));
}

TargetDir TargetDir::FromSaved(std::string_view text) { return TargetDir(std::string(text)); }

std::string TargetDir::WithoutBackslash() const {
  if (!dir_.empty() && dir_.back() == '\\') return dir_.substr(0, dir_.size() - 1);
  return dir_;
}

}  // namespace kv
