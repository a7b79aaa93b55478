/*
 * Turns benchmark figures into text and prints them as an aligned table. Callers reduce their
 * samples with the median, format them into the strings a row holds, then hand over the finished
 * rows. Printing measures the columns first, then writes header, rows, numbered notes and a
 * closing verdict to standard output.
 */
#include "bench_table.h"

#include <algorithm>
#include <cstdio>

namespace kv::bench {

double Median(std::vector<double> values) {
  // No samples gives 0, which also keeps the middle - 1 below from wrapping.
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::string Seconds(double seconds) {
  char text[32];
  if (seconds >= 1) {
    std::snprintf(text, sizeof text, "%.2f s", seconds);
  } else if (seconds >= 1e-3) {
    std::snprintf(text, sizeof text, "%.1f ms", seconds * 1e3);
  } else {
    std::snprintf(text, sizeof text, "%.1f us", seconds * 1e6);
  }
  return text;
}

std::string Grouped(long long value) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  // Working from the right keeps the positions still to come valid: 1234567 becomes 1234,567 at 4,
  // then 1,234,567 at 1.
  for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<std::size_t>(i), ",");
  // The sign goes on last; counted as a digit, it would turn -123456 into -,123,456.
  return (value < 0 ? "-" : "") + digits;
}

void PrintTable(const std::vector<Row>& rows, int runs) {
  // Starting widths are the header words' lengths; the ratio column stays at 5, enough up to
  // 99.99.
  std::size_t widths[5] = {7, 4, 9, 5, 4};
  for (const Row& row : rows) {
    widths[0] = std::max(widths[0], row.measure.size());
    widths[1] = std::max(widths[1], row.ours.size());
    widths[2] = std::max(widths[2], row.reference.size());
    widths[4] = std::max(widths[4], row.goalText.size());
  }
  const auto line = [&](const std::string& a, const std::string& b, const std::string& c, const std::string& d,
                        const std::string& e, const std::string& f) {
    std::printf("%-*s  %*s  %*s  %*s  %-*s  %s\n", static_cast<int>(widths[0]), a.c_str(),
                static_cast<int>(widths[1]), b.c_str(), static_cast<int>(widths[2]), c.c_str(),
                static_cast<int>(widths[3]), d.c_str(), static_cast<int>(widths[4]), e.c_str(), f.c_str());
  };
  std::printf("\nMedians of %d runs; each ratio is ours over the reference, measured side by side in every run.\n\n",
              runs);
  line("measure", "ours", "reference", "ratio", "goal", "met");
  int notes = 0;
  for (const Row& row : rows) {
    char ratio[16];
    std::snprintf(ratio, sizeof ratio, "%.2f", row.ratio);
    std::string met = row.reportOnly ? "-" : row.Met() ? "yes" : "NO";
    if (!row.note.empty()) met += " [" + std::to_string(++notes) + "]";
    line(row.measure, row.ours, row.reference, ratio, row.goalText, met);
  }
  // Restarted so that this pass, in the same row order, repeats the numbers given above.
  notes = 0;
  for (const Row& row : rows) {
    if (!row.note.empty()) std::printf("[%d] %s\n", ++notes, row.note.c_str());
  }
  // Report-only rows count as met, so they cannot spoil the verdict.
  const bool all = std::all_of(rows.begin(), rows.end(), [](const Row& row) { return row.Met(); });
  std::printf("\n%s\n", all ? "Every goal is met." : "Not every goal is met: see the rows marked NO.");
}

}  // namespace kv::bench
