/*
 * Adds one row per call to the current-voltage files and, for a two-contact solar cell, derives
 * its figures from that same row. The entry point first decides whether output is due, then sets
 * up the current clusters and finds the contact of the swept cluster. It passes one column order
 * to both the header writer and the row writer, which keeps names and values aligned. The solar
 * figures are kept in mod_solar and compare a point with the one before it, so the calls must
 * follow the order of the sweep.
 */
#include "profiles/iv_characteristics.hpp"

#include "CBR/cbr_data.hpp"
#include "common/directoryfileexist.hpp"
#include "common/fortran_format.hpp"
#include "common/output.hpp"
#include "common/result_stream.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "common/zero_padded_integer.hpp"
#include "control_routines/control_numeric.hpp"
#include "current_block/current.hpp"
#include "current_block/current_fields.hpp"
#include "current_block/setup_current/current_contacts.hpp"
#include "current_block/setup_current/current_extraction.hpp"
#include "current_block/setup_current/deallocate_current.hpp"
#include "current_poisson/current_poisson.hpp"
#include "current_poisson/current_poisson_coupled/current_poisson_coupled.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/contacts/voltage_sweep.hpp"
#include "input_parser/current_cluster/mod_current_cluster_grid_points.hpp"
#include "input_parser/text_util.hpp"
#include "input_parser/unit_conversions.hpp"
#include "output/control_output.hpp"
#include "output/mod_solar.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>
#include <vector>

namespace sq3::out_routines {

namespace {

namespace c = current;

// The contact order of the columns: the leading contact first.
std::vector<int> column_order(int n, int leading) {
    // A leading contact of 0 means that no contact belongs to the swept cluster, and the order is
    // then plainly ascending. With n = 3 and leading = 2 the result is 2, 1, 3.
    std::vector<int> order;
    if (leading != 0) order.push_back(leading);
    for (int j = 1; j <= n; ++j)
        if (j != leading) order.push_back(j);
    return order;
}

// The width of 20 matches the E20.6E3 fields of the rows, so that names stand above their numbers.
std::string entry(std::string text) {
    text.resize(20, ' ');
    return text;
}

// Opens the file on the first call (anew, with the header), else for appending.
result_stream printheaderline(const std::string& name, bool first_call, const std::vector<int>& order,
                              bool solar) {
    result_stream f(directoryfileexist::native_path(name), first_call ? std::ios::trunc : std::ios::app);
    if (!f) {
        out::print({"Error Output_IV_characteristics: Unable to open file: ", name});
        stop();
    }
    // When appending, the header is already in the file and the stream is returned at once.
    if (!first_call) return f;
    const std::string u(input_parser::rtrim(unitcurrent(module_common_masks::domain_dimension, "m")));
    std::vector<std::string> header;
    const auto number = [](int j) { return zero_padded_integer::int_to_char999(j); };
    for (int j : order)
        header.push_back(entry("VOLT_CL" + number(j) + "[V]"));
    for (int j : order)
        header.push_back(entry("CUR_EL" + number(j) + u));
    for (int j : order)
        header.push_back(entry("CUR_HL" + number(j) + u));
    for (int j : order)
        header.push_back(entry("CUR_TOTAL" + number(j) + u));
    // These three names belong to the three values that solar_cell appends to the row, in the same
    // order.
    if (solar)
        for (const char* t : {"power[W/m^2]", "powersolar[W/m^2]", "efficiency[%]"})
            header.push_back(entry(t));
    if (control_cbr::calculatecbr_l)
        for (int t = 0; t < 2; ++t)
            header.push_back("CBRcurrent" + u);
    // The format takes 100 entries per record. A longer header is returned as several records, and
    // each becomes a line of its own.
    std::vector<fortran_format::item> items(header.begin(), header.end());
    for (const auto& r : fortran_format::render("(100(\" \",A))", items))
        f << r << '\n';
    return f;
}

// The entries of the run's list of unconverged bias steps that the points
// of the solar-cell characteristic have seen so far.
std::size_t steps_seen = 0;
// Without this reset a count left from an earlier run would hide the first entries of a new list.
const run_state::registrar registered{[] { steps_seen = 0; }};

// The bias step of the present point and whether the run lists it: its
// number is among the steps noted unconverged since the previous point.
mod_solar::figure_step present_step() {
    const std::vector<int>& noted = mod_current_poisson::unconverged_steps;
    // A run without a current bias step gets the number -1.
    const int step = mod_current_poisson_coupled::bias_step.value_or(-1);
    // The search begins after the entries that earlier points have seen; the minimum keeps the
    // start inside a list that has become shorter. With the list 3, 5 and one entry seen, only 5
    // is searched, so step 5 is reported as unconverged.
    const auto from = noted.begin() + static_cast<std::ptrdiff_t>(std::min(steps_seen, noted.size()));
    steps_seen = noted.size();
    return {step, std::find(from, noted.end(), step) != noted.end()};
}

// The solar-cell evaluation of a two-contact device; appends P, Ps and the
// efficiency. Each figure keeps the step it was taken from.
void solar_cell(std::vector<double>& row, int n) {
    namespace s = mod_solar;
    const s::figure_step here = present_step();
    // Columns count from 1 in the sweep order, and the totals form the fourth block of the row.
    // With n = 2, total(1) is row[6] and total(2) is row[7], while the voltages are row[0] and
    // row[1].
    const auto total = [&](int column) { return row[static_cast<std::size_t>(3 * n + column - 1)]; };
    const auto volt = [&](int column) { return row[static_cast<std::size_t>(column - 1)]; };
    // Half the difference averages the two contact currents, which have opposite signs when
    // current flows through: totals of -200 and 200 give 200.
    const double i = 0.5 * (total(2) - total(1));
    const double u = volt(2) - volt(1);
    const double p = u * i;
    double ps = 0.0, efficiency = 0.0;
    // A negative product means that the cell delivers power. With u = 0.5 and i = -200, p is -100
    // and ps is 100; at an intensity of 1000 the efficiency is 10 %. Otherwise both stay zero.
    if (p < 0.0) {
        ps = -p;
        efficiency = -p / s::power_solarintensity * 100.0;
    }
    // The tolerance accepts a zero voltage that carries rounding errors from the sweep.
    if (std::abs(u) < 1e-12) {
        s::i_shortcircuit = i;
        s::shortcircuit_step = here;
        out::print({"Short-circuit current of solar cell: I_sc = ", i, " [A/m^2] (for U_SD = 0 V)"});
    }
    // A change of sign between two points brackets the open-circuit voltage, which is then taken
    // as the middle of the two voltages: 0.60 and 0.62 give 0.61. Both steps are noted because the
    // value rests on both.
    if ((i > 0.0 && s::i_opencircuit_previous < 0.0) || (i < 0.0 && s::i_opencircuit_previous > 0.0)) {
        s::v_opencircuit = (u + s::v_opencircuit_previous) / 2.0;
        s::opencircuit_earlier_step = s::previous_point_step;
        s::opencircuit_later_step = here;
        out::print({" Delta_Current                            = ", i});
        out::print({" I_OpenCircuit_previous                   = ", s::i_opencircuit_previous});
        out::print({" Open-circuit voltage of solar cell: U_oc = ", s::v_opencircuit, " [V]"});
    } else {
        s::v_opencircuit_previous = u;
    }
    // The stored point may be replaced only now, since the test above needs the current and the
    // step of the point before.
    s::i_opencircuit_previous = i;
    s::previous_point_step = here;
    if (ps > s::p_maximumpower_previous) {
        s::u_maximumpower = u;
        s::i_maximumpower = i;
        s::p_maximumpower = std::abs(u * i);
        s::maximumpower_step = here;
        out::print({"P_max_prev = ", s::p_maximumpower_previous, " [W]"});
        out::print({"P_max      = ", s::p_maximumpower, " [W]"});
        out::print({"U_max      = ", s::u_maximumpower, " [V]"});
        out::print({"I_max      = ", s::i_maximumpower, " [A/m^2]"});
    }
    s::p_maximumpower_previous = ps;
    ++s::iv_points;
    row.insert(row.end(), {p, ps, efficiency});
}

// The row: with special1d the currents from the cells' current densities
// next to each contact, else the stored contact currents.
void writecurrent(result_stream& f, const std::vector<int>& order, bool solar,
                  std::optional<bool> special1d) {
    // An absent special1d selects the stored contact currents and true selects the cell current
    // densities. A present false has no meaning here and stops the run.
    if (special1d && !*special1d) {
        out::print({"Error WriteCurrent: If Special1DCaseL is present, it must be .TRUE."});
        stop();
    }
    if (special1d && module_common_masks::domain_dimension != 1) {
        out::print({"Error WriteCurrent: Special1DCaseL is only implemented for 1D simulation."});
        stop();
    }
    const int n = static_cast<int>(order.size());
    // The row consists of four blocks of n values: voltage, electrons, holes and total. The index
    // col is the place in the block, while j is the contact that supplies the values.
    std::vector<double> row(static_cast<std::size_t>(4 * n), 0.0);
    for (int col = 1; col <= n; ++col) {
        const int j = at1(order, col);
        double el = 0.0, hl = 0.0;
        if (special1d) {
            el = current_functions::current_1d_of_contact(j, current_1d::current_el1dv.flat());
            hl = current_functions::current_1d_of_contact(j, current_1d::current_hl1dv.flat());
        } else {
            el = c::current_through_contactsv(j, 1);
            hl = c::current_through_contactsv(j, 2);
        }
        double volt = c::current_through_contactsv(j, 3);
        // Contact-block reduction takes the voltage from the lead's chemical potential, with the
        // sign reversed.
        if (control_cbr::calculatecbr_l) volt = -cbr_mod::lead(j).chemical_potential;
        at1(row, col) = volt;
        at1(row, n + col) = el;
        at1(row, 2 * n + col) = hl;
        at1(row, 3 * n + col) = el + hl;
    }
    if (control_cbr::calculatecbr_l) {
        const auto& b = cbr_mod::ballisticcurrentv;
        // The count is limited by the size of the array as well as by total_num_sg + 1, so the
        // loop stays within ballisticcurrentv.
        const int m = std::min(b.extent(1), cbr_mod::total_num_sg + 1);
        for (int i = 1; i <= m; ++i)
            row.push_back(b(i));
    } else if (solar) {
        solar_cell(row, n);
    }
    std::vector<fortran_format::item> items(row.begin(), row.end());
    for (const auto& r : fortran_format::render("(100(\" \", E20.6E3))", items))
        f << r << '\n';
}

} // namespace

void output_iv_characteristics(const std::string& base, bool first_call) {
    if (!control_output::sweep_iv_out || c::num_contacts == 0) return;
    namespace cg = mod_current_cluster_grid_points;
    // With current clusters defined, at least one must be active. With none defined, only a
    // contact-block reduction run has currents to write.
    if (cg::n_current_clusters_defined > 0) {
        if (std::none_of(cg::cluster_active.begin(), cg::cluster_active.end(), [](bool a) { return a; }))
            return;
    } else if (!control_cbr::calculatecbr_l) {
        return;
    }
    namespace vs = voltage_sweep;
    int swept = 0;
    for (int i = 1; i <= vs::numberofvoltagesweeps; ++i) {
        if (vs::numberofvoltagesweeps > 1)
            out::print({"Warning Output_IV_characteristics: Check numbering of voltage sweep clusters."});
        const auto& clusters = at1(vs::voltagesweepv, i).poissonclusternumberv;
        if (clusters.size() > 1) {
            out::print({"CHECK Output_IV_characteristics: This is not general enough for voltage sweep!"});
            out::print({"      SIZE(VoltageSweepV(i)%PoissonClusterNumberV) can now be larger than 1."});
            out::print({"      So this subroutine must be generalized (poisson-cluster-number)."});
        }
        // The cluster number is stored as a real and is cut to an integer. Zero means no swept
        // cluster, and with several sweeps the last one sets the value.
        swept = clusters.empty() ? 0 : static_cast<int>(std::trunc(clusters.front()));
    }
    // This must come before the search below, which reads current_clusterm. All early returns lie
    // above it, so they leave no clusters to be freed.
    current_functions::define_current_clusters();
    int leading = 0;
    for (int j = 1; j <= c::num_current_clusters; ++j)
        if (at1(c::current_clusterm, j).poisson_cluster_number == swept) leading = j;
    const std::vector<int> order = column_order(c::num_contacts, leading);

    const std::string trimmed(input_parser::rtrim(base));
    {
        result_stream f = printheaderline(trimmed + ".dat", first_call, order, false);
        writecurrent(f, order, false, std::nullopt);
        f.close_or_stop("Output_IV_characteristics");
    }
    const bool one_d = module_common_masks::domain_dimension == 1 && !control_cbr::calculatecbr_l;
    // Comparing the first 17 characters, the length of "integrate-current", ignores blanks that
    // pad the keyword.
    if (one_d && control_numeric::currentproblemc1d.substr(0, 17) == "integrate-current") {
        const bool solar = mod_solar::calculatesolarcelll && c::num_contacts == 2;
        result_stream f = printheaderline(trimmed + "_new.dat", first_call, order, solar);
        writecurrent(f, order, solar, true);
        f.close_or_stop("Output_IV_characteristics");
    } else if (one_d && mod_solar::calculatesolarcelll && c::num_contacts == 2) {
        // The solar-cell figures are evaluated on the characteristic of the
        // integrated current equations only; the note of the figures names
        // the current problem this run solved instead.
        const std::string& problem = control_numeric::currentproblemc1d;
        // The two numbered solver names are replaced by their descriptive forms for the note; any
        // other keyword is passed on without trailing blanks.
        mod_solar::unevaluated_current_problem = problem == "solve-for-fermi-1" ? "solve-for-fermi-LAPACK"
                                                 : problem == "solve-for-fermi-2"
                                                     ? "solve-for-fermi-cg"
                                                     : std::string(input_parser::rtrim(problem));
    }
    mod_deallocate_current::deallocate_current_cluster();
    out::print({"Output of I-V characteristics done."});
}

} // namespace sq3::out_routines
