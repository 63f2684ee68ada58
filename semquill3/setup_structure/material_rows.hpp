// The table of material values per group of material grid points alike
// (material_groups): one row of band values and a band count per computed
// row, and the row of every point. Used by the material data set-up.
#pragma once

#include "common/one_based.hpp"
#include "common/output_count.hpp"
#include "setup_structure/material_data_block_2.hpp"

#include <algorithm>
#include <span>
#include <vector>

namespace sq3::material_data_block_two {

// Values per band (nb columns) of the material grid points whose rows were
// computed, with the band count of each row: slot s holds one computed row,
// and every point knows the slot of its row (1-based). While every row is
// shared by its group, the slots are the groups.
struct point_table {
    int nb = 0;
    std::vector<double> values;              // (s - 1) * nb + (b - 1)
    std::vector<int> counts;                 // element s - 1
    std::vector<int> own_slots;              // element m - 1, once some row is not shared
    const std::vector<int>* slots = nullptr; // the groups' numbers or own_slots
    bool by_group() const { return slots != &own_slots; }
    int add() {
        counts.push_back(0);
        values.resize(values.size() + static_cast<std::size_t>(nb), 0.0);
        return static_cast<int>(counts.size());
    }
    int slot(int m) const { return at1(*slots, m); }
    std::span<double> row_of_slot(int s) {
        return std::span<double>(values).subspan(
            static_cast<std::size_t>(s - 1) * static_cast<std::size_t>(nb), static_cast<std::size_t>(nb));
    }
    std::span<double> row(int m) { return row_of_slot(slot(m)); }
    int count(int m) const { return at1(counts, slot(m)); }
};

// Fills `table` by compute(m, count, row) for the first point of each group
// in turn, whose row the group shares. A row whose computation printed a line
// is not shared: from its point on, every point that is not alike to a point
// with a silent row computes its own, so that it prints as before.
template <class Compute>
void fill_table(point_table& table, const material_groups& groups, int nb, Compute&& compute) {
    table.nb = std::max(nb, 0);
    table.slots = &groups.group_of;
    const int n_groups = static_cast<int>(groups.first.size());
    int g = 1;
    for (; g <= n_groups; ++g) {
        const int s = table.add();
        const auto before = out::lines_written();
        compute(at1(groups.first, g), at1(table.counts, s), table.row_of_slot(s));
        if (out::lines_written() != before) break;
    }
    if (g > n_groups) return;
    // Points before the first point of group g belong to groups of silent
    // rows; group g and later ones go point by point.
    table.own_slots = groups.group_of;
    table.slots = &table.own_slots;
    std::vector<int> shared_slot(static_cast<std::size_t>(n_groups), 0); // 0: not shared
    for (int h = 1; h < g; ++h)
        at1(shared_slot, h) = h;
    const int from = at1(groups.first, g);
    const int points = static_cast<int>(groups.group_of.size());
    at1(table.own_slots, from) = g;
    for (int m = from + 1; m <= points; ++m) {
        const int h = at1(groups.group_of, m);
        if (at1(shared_slot, h) != 0) {
            at1(table.own_slots, m) = at1(shared_slot, h);
            continue;
        }
        const int s = table.add();
        at1(table.own_slots, m) = s;
        const auto before = out::lines_written();
        compute(m, at1(table.counts, s), table.row_of_slot(s));
        if (at1(groups.first, h) == m && out::lines_written() == before) at1(shared_slot, h) = s;
    }
}

} // namespace sq3::material_data_block_two
