#include "support/packages/package_builder.h"

#include <algorithm>
#include <stdexcept>

namespace kv::test {

namespace {

void FillList(std::array<char, kHeaderListSize>& field, std::int16_t& length, std::string_view text) {
  if (text.size() > field.size()) throw std::invalid_argument("list text longer than 1024");
  field.fill(' ');
  std::copy(text.begin(), text.end(), field.begin());
  length = static_cast<std::int16_t>(text.size());
}

}  // namespace

PackageHeader HeaderFromLists(std::string_view names, std::string_view offsets, std::string_view sizes) {
  PackageHeader header;
  header.banner.fill(' ');
  const std::string_view banner = "KORVANE INSTALL file (test)";
  std::copy(banner.begin(), banner.end(), header.banner.begin());
  FillList(header.nameList, header.nameListLength, names);
  FillList(header.offsetList, header.offsetListLength, offsets);
  FillList(header.sizeList, header.sizeListLength, sizes);
  return header;
}

std::string LayOutPackage(const std::vector<StoredFile>& files) {
  std::string names, offsets, sizes;
  std::string body;
  std::int64_t position = kFirstEntryPosition;
  for (const StoredFile& file : files) {
    const char* blank = names.empty() ? "" : " ";
    names += blank + file.name;
    offsets += blank + std::to_string(position);
    sizes += blank + std::to_string(file.bytes.size());
    body += file.bytes;
    body += '\0';  // the spare byte
    position += static_cast<std::int64_t>(file.bytes.size()) + 1;
  }
  if (!body.empty()) body.pop_back();  // none after the last file
  PackageHeader header = HeaderFromLists(names, offsets, sizes);
  header.nextFreePosition = static_cast<std::int32_t>(position);
  std::string package(kFirstEntryPosition - 1, '\0');
  package += body;
  return WithHeader(std::move(package), header);
}

std::string WithHeader(std::string package, const PackageHeader& header) {
  if (package.size() < kPackageHeaderSize) package.resize(kPackageHeaderSize, '\0');
  const auto bytes = EncodePackageHeader(header);
  std::copy(bytes.begin(), bytes.end(), package.begin());
  return package;
}

std::string PatternBytes(std::size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  unsigned state = seed * 2654435761u + 1;
  for (char& c : bytes) {
    state = state * 1103515245u + 12345u;
    c = static_cast<char>(state >> 16);
  }
  return bytes;
}

}  // namespace kv::test
