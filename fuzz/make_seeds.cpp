// Seed inputs for the fuzz targets, written into one folder a target: small sound
// inputs of each kind, so that the fuzzers start from the shapes the parsers take.
//
//   kv_fuzz_seeds DIR
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gif_builder.h"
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
}

void StateFileSeeds(const fs::path& dir) {
  Write(dir / "sound.ins", "C:\\KV\\\r\nC:\r\n-1 \r\n-1 \r\n 0 \r\n 0 \r\n-1 \r\n 0 \r\n");
  Write(dir / "lf.ins", "D:\\MAILER\\\nD:\n 1 \n 0 \n 0 \n-32768 \n 32767 \n 0 \n\x1A");
}

void KeyScriptSeeds(const fs::path& dir) {
  Write(dir / "install.txt", "wait:12 Space Enter Enter Enter Enter Enter");
  Write(dir / "mixed.txt", "Tab S-Tab A-x \"C:\\KV2\" 'say \"hi\"' click:3,40 press:0,0 release:24,79 F12 C-F4 snap");
}

void DosPathSeeds(const fs::path& dir) {
  const std::string current = std::string("\x02", 1) + "KV" + std::string("\0", 1) + "SUB" + std::string("\0\0", 2);
  Write(dir / "relative.txt", current + "..\\FILE.TXT");
  Write(dir / "absolute.txt", current + "D:\\KV\\.\\A.B\\..\\KV01.");
  Write(dir / "drive.txt", std::string("\x00", 1) + "c:");
}

}  // namespace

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
  return 0;
}
