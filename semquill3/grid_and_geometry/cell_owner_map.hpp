// Which contact owns each material grid point (cell): built once from the
// point lists of the contacts, then asked in O(1) per cell, so that a walk
// over all nodes does not search the contact lists.
#pragma once

#include <span>
#include <vector>

namespace sq3 {

class cell_owner_map {
  public:
    // Contact c (1 .. number of lists) owns the cells of lists[c - 1]; a cell
    // that several lists hold belongs to the first of them.
    template <class Lists, class PointsOf> void build(const Lists& lists, PointsOf points_of) {
        owner_.clear();
        several_.clear();
        int c = 0;
        for (const auto& l : lists) {
            ++c;
            for (int m : points_of(l))
                mark(m, c);
        }
    }
    void clear() {
        owner_.clear();
        several_.clear();
    }

    // The contact of cell m, 0 when no contact holds it.
    int owner(int m) const {
        return m >= 1 && m <= static_cast<int>(owner_.size()) ? owner_[static_cast<std::size_t>(m - 1)] : 0;
    }
    // More than one contact holds cell m.
    bool several(int m) const {
        return m >= 1 && m <= static_cast<int>(several_.size()) &&
               several_[static_cast<std::size_t>(m - 1)] != 0;
    }

  private:
    void mark(int m, int c) {
        if (m < 1) return;
        const auto i = static_cast<std::size_t>(m - 1);
        if (i >= owner_.size()) {
            owner_.resize(i + 1, 0);
            several_.resize(i + 1, 0);
        }
        if (owner_[i] == 0)
            owner_[i] = c;
        else
            several_[i] = 1;
    }

    std::vector<int> owner_;
    std::vector<char> several_;
};

} // namespace sq3
