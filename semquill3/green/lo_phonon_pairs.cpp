#include "green/lo_phonon_pairs.hpp"

#include "common/one_based.hpp"
#include "green/global_variables.hpp"
#include "green/negf_files.hpp"
#include "green/numerical_constants.hpp"
#include "green/occupation_functions.hpp"
#include "green/physical_constants.hpp"

#include <algorithm>
#include <fstream>
#include <vector>

namespace sq3::subroutines {

namespace gv = global_variables;
namespace nc = numerical_constants;

namespace {

// The energy interval a grid point stands for.
double width(int k) {
    const auto& e = gv::e_mappingv;
    return k >= 2 ? e(k + 1) - e(k - 1) : e(2) - e(1);
}

void write_counts(const std::string& name, const negf_array<int, 1>& counts) {
    std::ofstream f = negf_files::replace_file(gv::greendirectoryc + name, "initialisation");
    std::vector<fortran_format::item> row;
    row.reserve(counts.size());
    for (int c : counts)
        row.emplace_back(c);
    negf_files::write_row(f, row, "(3000(1X,I12))");
}

} // namespace

void lo_phonon_pairs() {
    const int ne = nc::ne;
    const auto& e = gv::e_mappingv;
    const double hw = physical_constants::lo_phononenergy;
    auto& c = gv::lo_couplingm;
    c.fill(false);
    const auto couple = [&](int i, double energy) {
        const int j = std::min(functions::locate(e.flat(), energy), ne - 1);
        c(i, j) = true;
        c(j, i) = true;
    };
    for (int i = 1; i <= ne - 1; ++i) {
        if (e(ne) >= e(i) + hw) couple(i, e(i) + hw);
        if (e(i) - hw > e(1)) couple(i, e(i) - hw);
    }

    gv::lo_abs_numberv.fill(0);
    gv::lo_emi_numberv.fill(0);
    gv::lo_abs_normv.fill(0.0);
    gv::lo_emi_normv.fill(0.0);
    gv::number_of_lopairs = 0;
    for (int i = 1; i <= ne; ++i)
        for (int j = i; j <= ne; ++j) {
            if (!c(i, j)) continue;
            ++gv::number_of_lopairs;
            gv::lo_pairsv(gv::number_of_lopairs) = {i, j};
            ++gv::lo_abs_numberv(i);
            ++gv::lo_emi_numberv(j);
            gv::lo_emi_normv(j) += width(i);
            gv::lo_abs_normv(i) += width(j);
        }

    write_counts("LO_norm_ab.dat", gv::lo_abs_numberv);
    write_counts("LO_norm_em.dat", gv::lo_emi_numberv);
    std::ofstream f =
        negf_files::replace_file(gv::greendirectoryc + "LO_coupling" + ".mtx", "initialisation");
    std::vector<fortran_format::item> row(static_cast<std::size_t>(ne), fortran_format::item(0.0));
    for (int i = 1; i <= ne; ++i) {
        for (int j = 1; j <= ne; ++j)
            at1(row, j) = c(i, j) ? 1.0 : 0.0;
        negf_files::write_row(f, row);
    }
}

} // namespace sq3::subroutines
