// The one sort of the program: every list it sorts is put in order, and items that
// compare equal keep their order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sorted_order.h"

namespace kv {
namespace {

struct Keyed {
  int key;
  std::string name;  // the item's first place, to see that equal keys keep it
};

std::vector<Keyed> Items(const std::vector<int>& keys) {
  std::vector<Keyed> items;
  for (std::size_t i = 0; i < keys.size(); ++i) items.push_back({keys[i], "#" + std::to_string(i)});
  return items;
}

TEST(SortStablyTest, PutsItemsInOrderAndEqualOnesInTheirFirstOrder) {
  const struct {
    const char* what;
    std::vector<int> keys;
  } cases[] = {
      {"nothing", {}},
      {"one", {7}},
      {"sorted already", {1, 2, 3, 4}},
      {"reversed, one long cycle of moves", {5, 4, 3, 2, 1, 0}},
      {"pairs swapped, short cycles", {2, 1, 4, 3, 6, 5}},
      {"all equal", {3, 3, 3, 3}},
      {"equal keys apart", {2, 1, 2, 0, 1, 2, 0}},
      {"more than a sort does by insertion", {9, 3, 7, 3, 1, 8, 2, 9, 0, 5, 3, 6, 4, 7, 1, 2, 8, 0, 5, 6, 4, 9, 3}},
  };
  for (const auto& c : cases) {
    std::vector<Keyed> items = Items(c.keys);
    SortStably(items, [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
    ASSERT_EQ(items.size(), c.keys.size()) << c.what;
    // Every item once, in order of key, and of first place among equal keys.
    std::vector<bool> seen(c.keys.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
      const std::size_t first = std::stoul(items[i].name.substr(1));
      ASSERT_LT(first, c.keys.size()) << c.what;
      EXPECT_FALSE(seen[first]) << c.what << ": " << items[i].name << " twice";
      seen[first] = true;
      EXPECT_EQ(items[i].key, c.keys[first]) << c.what << ": " << items[i].name << " lost its key";
      if (i == 0) continue;
      const Keyed& before = items[i - 1];
      EXPECT_TRUE(before.key < items[i].key ||
                  (before.key == items[i].key && std::stoul(before.name.substr(1)) < first))
          << c.what << ": " << before.name << " before " << items[i].name;
    }
  }
}

TEST(SortStablyTest, WithoutAComparisonSortsByLessThan) {
  std::vector<std::string> names{"KV.EXE", "AMERICA.COS", "kv01.299", "B.BIN", "AMERICA.COS"};
  SortStably(names);
  EXPECT_EQ(names, (std::vector<std::string>{"AMERICA.COS", "AMERICA.COS", "B.BIN", "KV.EXE", "kv01.299"}));
}

}  // namespace
}  // namespace kv
