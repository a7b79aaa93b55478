/*
 * Sorts position numbers instead of items; the lower position wins a tie, so the unstable
 * std::sort still gives a stable order: equal items at 3 and 1 come out as 1, 3.
 */
#include "platform/sorted_order.h"

#include <algorithm>
#include <numeric>

namespace kv {

std::vector<std::size_t> SortedPositions(std::size_t count, PositionsBefore before, const void* context) {
  std::vector<std::size_t> order(count);
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (before(context, a, b)) return true;
    if (before(context, b, a)) return false;
    return a < b;
  });
  return order;
}

}  // namespace kv
