// The answer file on any bytes as C:\NODE.INI (the first byte chooses how it lies:
// 0x01 a link to a file outside the drives instead, 0x02 a folder of that name, 0x04 a
// KV299.EXE beside it): its reader either says what is wrong, naming the file, or gives
// answers that, written as /SAVE writes them, read the same again. Reading changes
// nothing, on the drives or outside them.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_host.h"
#include "shared/answer_file.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  kv::fuzz::FuzzHost& host = kv::fuzz::FuzzHost::Fresh();
  const std::uint8_t flags = data[0];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  const fs::path c = host.DriveDir('C');
  if (flags & 0x01) {
    // The link leads out of the drive, to a file that must stay as it is.
    fs::create_symlink(host.outside() / "secret.txt", c / "NODE.INI");
  } else if (flags & 0x02) {
    fs::create_directory(c / "NODE.INI");
  } else {
    host.WriteHostFile('C', "NODE.INI", text);
  }
  if (flags & 0x04) host.WriteHostFile('C', "KV299.EXE", "setup");
  const std::vector<std::string> before = host.Entries('C');

  try {
    const kv::Answers answers = kv::ReadAnswerFile("NODE.INI");
    const std::string saved = kv::AnswerFileText(answers);
    if (!(kv::ParseAnswers("SAVED.INI", saved) == answers)) std::abort();  // /SAVE would not repeat it
  } catch (const kv::AnswerFileFault& fault) {
    if (std::string_view(fault.what()).rfind("NODE.INI", 0) != 0) std::abort();  // the file not named
  }
  host.RequireOutsideUntouched();
  if (host.Entries('C') != before || !host.Entries('D').empty()) std::abort();  // the reader wrote
  return 0;
}
