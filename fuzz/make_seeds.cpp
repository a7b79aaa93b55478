// Seed inputs for the fuzz targets, written into one folder a target: small sound
// inputs of each kind, so that the fuzzers start from the shapes the parsers take.
//
//   kv_fuzz_seeds DIR
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gif_builder.h"
#include "package/package_format.h"
#include "support/packages/package_builder.h"

namespace fs = std::filesystem;

namespace {

void Write(const fs::path& file, const std::string& bytes) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Text(const kv::test::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

void GifSeeds(const fs::path& dir) {
  using namespace kv::test;
  RawGif small;
  small.width = 8;
  small.height = 4;
  small.data = PackCodes(EncodeLzw(NoisePixels(32, 4, 1), 2));
  Write(dir / "small.gif", Text(BuildGif(small)));

  RawGif interlaced = small;
  interlaced.imageFlags = 0x40;
  interlaced.left = 300;
  interlaced.top = 190;
  interlaced.width = 40;
  interlaced.height = 20;
  interlaced.extensions = {Extension(0xF9, std::string("\x01\x00\x00\x00", 4)), Extension(0xFE, "comment")};
  interlaced.data = PackCodes(EncodeLzw(NoisePixels(800, 4, 2), 2, 100));
  Write(dir / "interlaced.gif", Text(BuildGif(interlaced)));

  RawGif full;
  full.paletteEntries = 256;
  full.width = 80;
  full.height = 60;
  full.minCodeSize = 8;
  full.data = PackCodes(EncodeLzw(NoisePixels(80 * 60, 256, 3), 8));
  full.subBlockSize = 17;
  Write(dir / "table-full.gif", Text(BuildGif(full)));
}

// `package` with the size of its last entry one less (the package one byte shorter).
std::string WithLastSizeOneLess(std::string package) {
  std::array<std::uint8_t, kv::kPackageHeaderSize> bytes{};
  std::copy_n(package.begin(), bytes.size(), bytes.begin());
  kv::PackageHeader header = kv::DecodePackageHeader(bytes);
  std::string sizes(header.sizeList.data(), static_cast<std::size_t>(header.sizeListLength));
  const std::size_t last = sizes.rfind(' ') + 1;
  sizes = sizes.substr(0, last) + std::to_string(std::stoll(sizes.substr(last)) - 1);
  header.sizeList.fill(' ');
  std::copy(sizes.begin(), sizes.end(), header.sizeList.begin());
  header.sizeListLength = static_cast<std::int16_t>(sizes.size());
  const auto encoded = kv::EncodePackageHeader(header);
  std::copy(encoded.begin(), encoded.end(), package.begin());
  package.pop_back();
  return package;
}

void PackageSeeds(const fs::path& dir) {
  using kv::test::StoredFile;
  Write(dir / "two.pak", kv::test::LayOutPackage({{"0TOBREK.GIF", "GIF89a"}, {"1KV.EXE", "MZ program"}}));
  Write(dir / "keep.pak", kv::test::LayOutPackage({{"2JUNKFROM.CFG", "first"},
                                                   {"3JUNKFROM.CFG", "second"},
                                                   {"1A.TXT", kv::test::PatternBytes(300, 4)},
                                                   {"2a.txt", ""}}));
  // A stored file long enough for whole blocks and single bytes both.
  Write(dir / "blocks.pak", kv::test::LayOutPackage({{"1BIG.DAT", kv::test::PatternBytes(16400, 5)}}));
  // With the checksum list kvpack adds, so that extraction reaches its check.
  Write(dir / "checked.pak", kv::test::LayOutPackageWithChecksums({{"0TOBREK.GIF", "GIF89a"},
                                                                    {"1BIG.DAT", kv::test::PatternBytes(16400, 6)}}));
  // Small, so that most mutations meet the header and the list; and with the list
  // one byte shorter than its lines make (as its size in the header says), and with a
  // checksum that is not hexadecimal.
  const std::string small = kv::test::LayOutPackageWithChecksums(
      {{"0TOBREK.GIF", "GIF89a"}, {"1KV.EXE", "mailer"}, {"2BINKDWIN.EXE", "binkd"}, {"3SAMPHTML.ZIP", "html"}});
  Write(dir / "checked-small.pak", small);
  Write(dir / "list-short.pak", WithLastSizeOneLess(small));
  std::string notHex = small;
  notHex[notHex.find("1KV.EXE ", kv::kFirstEntryPosition) + 9] = 'g';
  Write(dir / "list-not-hex.pak", notHex);
}

const std::string kSoundStateFile = "C:\\KV\\\r\nC:\r\n 1 \r\n 1 \r\n 1 \r\n 0 \r\n-1 \r\n 0 \r\n";
const std::string kDecisionRecord = " 1 \r\n 0 \r\n";
const std::string kSplit("\0\0", 2);

void StateFileSeeds(const fs::path& dir) {
  Write(dir / "sound.ins", "C:\\KV\\\r\nC:\r\n-1 \r\n-1 \r\n 0 \r\n 0 \r\n-1 \r\n 0 \r\n");
  Write(dir / "lf.ins", "D:\\MAILER\\\nD:\n 1 \n 0 \n 0 \n-32768 \n 32767 \n 0 \n\x1A");
  Write(dir / "with-record.ins", kSoundStateFile + kSplit + kDecisionRecord);
}

// Two flags bytes (see resume_fuzz.cpp), the StateFile and its record.
void ResumeSeeds(const fs::path& dir) {
  const std::string old("\x00", 1);  // a package of before the list, no stamp
  Write(dir / "new.txt", std::string("\x00", 1) + old + kSoundStateFile + kSplit + kDecisionRecord);
  Write(dir / "upgrade.txt", "\x08" + old + kSoundStateFile + kSplit + " 0 \r\n 1 \r\n");
  Write(dir / "links.txt", "\xF9" + old + kSoundStateFile);
  Write(dir / "copy-again.txt", "\x03" + old + kSoundStateFile + kSplit + kDecisionRecord);
  // With the list: stamped, with the digest in the record, another release's package
  // in the package file's place with KV299.EXE to copy the right one again, and a
  // damaged stamp.
  Write(dir / "stamped.txt", std::string("\x00\x15", 2) + kSoundStateFile + kSplit + kDecisionRecord);
  Write(dir / "recorded.txt", std::string("\x08\x45", 2) + kSoundStateFile + kSplit + " 0 \r\n 1 \r\n");
  Write(dir / "swapped.txt", std::string("\x01\x56", 2) + kSoundStateFile + kSplit + kDecisionRecord);
  Write(dir / "damaged-stamp.txt", std::string("\x00\x35", 2) + kSoundStateFile + kSplit + kDecisionRecord);
}

// A flags byte, five bytes of file tests, the parameter file and the warning texts
// (see installation_checks_fuzz.cpp).
void InstallationCheckSeeds(const fs::path& dir) {
  std::string texts;
  for (const int n : {1, 2, 3, 4, 7, 9, 11, 12, 13, 18, 19, 20, 21, 22})
    texts += kSplit + "WARNING " + std::to_string(n) + "\r\n  what to do\r\n";
  const std::string prm = "Korvane 2.3\r\n2\r\n3\r\n4\r\n5\r\nC:\\KV\\AREAS\r\n";
  Write(dir / "upgrade.txt", std::string("\x10\x00\x00\x00\x00\x00", 6) + prm + texts);
  Write(dir / "findings.txt", std::string("\x12\x01\x10\x44\x01\x31", 6) + "1.40\n2\n3\n4\n5\n\n" + texts);
  Write(dir / "no-prm.txt", std::string("\x00\x00\x00\x00\x00\x10", 6) + texts);
  Write(dir / "missing-text.txt", std::string("\x10\x01\x00\x00\x00\x00", 6) + prm + kSplit + "one");
}

void KeyScriptSeeds(const fs::path& dir) {
  Write(dir / "install.txt", "wait:12 Space Enter Enter Enter Enter Enter");
  Write(dir / "include.txt", "Tab @a Enter" + kSplit + "# a comment\nF4 @b\n" + kSplit + "'x' wait:1");
  Write(dir / "pipe.txt", "@p @l @out @dir @big @loop");
  Write(dir / "mixed.txt", "Tab S-Tab A-x \"C:\\KV2\" 'say \"hi\"' click:3,40 press:0,0 release:24,79 F12 C-F4 snap");
}

void DosPathSeeds(const fs::path& dir) {
  const std::string current = std::string("\x02", 1) + "KV" + std::string("\0", 1) + "SUB" + std::string("\0\0", 2);
  Write(dir / "relative.txt", current + "..\\FILE.TXT");
  Write(dir / "absolute.txt", current + "D:\\KV\\.\\A.B\\..\\KV01.");
  Write(dir / "drive.txt", std::string("\x00", 1) + "c:");
}

// A manifest and the files a to f beside it (see manifest_fuzz.cpp).
void ManifestSeeds(const fs::path& dir) {
  kv::test::RawGif small;
  small.width = 8;
  small.height = 4;
  small.data = kv::test::PackCodes(kv::test::EncodeLzw(kv::test::NoisePixels(32, 4, 1), 2));
  const std::string logo = Text(kv::test::BuildGif(small));
  Write(dir / "release.txt", "# release\n0 TOBREK.GIF\n0 KVUPD.EXE\n1 KV.EXE\n2 a\n3 b\n0 kvswerrs.1\n" + kSplit + logo +
                                 kSplit + "tool" + kSplit + "MZ");
  Write(dir / "odd.txt", "1 l\n 1 out\n2 p\n3 dir\n9 a\n1 A\n0 ../c/a\n" + kSplit + "x");
}

void DriveMapSeeds(const fs::path& dir) {
  Write(dir / "one.txt", "C=.");
  Write(dir / "many.txt", "C=..;D=/tmp :ro; e = ../../A ;F=../../l;G=../../o;H=../../m;I=../../p;J=../../f");
}

// Populating steps and operations (see dos_files_fuzz.cpp).
// A literal with its zero bytes.
template <std::size_t N>
std::string Bin(const char (&bytes)[N]) {
  return std::string(bytes, N - 1);
}

void DosFileSeeds(const fs::path& dir) {
  // Populate: a.txt "hello", its twin A.TXT, d/, a pipe, a link inside, a link out;
  // then finds, reads, a rename, a delete, a write and host paths.
  const std::string populate = Bin("\x06\x00\x00\x05hello\x00\x01\x01X\x02\x05\x03\x0c\x04\x0d\x06\x0e");
  const std::string operations = Bin("\x00\x0e\x00\x0d\x00\x0c\x04\x00\x04\x07\x02\x00\x16\x03\x01") +
                                 Bin("\x06\x09\x03" "abc\x0b\x08\x0b\x09\x08\x22\x09\x05\x0c\x1b\x0e\x01");
  Write(dir / "walk.bin", populate + operations);
  Write(dir / "twins.bin", Bin("\x03\x00\x00\x01" "a\x00\x01\x01" "b\x00\x02\x01" "c\x00\x0e\x03\x00\x00\x0e"));
}

}  // namespace

// Answer files of each shape the reader takes, behind the flag byte of the target.
void AnswerFileSeeds(const fs::path& dir) {
  const std::string files[] = {
      "Directory=C:\\NODES\\KV\r\nCreateDirectory=Yes\r\nType=Typical\r\nStartMailer=No\r\n",
      "Type=Custom\r\nMainProgram=Yes\r\nInternetUtilities=Yes\r\nHtmlSamples=No\r\nWindows=Yes\r\nOS2=No\r\n",
      "; an upgrade\r\nUpgrade=Yes\r\nShowIssues=Yes\r\nFindings=Export C:\\FOUND.TXT\r\n\x1a",
      "upgrade=yes\nfindings=cancel\n",
  };
  int number = 0;
  for (const std::string& text : files) Write(dir / ("seed" + std::to_string(number++)), std::string(1, '\0') + text);
}

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kv_fuzz_seeds DIR\n");
    return 2;
  }
  const fs::path dir = argv[1];
  GifSeeds(dir / "gif");
  PackageSeeds(dir / "package");
  StateFileSeeds(dir / "state_file");
  KeyScriptSeeds(dir / "key_script");
  DosPathSeeds(dir / "dos_paths");
  ResumeSeeds(dir / "resume");
  InstallationCheckSeeds(dir / "installation_checks");
  ManifestSeeds(dir / "manifest");
  DriveMapSeeds(dir / "drive_map");
  DosFileSeeds(dir / "dos_files");
  AnswerFileSeeds(dir / "answer_file");
  return 0;
}
