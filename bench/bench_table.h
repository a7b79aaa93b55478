#pragma once
// The benchmark's table: one row a measure, our figure against the reference, the
// ratio and whether it meets its goal.
#include <string>
#include <vector>

namespace kv::bench {

struct Row {
  std::string measure;
  std::string ours;
  std::string reference;
  double ratio = 0;
  double goal = 0;  // the ratio may be at most this, or (strictBelow) must stay below it
  bool strictBelow = false;
  std::string goalText;
  std::string note;  // why a goal is not met, or what the figure means; printed below
  bool reportOnly = false;  // a figure with no goal: always met, shown as such

  bool Met() const { return reportOnly || (strictBelow ? ratio < goal : ratio <= goal); }
};

// The median of `values` (the mean of the middle two for an even count).
double Median(std::vector<double> values);

// "123 ms", "4.56 us", "290,912 bytes", "5,120 KB".
std::string Seconds(double seconds);
std::string Grouped(long long value);

void PrintTable(const std::vector<Row>& rows, int runs);

}  // namespace kv::bench
