/*
 * Writes the task marks, progress frame and status text straight into captions of one form,
 * keeping no state of its own.
 */
#include "install/installing_page.h"

#include "platform/forms/forms.h"

namespace kv {

namespace {

constexpr char kCheckMark = '\xFB';
constexpr char kVertical = '\xB3';
constexpr char kHorizontal = '\xC4';

std::string FrameEdge(char left, char right) {
  return left + std::string(kBarWidth, kHorizontal) + right;
}

}  // namespace

void SetTaskMark(std::string_view markField) {
  // Braces are needed: in parentheses the two values would be taken as a count and a fill
  // character.
  forms::SetCaption(kInstallingPage, markField, std::string{kCheckMark, ' '});
}

void SetUpInstallingPage() {
  SetTaskMark("C1");
  SetTaskMark("C2");
  forms::SetCaption(kInstallingPage, "CFPER1", FrameEdge('\xDA', '\xBF'));
  forms::SetCaption(kInstallingPage, "CFPER2", BarRow(""));
  forms::SetCaption(kInstallingPage, "CFPER3", FrameEdge('\xC0', '\xD9'));
}

std::string BarRow(std::string_view fill) {
  std::string row(1, kVertical);
  row += fill;
  // An empty fill leaves 1 character in the row, so 61 - 1 = 60 blanks follow.
  if (row.size() < static_cast<std::size_t>(kBarWidth) + 1) row.append(kBarWidth + 1 - row.size(), ' ');
  row += kVertical;
  return row;
}

void ShowStatus(std::string_view text) { forms::SetCaption(kInstallingPage, "CFNAME", text); }

}  // namespace kv
