/*
 * Builds the text rows of the progress frame and sends them, with the first two task marks, to the
 * InstallationPages given.
 */
#include "install/installation_pages.h"

namespace kv {

namespace {

constexpr char kVertical = '\xB3';
constexpr char kHorizontal = '\xC4';

std::string FrameEdge(char left, char right) { return left + std::string(kBarWidth, kHorizontal) + right; }

}  // namespace

void SetUpInstallingPage(InstallationPages& pages) {
  pages.MarkTask(InstallTask::kCheckRequirements);
  pages.MarkTask(InstallTask::kPrepareDirectory);
  pages.DrawFrame(FrameEdge('\xDA', '\xBF'), BarRow(""), FrameEdge('\xC0', '\xD9'));
}

std::string BarRow(std::string_view fill) {
  std::string row(1, kVertical);
  row += fill;
  // The row already holds its left side, hence the + 1; a fill longer than kBarWidth is not cut.
  if (row.size() < static_cast<std::size_t>(kBarWidth) + 1) row.append(kBarWidth + 1 - row.size(), ' ');
  row += kVertical;
  return row;
}

}  // namespace kv
