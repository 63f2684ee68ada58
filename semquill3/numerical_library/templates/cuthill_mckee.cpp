/*
 * Orders the nodes of a graph so that neighbours get nearby numbers. Each connected part is swept
 * twice, first to find a far node and then from that node to fix the order, and the whole list is
 * reversed at the end. The sweeps share the list and the marks of placed nodes.
 */
#include "numerical_library/templates/cuthill_mckee.hpp"

#include "common/one_based.hpp"

#include <algorithm>
#include <cstddef>

namespace sq3 {

namespace {

// Breadth-first sweep from `start` over the nodes not yet placed, the
// neighbours of a node in order of rising degree; appends them to `order`
// and returns the first node of the last level.
int sweep(int start, const std::vector<int>& first, const std::vector<int>& next,
          const std::vector<int>& degree, std::vector<char>& placed, std::vector<int>& order) {
    const std::size_t begin = order.size();
    order.push_back(start);
    at1(placed, start) = 1;
    int last_level = start;
    // Where the next level begins in order. When k gets there, the level before has been fully
    // expanded, so the current size is the end of the new level.
    std::size_t level_end = order.size();
    for (std::size_t k = begin; k < order.size(); ++k) {
        if (k == level_end) {
            last_level = order[k];
            level_end = order.size();
        }
        const int node = order[k];
        const std::size_t added = order.size();
        for (int p = at1(first, node); p < at1(first, node + 1); ++p) {
            const int m = at1(next, p);
            if (at1(placed, m)) continue;
            // Marked when appended, not when expanded, so two neighbours cannot both append it.
            at1(placed, m) = 1;
            order.push_back(m);
        }
        std::sort(order.begin() + static_cast<std::ptrdiff_t>(added), order.end(),
                  [&](int a, int b) { return at1(degree, a) < at1(degree, b); });
    }
    return last_level;
}

} // namespace

std::vector<int> reverse_cuthill_mckee(int n, const std::vector<int>& first, const std::vector<int>& next) {
    std::vector<int> degree(static_cast<std::size_t>(n), 0);
    for (int i = 1; i <= n; ++i)
        at1(degree, i) = at1(first, i + 1) - at1(first, i);
    std::vector<char> placed(static_cast<std::size_t>(n), 0);
    std::vector<int> order;
    order.reserve(static_cast<std::size_t>(n));
    for (int s = 1; s <= n; ++s) {
        if (at1(placed, s)) continue;
        const std::size_t begin = order.size();
        const int far = sweep(s, first, next, degree, placed, order);
        // Only this part's marks are cleared, so the second sweep can place its nodes again while
        // earlier parts stay placed.
        for (std::size_t k = begin; k < order.size(); ++k)
            at1(placed, order[k]) = 0;
        order.resize(begin);
        sweep(far, first, next, degree, placed, order);
    }
    // With edges 1-3 and 3-2, the first sweep gives 1, 3, 2 and returns 2, the second gives 2, 3,
    // 1, and reversed this is 1, 3, 2.
    std::reverse(order.begin(), order.end());
    return order;
}

} // namespace sq3
