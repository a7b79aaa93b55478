#pragma once
// Sorting without a copy of std::sort for every type and comparison. The program sorts
// a few lists (a folder's names, the drives, the tab order of a page), and each
// instantiation of std::sort or std::stable_sort is one to two kilobytes of the shipped
// program; one sort of positions serves them all.
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace kv {

// The positions 0 to count - 1 in the order in which `before(context, a, b)`, a strict
// weak ordering of positions, puts them; positions that neither comes before keep
// their first order, so the sort is stable.
using PositionsBefore = bool (*)(const void* context, std::size_t a, std::size_t b);
std::vector<std::size_t> SortedPositions(std::size_t count, PositionsBefore before, const void* context);

// Sorts `items` stably by `before(a, b)`, a strict weak ordering of the items.
template <typename T, typename Before = std::less<>>
void SortStably(std::vector<T>& items, const Before& before = {}) {
  struct Context {
    const std::vector<T>* items;
    const Before* before;
  } const context{&items, &before};
  std::vector<std::size_t> from = SortedPositions(
      items.size(),
      [](const void* given, std::size_t a, std::size_t b) {
        const auto& sorting = *static_cast<const Context*>(given);
        return static_cast<bool>((*sorting.before)((*sorting.items)[a], (*sorting.items)[b]));
      },
      &context);
  // Position i takes the item from position from[i]: each cycle of that permutation is
  // walked once, and a position done points at itself.
  for (std::size_t start = 0; start < from.size(); ++start) {
    if (from[start] == start) continue;
    T held = std::move(items[start]);
    std::size_t at = start;
    while (from[at] != start) {
      items[at] = std::move(items[from[at]]);
      const std::size_t next = from[at];
      from[at] = at;
      at = next;
    }
    items[at] = std::move(held);
    from[at] = at;
  }
}

}  // namespace kv
