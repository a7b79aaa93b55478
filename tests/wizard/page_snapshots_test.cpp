// Each page's screen against its reviewed snapshot: the text and every cell's colours.
// KV_UPDATE_SNAPSHOTS=1 writes the snapshots afresh; a person then reviews them by eye.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/host_files.h"
#include "wizard/page_names.h"
#include "wizard_screen.h"

namespace kv::wizard_test {
namespace {

// Indexed by a colour number from 0 to 15. Render masks the background with 7, so only the first
// eight names can appear after "on".
constexpr const char* kColorNames[16] = {
    "black", "blue",       "green",       "cyan",      "red",      "magenta",
    "brown", "light grey", "dark grey",   "light blue", "light green", "light cyan",
    "light red", "light magenta", "yellow", "white"};

constexpr const char kLegendLetters[] =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// Only the low byte counts, high digit first: 0x1F gives '1' and then 'F'.
std::string Hex2(int value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  return {kDigits[(value >> 4) & 15], kDigits[value & 15]};
}

// The snapshot of the screen: its rows, then a letter a cell for its attribute, then
// the letters' legend. Letters go to the attributes in ascending order.
std::string Render(const TextScreen& screen, const std::string& page) {
  // The ordered map makes the letters depend only on which attributes are on the screen, so the
  // same screen gives the same text each time. One new low attribute moves every later letter
  // along.
  std::map<int, char> letters;
  // The whole screen is gathered before any letter is given out, since the ascending order is
  // known only once every attribute has been seen.
  for (int row = 0; row < TextScreen::kRows; ++row)
    for (int col = 0; col < TextScreen::kCols; ++col) letters[screen.At(row, col).attr] = 0;
  std::size_t next = 0;
  // The array's closing NUL is not a letter, hence the - 1, which leaves 62. Further attributes
  // share '?', though each keeps its own legend line.
  for (auto& [attr, letter] : letters)
    letter = next < sizeof kLegendLetters - 1 ? kLegendLetters[next++] : '?';

  std::ostringstream out;
  // These lines are compared too, so a change of wording here makes every stored snapshot differ.
  out << "# The screen of page " << page << " as the start-up leaves it (banner set,\n"
      << "# InstallDir \"C:\\KV\"). Made by KV_UPDATE_SNAPSHOTS=1 wizard_tests; reviewed by eye.\n"
      << "# text: 25 rows of 80 characters, each closed by '|'.\n"
      << "# attributes: one letter a cell, named in the legend (background, foreground).\n"
      << "text\n";
  for (int row = 0; row < TextScreen::kRows; ++row) out << screen.RowText(row) << "|\n";
  out << "attributes\n";
  for (int row = 0; row < TextScreen::kRows; ++row) {
    for (int col = 0; col < TextScreen::kCols; ++col) out << letters[screen.At(row, col).attr];
    out << "\n";
  }
  out << "legend\n";
  // The low four bits are the foreground, the next three the background and the top bit blink:
  // 0x9E reads "9E yellow on blue (blink)".
  for (const auto& [attr, letter] : letters)
    out << letter << " " << Hex2(attr) << " " << kColorNames[attr & 15] << " on "
        << kColorNames[(attr >> 4) & 7] << ((attr & 0x80) != 0 ? " (blink)" : "") << "\n";
  return out.str();
}

std::string SnapshotPath(const std::string& page) {
  return std::string(KV_SOURCE_DIR) + "/tests/wizard/snapshots/" + page + ".txt";
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// WithParamInterface adds just the parameter, because WizardScreen already brings the test fixture
// base that TEST_P needs.
class PageSnapshot : public WizardScreen, public ::testing::WithParamInterface<const char*> {};

TEST_P(PageSnapshot, MatchesTheReviewedScreen) {
  const std::string page = GetParam();
  Show(page);
  const std::string actual = Render(Screen(), page);
  const std::string path = SnapshotPath(page);

  // Any value other than exactly "1", such as "0" or an empty one, leaves the test comparing.
  const char* update = std::getenv("KV_UPDATE_SNAPSHOTS");
  if (update != nullptr && std::string(update) == "1") {
    test::WriteFile(path, actual);
    // The skip also returns from the test, so a file just written is not compared with itself and
    // counted as a pass.
    GTEST_SKIP() << "wrote " << path << ": review it before committing";
  }

  ASSERT_TRUE(std::filesystem::is_regular_file(path)) << "no snapshot " << path
                                                      << "; make it with KV_UPDATE_SNAPSHOTS=1";
  const std::string expected = test::ReadFile(path);
  if (actual == expected) return;
  const auto want = Lines(expected);
  const auto got = Lines(actual);
  // Runs to the longer of the two texts, with "(none)" for a line one side lacks. EXPECT_EQ goes
  // on after a mismatch, so one run reports each differing line.
  for (std::size_t i = 0; i < std::max(want.size(), got.size()); ++i) {
    const std::string w = i < want.size() ? want[i] : "(none)";
    const std::string g = i < got.size() ? got[i] : "(none)";
    EXPECT_EQ(w, g) << path << " line " << i + 1;
  }
}

// The page name serves as both test name and snapshot file name, so it must keep to the letters,
// digits and underscores GoogleTest accepts. A page added here needs its snapshot made first, or
// its test fails.
INSTANTIATE_TEST_SUITE_P(AllPages, PageSnapshot,
                         ::testing::Values(page_name::kWelcome, page_name::kDirectory, page_name::kSetupType,
                                           page_name::kComponents, page_name::kEnvironment, page_name::kUpgrade,
                                           page_name::kReadyToCopy, page_name::kWarnings, page_name::kInstalling),
                         [](const auto& p) { return std::string(p.param); });

}  // namespace
}  // namespace kv::wizard_test
