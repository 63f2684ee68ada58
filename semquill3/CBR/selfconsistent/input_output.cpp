/*
 * Writes the results of one step as text columns and as a binary state file, and reads both kinds
 * back. plot_data gets its densities from mod_newton_routines and the other fields from shared
 * module arrays. write_data_unformatted and read_data_unformatted move the same arrays through one
 * record sequence. writecurrent copies the transmission of a lead pair into a buffer and lets
 * get_current integrate it. The readers fill arrays that must already have their sizes, and
 * read_in_pot relies on the node order in which plot_data wrote the text files.
 */
#include "CBR/selfconsistent/input_output.hpp"

#include "CBR/cbr_data.hpp"
#include "CBR/common_arrays.hpp"
#include "CBR/device_setup_routines_cbr.hpp"
#include "CBR/selfconsistent/cbr_routine_dgfet.hpp"
#include "CBR/selfconsistent/device_setup.hpp"
#include "CBR/selfconsistent/dgfet_files.hpp"
#include "CBR/selfconsistent/newton_own.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "common/zero_padded_integer.hpp"
#include "control_routines/control_numeric.hpp"
#include "densities/auxiliaries/sg_densities.hpp"
#include "in_out_unformatted/raw_records.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "numerical_library/fermi_functions/fermi_functions.hpp"
#include "output/field_text.hpp"
#include "store_data/physical_data.hpp"
#include "store_data/potentials/potentials.hpp"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace sq3::mod_input_output {

namespace {

namespace ca = common_arrays;
namespace cc = control_cbr;
namespace cm = cbr_mod;
namespace dc = device_constants_cbr_example;
using zero_padded_integer::int_to_char99;

// A field file: x, y (nm) and value(k) of node (i, j), i outermost.
template <class Value> void write_field(const std::string& name, Value value) {
    field_text::text_file f(dgfet_files::in_directory(name), "Plot_data");
    for (int i = 1; i <= dc::n_x; ++i)
        for (int j = 1; j <= dc::n_y; ++j) {
            // The factor 0.1 turns the spacing of 2.5 Angstrom into nm, so i = 5 lies at x = 1.0.
            // The node index runs fastest in x although the lines run fastest in y: with n_x = 10,
            // node (3, 2) has k = 13.
            const double v[3] = {(i - 1) * 2.5 * 0.1, (j - 1) * 2.5 * 0.1,
                                 value(i, j, i + dc::n_x * (j - 1))};
            f.line(dgfet_files::e14_line(v));
        }
    f.close();
}

// The lead pairs of the transmission and current lines.
std::vector<std::pair<int, int>> pairs(int nl) {
    // Three leads give (1,2), (1,3), (2,3) and a single lead gives none. Title and rows of the
    // transmission file loop over the same list, which keeps the columns under their names.
    std::vector<std::pair<int, int>> p;
    for (int a = 1; a < nl; ++a)
        for (int b = a + 1; b <= nl; ++b)
            p.emplace_back(a, b);
    return p;
}

std::string save_name(int step) {
    return dgfet_files::in_directory("save_data_ind" + int_to_char99(step) + ".raw");
}

} // namespace

void plot_data(int step) {
    const int n = cm::devicegridpoints, nl = cc::num_leads, ne = cc::num_energy_gridpoints;
    const std::string nn = int_to_char99(step);
    // Both energy shifts are zero, so the densities are those of the stored LDOS and bound states
    // without a correction of the potential.
    std::vector<double> rho(static_cast<std::size_t>(n), 0.0), shift(static_cast<std::size_t>(n), 0.0);
    mod_newton_routines::sg_dens_cbr_predictor_corrector(shift, shift, false, rho);
    write_field("Dens_" + nn + ".dat", [&](int, int, int k) { return at1(rho, k); });
    std::fill(rho.begin(), rho.end(), 0.0);
    // This path does not look at ignoreboundstatesl, so the file shows the stored bound states
    // even when the flag keeps them out of the total density.
    mod_newton_routines::discrete_only(shift, shift, rho);
    write_field("discrete_Dens_" + nn + ".dat", [&](int, int, int k) { return at1(rho, k); });
    write_field("2D_Potential_" + nn + ".dat", [](int i, int j, int) { return dc::pot_xy(i, j); });
    write_field("2D_Pot_EX_" + nn + ".dat", [](int, int, int k) { return potentials::pot_xc_exv(k); });
    write_field("2D_Pot_CO_" + nn + ".dat", [](int, int, int k) { return potentials::pot_xc_cov(k); });
    if (nl >= 1) {
        // The divisor 6.25e-16 is the area of one grid cell, 6.25 square Angstrom, in cm^2. A
        // weight of 0.01 per cell becomes 1.6e13 per cm^2.
        for (int l = 1; l <= nl; ++l)
            for (int b = 1; b <= ca::num_bound_statesv(l); ++b)
                write_field("BS_lead" + int_to_char99(l) + "_num" + int_to_char99(b) + "_ind" + nn + ".dat",
                            [&](int, int, int k) { return ca::bound_states(l, b, k) / 6.25e-16; });
        // The energy file is opened for a lead without bound states too; it then receives no
        // energy line.
        for (int l = 1; l <= nl; ++l) {
            field_text::text_file f(dgfet_files::in_directory("bound_state_energies_lead" + int_to_char99(l) +
                                                              "_step" + nn + ".dat"),
                                    "Plot_data");
            for (int b = 1; b <= ca::num_bound_statesv(l); ++b) {
                const double e[1] = {ca::bound_state_energiesm(l, b)};
                f.line(dgfet_files::e14_line(e));
            }
            f.close();
        }
    }
    const auto& tm = cm::transmissionm;
    const auto lead_pairs = pairs(nl);
    for (int k = 1; k <= 3; ++k) {
        const std::string kk = int_to_char99(k);
        {
            field_text::text_file f(
                dgfet_files::in_directory("Transmission_CBR_val" + kk + "_sweep_" + nn + ".dat"),
                "Plot_data");
            // Outside two to four leads the file is still created, but without title and rows.
            if (nl >= 2 && nl <= 4) {
                std::string header = "E[eV]";
                for (const auto& [a, b] : lead_pairs)
                    header.append(" lead").append(std::to_string(a)).append(std::to_string(b));
                if (nl == 2) header += " ";
                f.line(" " + header);
                std::vector<double> row;
                for (int e = 1; e <= ne; ++e) {
                    // Cuts the row back to the energy alone before the pairs are appended;
                    // otherwise each line would also carry the values of the energies before it.
                    row.assign(1, cm::energygridv(e));
                    for (const auto& p : lead_pairs)
                        row.push_back(tm(k, p.first, p.second, e));
                    f.line(dgfet_files::e14_line(row));
                }
            }
            f.close();
        }
        field_text::text_file f(dgfet_files::in_directory("DOS_val" + kk + "_sweep_" + nn + ".dat"),
                                "Plot_data");
        std::string header = "EnergyGridV[eV]   ";
        for (int l = 1; l <= nl; ++l)
            header.append("lead").append(std::to_string(l)).append(l < nl ? "     " : "");
        f.line(" " + header);
        std::vector<double> row(static_cast<std::size_t>(nl) + 1, 0.0);
        for (int e = 1; e <= ne; ++e) {
            at1(row, 1) = cm::energygridv(e);
            for (int l = 1; l <= nl; ++l)
                at1(row, l + 1) = cm::lead(l).dosm()(k, e);
            f.line(dgfet_files::e14_line(row));
        }
        f.close();
    }
}

// Sums energy width times transmission times the difference of two Fermi integrals over three
// valleys. Swapping mu_a and mu_b flips the sign, and equal values cancel to zero. The widths come
// from the module's energy grid and not from an argument, so the energies passed in must be the
// points of that same grid.
void get_current(double mu_a, double mu_b, std::span<const double> energies,
                 const array2<double>& transmission, double& current) {
    const int ne = transmission.extent(2);
    if (static_cast<int>(energies.size()) != ne)
        stop("Error IntegrateTransmission: EnergyV and TransmissionV must have the same size.");
    current = 0.0;
    const double precision = sg_densities::getfermifunctionprecision(2);
    const double kt = physical_data::kbt;
    for (int k = 1; k <= 3; ++k) {
        double m = 0.0;
        mod_cbr_routine_dgfet::getparallelmass(k, m);
        // The root is an inverse length in 1/Angstrom and 1e8 turns it into 1/cm. It grows with
        // the root of the parallel mass, so a valley of four times the mass weighs twice as much.
        const double c = 0.5 * 1e8 * std::sqrt(m * kt / (derived_constants::h2b2m_evaa2 * std::numbers::pi));
        for (int e = 1; e <= ne; ++e) {
            // A domain dimension of 1 or 3 stops the run at the first energy point, before
            // anything is added to the current.
            if (module_common_masks::domain_dimension == 1)
                stop("Error Get_current: 1D not implemented yet.");
            if (module_common_masks::domain_dimension == 3)
                stop("Error Get_current: 3D not implemented yet.");
            const double energy = at1(energies, e);
            const double fa = fermi_functions::fermi_min_1_2((mu_a - energy) / kt, "4", precision);
            const double fb = fermi_functions::fermi_min_1_2((mu_b - energy) / kt, "4", precision);
            current += cm::energygrid_de_v(e) * c * transmission(k, e) * (fa - fb);
        }
    }
    // The sum is in eV per cm. One factor of the charge turns eV into joule, the other turns a
    // particle flow into an electric current.
    const double q = mod_physical_constants::electron_charge;
    current *= q * q / mod_physical_constants::planck_constant;
}

// The order of the records is the file format. A record added or moved here needs the same change
// in read_data_unformatted, which does not search for records but takes them in sequence.
void write_data_unformatted(int step) {
    const int nl = cc::num_leads;
    raw_records::record_writer w(save_name(step), "write_data_unformatted");
    for (int l = 1; l <= nl; ++l) {
        w.reals_record(cm::lead(l).ldosm().flat());
        w.real_record(cm::lead(l).chemical_potential);
    }
    w.reals_record(cm::energygridv.flat());
    w.reals_record(cm::energygrid_de_v.flat());
    w.reals_record(ca::bound_state_energiesm.flat());
    const auto& counts = ca::num_bound_statesv;
    // The record length is announced before its values: 4 bytes per count, 8 for two leads. The
    // loop puts one count per lead, so the array must have exactly num_leads entries to fill the
    // record.
    w.begin(4 * static_cast<std::uint64_t>(counts.size()));
    for (int l = 1; l <= nl; ++l)
        w.put_int(counts(l));
    w.end();
    w.reals_record(ca::bound_states.flat());
    w.close();
}

// Overwrites the live arrays in place. They are passed as spans, which cannot grow, so leads,
// grid, energy points and bound-state arrays must be set up with the sizes of the run that wrote
// the file.
void read_data_unformatted(int step) {
    const int nl = cc::num_leads;
    raw_records::record_reader r(save_name(step), "read_data_unformatted");
    for (int l = 1; l <= nl; ++l) {
        const std::string lead = std::string(" of lead ").append(std::to_string(l));
        r.reals_record("the LDOS" + lead, cm::lead(l).ldosm().flat());
        cm::lead(l).chemical_potential = r.real_record("the chemical potential" + lead);
    }
    r.reals_record("the energy grid", cm::energygridv.flat());
    r.reals_record("the energy widths", cm::energygrid_de_v.flat());
    r.reals_record("the bound-state energies", ca::bound_state_energiesm.flat());
    auto& counts = ca::num_bound_statesv;
    r.begin("the bound-state counts", 4 * static_cast<std::uint64_t>(counts.size()));
    for (int l = 1; l <= nl; ++l)
        counts(l) = r.get_int();
    r.end();
    r.reals_record("the bound states", ca::bound_states.flat());
}

void read_in_pot(int step) {
    const std::string nn = int_to_char99(step);
    std::fill(dc::pot.begin(), dc::pot.end(), 0.0);
    struct source {
        std::string name;
        array1<double>* target;
        std::ifstream in;
        int line = 0;
    };
    // The electrostatic potential is read in every case. Exchange and correlation join the list
    // only when switched on; otherwise their arrays keep the values they have.
    std::vector<source> files;
    files.push_back({dgfet_files::in_directory("2D_Potential_" + nn + ".dat"), &dc::pot, {}, 0});
    if (control_numeric::xc_exchangel)
        files.push_back(
            {dgfet_files::in_directory("2D_Pot_EX_" + nn + ".dat"), &potentials::pot_xc_exv, {}, 0});
    if (control_numeric::xc_correlationl)
        files.push_back(
            {dgfet_files::in_directory("2D_Pot_CO_" + nn + ".dat"), &potentials::pot_xc_cov, {}, 0});
    // All files are opened before the first value is stored, so a missing one stops the run before
    // any file has filled part of an array.
    for (auto& s : files) {
        s.in.open(s.name);
        if (!s.in) stop("Error read_in_pot: cannot open file " + s.name);
    }
    std::string text;
    // Same loop order as in write_field. The files advance together by one line per node, and the
    // position follows from the loops alone: x and y must be present in the line but are not
    // compared with the grid.
    for (int i = 1; i <= dc::n_x; ++i)
        for (int j = 1; j <= dc::n_y; ++j)
            for (auto& s : files) {
                ++s.line;
                double x = 0.0, y = 0.0, v = 0.0;
                if (!std::getline(s.in, text))
                    stop("Error read_in_pot: file " + s.name + " ends before line " + std::to_string(s.line) +
                         ".");
                std::istringstream fields(text);
                if (!(fields >> x >> y >> v))
                    stop("Error read_in_pot: file " + s.name + ", line " + std::to_string(s.line) +
                         ": three numbers expected, found \"" + text + "\".");
                (*s.target)(i + dc::n_x * (j - 1)) = v;
            }
    // Must come last, because pot_xy is rebuilt from pot and would otherwise hold nodes not yet
    // read.
    device_setup_routines::setup_potential();
}

} // namespace sq3::mod_input_output

namespace sq3::mod_selfconsistent_solution {

// Writes nl potentials and nl (nl - 1) / 2 currents, thus 3 columns for two leads and 10 for four.
// For other lead counts it warns and adds no line, so the file then has no row for that step.
void writecurrent(field_text::text_file& file) {
    namespace cc = control_cbr;
    namespace cm = cbr_mod;
    const int nl = cc::num_leads, ne = cc::num_energy_gridpoints;
    if (nl < 2 || nl > 4) {
        out::print(
            {"Warning WriteCurrent: For current output, only 2, 3 or 4 leads are implemented currently."});
        return;
    }
    std::vector<double> row;
    for (int l = 1; l <= nl; ++l)
        row.push_back(cm::lead(l).chemical_potential);
    // One buffer serves all pairs, since each pair overwrites its 3 times ne entries. Valley comes
    // first and energy second, as get_current expects.
    array2<double> t({3, ne}, 0.0);
    for (int a = 1; a < nl; ++a)
        for (int b = a + 1; b <= nl; ++b) {
            for (int k = 1; k <= 3; ++k)
                for (int e = 1; e <= ne; ++e)
                    t(k, e) = cm::transmissionm(k, a, b, e);
            double current = 0.0;
            mod_input_output::get_current(cm::lead(a).chemical_potential, cm::lead(b).chemical_potential,
                                          cm::energygridv.flat(), t, current);
            row.push_back(current);
        }
    file.line(dgfet_files::e14_line(row));
}

} // namespace sq3::mod_selfconsistent_solution
