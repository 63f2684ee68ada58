/*
 * Prints the eigenvalues of one k.p or single-band solve to the screen, under a heading that
 * carries one to three direction names. Both print routines go through the same heading check,
 * which ends the run on a bad name count. One prints a window of at most 100 values, from either
 * end of the list, and the other prints the whole list in a fixed format.
 */
#include "common/fortran_format.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "electronic_structure/calc_kp_sg_eigenvalues/mod_calculate_kp_eigenvalues.hpp"

#include <algorithm>
#include <vector>

namespace sq3::mod_calculate_kp_eigenvalues {

namespace {

void header(std::span<const std::string> names) {
    if (names.empty() || names.size() > 3) {
        out::print(
            {"Error PrintEigenvaluesToScreen: dim ill-defined. dim = ", static_cast<int>(names.size())});
        stop();
    }
    std::string joined = names[0];
    for (std::size_t d = 1; d < names.size(); ++d)
        joined += " " + names[d];
    out::print({"Eigenvalues (", joined, "):"});
}

} // namespace

void printeigenvaluestoscreen(std::span<const std::string> names, int num_ev,
                              std::span<const double> eigenvaluesV, std::optional<bool> reverse) {
    header(names);
    const bool backwards = reverse.value_or(false);
    // Eigenvalue numbers are 1-based and inclusive. With num_ev = 250 the forward window is 1 to
    // 100, the backward one 151 to 250, printed from 250 down to 151. With num_ev = 30 both
    // windows are 1 to 30.
    const int first = backwards ? std::max(1, num_ev - 99) : 1;
    const int last = backwards ? num_ev : std::min(num_ev, 100);
    const int size = static_cast<int>(eigenvaluesV.size());
    if (size < first || size < last) {
        out::print({"Error PrintEigenvaluesToScreen: num_ev_out_min/max > SIZE(eigenvaluesV)"});
        out::print({"num_ev             = ", num_ev});
        out::print({"num_ev_out_min     = ", first});
        out::print({"num_ev_out_max     = ", last});
        out::print({"SIZE(eigenvaluesV) = ", size});
        stop();
    }
    std::vector<fortran_format::item> values;
    // The lower bound of 0 keeps num_ev = 0 (first = 1, last = 0) from turning into a huge
    // unsigned size.
    values.reserve(static_cast<std::size_t>(std::max(0, last - first + 1)));
    for (int k = 0; k <= last - first; ++k)
        values.emplace_back(eigenvaluesV[static_cast<std::size_t>(backwards ? last - 1 - k : first - 1 + k)]);
    out::line(fortran_format::free_format(values));
}

void printeigenvaluestoscreen2(std::span<const std::string> names, std::span<const double> eigenvaluesV) {
    header(names);
    std::vector<fortran_format::item> values(eigenvaluesV.begin(), eigenvaluesV.end());
    for (const std::string& l : fortran_format::render("(1000(\" \", EN22.12))", values))
        out::line(l);
}

} // namespace sq3::mod_calculate_kp_eigenvalues
