#pragma once
// A small page of every control kind on the headless console, and helpers to send
// keys and read cells back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/forms.h"
#include "platform/text_screen.h"
#include "support/services/test_services.h"

namespace kv::forms::test {

// Handlers are plain functions: they note their name here.
std::vector<std::string>& Calls();

// The sample page: 66 x 19 at row 3, column 7, so its inner area starts at 4, 8.
inline constexpr int kPageRow = 3, kPageCol = 7;
inline constexpr int kInnerRow = kPageRow + 1, kInnerCol = kPageCol + 1;

// Controls (inner places): Info label 0,1; Name text box 2,1 (10 wide, tab 1);
// Tick check box 4,1 (tab 2); List list box 6,1 (4 x 20, tab 3); ButtonCancel
// 12,1 (tab 4, cancel); ButtonNext 12,40 (tab 0, default).
void CreateSamplePage();

class FormsTest : public ::testing::Test {
 protected:
  FormsTest();
  ~FormsTest() override;

  // Sends KV_KEYS tokens and handles them.
  void Keys(const std::string& tokens);
  // CP437 characters of a screen row from a column, `width` of them.
  std::string ScreenText(int row, int col, int width);
  // The sample page's cell at an inner place.
  Cell Inner(int row, int col);
  static std::string Click(int row, int col);

  kv::test::TestServices services_;
};

}  // namespace kv::forms::test
