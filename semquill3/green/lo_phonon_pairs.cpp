/*
 * Marks which points of the energy grid are coupled by a fixed energy transfer, then condenses
 * that matrix into a pair list, counts and norms. The LO-phonon and plasmon entry points run the
 * same routine on their own set of global tables and then write the counts and the matrix to
 * files. The grid in e_mappingv must be filled beforehand.
 */
#include "green/lo_phonon_pairs.hpp"

#include "common/one_based.hpp"
#include "common/result_stream.hpp"
#include "green/global_variables.hpp"
#include "green/negf_files.hpp"
#include "green/numerical_constants.hpp"
#include "green/occupation_functions.hpp"
#include "green/physical_constants.hpp"

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace sq3::subroutines {

namespace gv = global_variables;
namespace nc = numerical_constants;

namespace {

// The energy interval a grid point stands for.
double width(int k) {
    const auto& e = gv::e_mappingv;
    // Reads the point above k, so k must stay below ne; the pairs built here never contain ne.
    return k >= 2 ? e(k + 1) - e(k - 1) : e(2) - e(1);
}

// The counts of one table as one record, as integers or as reals.
void write_counts(const std::string& name, const negf_array<int, 1>& counts, bool reals) {
    result_stream f = negf_files::replace_file(gv::greendirectoryc + name, "initialisation");
    std::vector<fortran_format::item> row;
    row.reserve(counts.size());
    for (int c : counts)
        if (reals)
            row.emplace_back(static_cast<double>(c));
        else
            row.emplace_back(c);
    negf_files::write_row(f, row, reals ? negf_files::row_format : "(3000(1X,I12))");
}

// The coupling matrix as 1 and 0, one record per row.
void write_coupling(const std::string& name, const negf_array<bool, 2>& c) {
    const int ne = nc::ne;
    result_stream f = negf_files::replace_file(gv::greendirectoryc + name, "initialisation");
    std::vector<fortran_format::item> row(static_cast<std::size_t>(ne), fortran_format::item(0.0));
    for (int i = 1; i <= ne; ++i) {
        for (int j = 1; j <= ne; ++j)
            at1(row, j) = c(i, j) ? 1.0 : 0.0;
        negf_files::write_row(f, row);
    }
}

} // namespace

void fill_pair_table(const pair_table& t, double energy) {
    const int ne = nc::ne;
    const auto& e = gv::e_mappingv;
    auto& c = t.couplingm;
    c.fill(false);
    const auto couple = [&](int i, double shifted) {
        const int j = std::min(functions::locate(e.flat(), shifted), ne - 1);
        c(i, j) = true;
        // The pair scan reads only j >= i, so a partner below i is found through this mirrored
        // entry. A pair reached from both ends is still one entry.
        c(j, i) = true;
    };
    for (int i = 1; i <= ne - 1; ++i) {
        if (e(ne) >= e(i) + energy) couple(i, e(i) + energy);
        if (e(i) - energy > e(1)) couple(i, e(i) - energy);
    }

    // Entries of pairsv beyond the new count keep their old contents, so readers must stop at
    // count.
    t.abs_numberv.fill(0);
    t.emi_numberv.fill(0);
    t.abs_normv.fill(0.0);
    t.emi_normv.fill(0.0);
    t.count = 0;
    // With energies 0, 10, 20, 30, 40 and a transfer of 25, the pairs are (1,3), (1,4) and (2,4).
    // Point 1 then has abs count 2 and abs norm 20 + 20 = 40, point 4 emi count 2 and emi norm 10
    // + 20 = 30.
    for (int i = 1; i <= ne; ++i)
        for (int j = i; j <= ne; ++j) {
            if (!c(i, j)) continue;
            ++t.count;
            t.pairsv(t.count) = {i, j};
            ++t.abs_numberv(i);
            ++t.emi_numberv(j);
            t.emi_normv(j) += width(i);
            t.abs_normv(i) += width(j);
        }
}

void lo_phonon_pairs() {
    // The initialisers follow the member order of pair_table; swapping the abs and emi arrays
    // would still compile.
    fill_pair_table({gv::lo_couplingm, gv::lo_pairsv, gv::number_of_lopairs, gv::lo_abs_numberv,
                     gv::lo_emi_numberv, gv::lo_abs_normv, gv::lo_emi_normv},
                    physical_constants::lo_phononenergy);
    write_counts("LO_norm_ab.dat", gv::lo_abs_numberv, false);
    write_counts("LO_norm_em.dat", gv::lo_emi_numberv, false);
    write_coupling("LO_coupling" + std::string(".mtx"), gv::lo_couplingm);
}

void plasmon_coupling() {
    fill_pair_table({gv::plasmon_couplingm, gv::plasmon_pairsv, gv::number_of_plasmonpairs,
                     gv::plasmon_abs_numberv, gv::plasmon_emi_numberv, gv::plasmon_abs_normv,
                     gv::plasmon_emi_normv},
                    physical_constants::plasmon_energy);
    write_counts("plasmon_norm_ab.dat", gv::plasmon_abs_numberv, true);
    write_counts("plasmon_norm_em.dat", gv::plasmon_emi_numberv, true);
    write_coupling("plasmon_coupling.dat", gv::plasmon_couplingm);
}

} // namespace sq3::subroutines
