/*
 * Writes the superlattice dispersion of one quantum cluster as two text files: energies against
 * the superlattice wave vector, and a list that ties each K number to its wave vector. The
 * function first checks its arguments and picks either the k.p or the single-band solution from
 * the shared quantum state store, then reduces both to the same few variables: grid sizes, number
 * of K points and a pointer to the index grid. From there one path serves both models, with two
 * small lambdas hiding the remaining differences. The states must already be in the store, because
 * nothing is solved here.
 */
#include "profiles/dispersion_superlattice.hpp"

#include "common/directoryfileexist.hpp"
#include "common/fortran_text.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/result_stream.hpp"
#include "common/stop.hpp"
#include "common/zero_padded_integer.hpp"
#include "control_routines/superlattice.hpp"
#include "electronic_structure/brillouin_zone_integration/k_parallel_points.hpp"
#include "electronic_structure/calc_new_kp_states/mod_update_sg.hpp"
#include "electronic_structure/setup_and_storage_of_data/mod_setup_kp_parameters.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/grid_sources.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "profiles/device_profiles.hpp"

#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace sq3::out_routines {

namespace {

constexpr double pi = 3.141592653589793;

// One record of up to 100 values per line, each " " and E16.6E3.
void write_values(result_stream& f, const std::vector<double>& v) {
    // Text is collected until 100 values are reached or the input ends, so 250 values give lines
    // of 100, 100 and 50. An empty vector writes nothing at all.
    std::string line;
    for (std::size_t i = 0; i < v.size(); ++i) {
        line += out::sformat("(\" \",E16.6E3)", {v[i]});
        if ((i + 1) % 100 == 0 || i + 1 == v.size()) {
            f << line << '\n';
            line.clear();
        }
    }
}

} // namespace

void write_dispersion_sl(int qc, std::string_view chargec, std::string_view model, int ev_min, int ev_max,
                         int kpar, int num_sg, int num_deg, std::string_view directory,
                         std::optional<int> step) {
    // Outside a superlattice, or for a cluster number out of range, the call does nothing. The
    // range test also protects the lookups by qc further down.
    if (!superlattice::superlatticel() || qc < 1 || qc > gitter::num_qr_regions) return;
    if (ev_max < ev_min) {
        out::print({"Error write_dispersion_SL: Internal inconsistency. (num_ev_min > num_ev_max)"});
        out::print({"num_ev_min = ", ev_min});
        out::print({"num_ev_max = ", ev_max});
        return;
    }
    // c is the 1-based index of the carrier in the state store, 1 for electrons and 2 for holes. A
    // value of 0 means that no known carrier was given, which ends the program.
    int c = 0;
    if (chargec == "el") c = 1;
    if (chargec == "hl") c = 2;
    if (c == 0) {
        out::print({"Error write_dispersion_SL: chargeC ill-defined."});
        stop();
    }
    int kp_flag = 0;
    std::string kp_size, kp_carrier;
    mod_setup_kp_parameters::get_which_kp(qc, kp_flag, kp_size, kp_carrier);
    const int dim = module_common_masks::domain_dimension;
    const bool kp = model == "kp";
    std::string prefix;
    int n_ev = 0, n1 = 1, n2 = 1, n3 = 1, n_k = 0;
    const array3<int>* grid = nullptr;
    const quantum_solutions::kp_solution* kps = nullptr;
    const quantum_solutions::sg_solution* sgs = nullptr;
    if (kp) {
        // The k.p solution is used only when the cluster was set up for this carrier, or for both
        // with "bo". It has no separate sg or degeneracy index, so both must be 1.
        if (num_sg != 1 || num_deg != 1 || kp_flag != 1 || (kp_carrier != chargec && kp_carrier != "bo"))
            return;
        const auto& clusters = at1(quantum_solutions::kpchargev, c).qcv;
        // The list may hold fewer clusters than the device has, so its length is tested before the
        // access by qc.
        if (static_cast<int>(clusters.size()) < qc) return;
        kps = &at1(clusters, qc);
        if (kpar < 1 || kpar > kps->num_kpar) return;
        prefix = std::string(fortran_text::trim(kp_size));
        n_ev = kps->num_max_ev;
        n1 = kps->num_K_x, n2 = kps->num_K_y, n3 = kps->num_K_z;
        n_k = kps->num_k_sl_points;
        // Only a pointer to the grid in the store is kept, so the solution must stay in place
        // until the function ends.
        grid = &kps->k_sl_iM;
    } else {
        if (kpar != 1) return;
        sgs = &at1(at1(at1(quantum_solutions::sgchargev, c).qcv, qc).sgv, num_sg);
        n_ev = sgs->num_ev;
        n1 = sgs->num_K_x, n2 = sgs->num_K_y, n3 = sgs->num_K_z;
        n_k = sgs->num_k_sl;
        grid = &sgs->k_sl_iM;
    }
    // Checked here because n_ev is known only once the model branch has run. The eigenvalue
    // lookups below rely on it.
    if (ev_min < 1 || ev_max > n_ev) return;

    // Period lengths in Angstrom, those of the K values.
    std::array<double, 3> period{1.0, 1.0, 1.0};
    // Axes beyond the dimension keep the period 1.0, so the later divisions by pi / period stay
    // defined for all three components.
    for (int i = 1; i <= dim; ++i)
        at1(period, i) = k_parallel_points::period_of_axis(model, qc, i);

    namespace zp = zero_padded_integer;
    const std::string dimc(grid_sources::dimensionc());
    const std::string base = directoryfileexist::join_path(
        fortran_text::trim(directory), prefix + std::string(model) + "_dispSL" + dimc + "_" +
                                           std::string(chargec) + "_qc" + zp::int_to_char999(qc));
    // This name carries neither the state range, the step nor kpar, so calls that differ only in
    // those use the same info file.
    const std::string info_file = base + "_info.dat";
    // In 3D the k-parallel suffix is all blanks and trims to nothing. Otherwise the part reads
    // like "_kpar0001" for k.p or "_sg001_deg001" for single band.
    const std::string state_part =
        kp ? std::string(fortran_text::trim(profiles::get_k_parallelc(kpar)))
           : "_sg" + zp::int_to_char999(num_sg) + "_deg" + zp::int_to_char999(num_deg);
    const std::string disp_file = base + state_part + "_evmin" + zp::int_to_char999(ev_min) + "_evmax" +
                                  zp::int_to_char999(ev_max) +
                                  (step ? "_ind" + zp::int_to_char999(*step) : "") + ".dat";
    const int n = ev_max - ev_min + 1;
    std::vector<double> eigenvaluesv(static_cast<std::size_t>(n));

    directoryfileexist::fileexistwrite(disp_file);
    directoryfileexist::fileexistwrite(info_file);
    result_stream disp(directoryfileexist::native_path(disp_file));
    result_stream info(directoryfileexist::native_path(info_file));
    static constexpr const char* info_header[] = {
        " num_k_SL      k_z[pi/L]         k_z[1/AA]    ",
        " num_k_SL      k_x[pi/L_x]       k_x[1/AA]        k_y[pi/L_y]       k_y[1/AA]    ",
        " num_k_SL      k_x[pi/L_x]       k_x[1/AA]        k_y[pi/L_y]       k_y[1/AA]        k_z[pi/L_z]    "
        "   "
        "k_z[1/AA]    "};
    static constexpr const char* disp_header[] = {" k_z[pi/L]         k_z[1/AA]    ",
                                                  " norm[pi/L]         norm[1/AA]        k_x[pi/L_x]      "
                                                  "k_x[1/AA]        k_y[pi/L_y]      k_y[1/AA]    ",
                                                  " norm[pi/L]          norm[1/AA]       k_x[pi/L_x]      "
                                                  "k_x[1/AA]        k_y[pi/L_y]      k_y[1/AA]        "
                                                  "k_z[pi/L_z]      k_z[1/AA]    "};
    info << info_header[dim - 1] << '\n';
    std::string header = disp_header[dim - 1];
    // Each state number is 17 characters wide, matching the blank plus E16.6 field that
    // write_values uses per value.
    for (int ev = ev_min; ev <= ev_max; ++ev)
        header += out::sformat("(I17)", {ev});
    disp << header << '\n';

    const auto components = [&](int K) {
        return mod_update_sg::get_kxkykz_values_of_k_vector(model, c, qc, num_sg, K, kpar);
    };
    const auto eigenvalue = [&](int ev, int K) {
        return kp ? kps->eigenvaluesv(ev, 1, K, kpar) : sgs->eigenvaluesv(ev, num_deg, K);
    };
    // With n1 = 3 in 1D, i1 runs over -3, -2, 1, 2, 3 and reads grid nodes 3, 2, 1, 2, 3, which
    // gives five rows from three stored points.
    for (int i3 = 1; i3 <= n3; ++i3)
        for (int i2 = 1; i2 <= n2; ++i2)
            for (int i1 = dim == 1 ? -n1 : 1; i1 <= n1; ++i1) {
                // In 1D the negative half of the zone mirrors the positive
                // half; the zone centre (index 1) occurs once.
                if (i1 == 0 || i1 == -1) continue;
                const int K = (*grid)(std::abs(i1), i2, i3);
                // A grid node holding -1 has no K point and gives no row.
                if (K == -1) continue;
                auto k = components(K);
                // The filter sees the wave vector before its sign is flipped, so a point and its
                // mirror image are kept or dropped together.
                if (!superlattice::sl_calceigenstatesl(k.kx, k.ky, k.kz)) continue;
                // Only the wave vector changes sign. The energies are still read with the same K,
                // so both halves show equal values.
                if (i1 < 0) k.kx = -k.kx;
                // Wave vectors are given in units of pi / L as well: with L = 100 Angstrom, k =
                // 0.0157080 per Angstrom becomes 0.5.
                const double kxn = k.kx / (pi / period[0]);
                const double kyn = dim >= 2 ? k.ky / (pi / period[1]) : 0.0;
                const double kzn = dim >= 3 ? k.kz / (pi / period[2]) : 0.0;
                const double norm = std::sqrt(k.kx * k.kx + k.ky * k.ky + k.kz * k.kz);
                // This norm is built from the scaled components, since each axis may have its own
                // period. Components of 0.6 and 0.8 give 1.0.
                const double norm_n = std::sqrt(kxn * kxn + kyn * kyn + kzn * kzn);
                std::vector<double> row;
                if (dim == 1) row = {kxn, k.kx};
                if (dim == 2) row = {norm_n, norm, kxn, k.kx, kyn, k.ky};
                if (dim == 3) row = {norm_n, norm, kxn, k.kx, kyn, k.ky, kzn, k.kz};
                for (int ev = ev_min; ev <= ev_max; ++ev)
                    row.push_back(eigenvalue(ev, K));
                write_values(disp, row);
            }
    // The info file follows the stored K numbers instead of the grid, so it has no mirrored
    // points. Filtered points leave gaps in the numbering.
    for (int K = 1; K <= n_k; ++K) {
        const auto k = components(K);
        if (!superlattice::sl_calceigenstatesl(k.kx, k.ky, k.kz)) continue;
        std::string line = out::sformat("(I10)", {K});
        const std::array<double, 6> v = {k.kx / (pi / period[0]), k.kx, k.ky / (pi / period[1]), k.ky,
                                         k.kz / (pi / period[2]), k.kz};
        // Each axis contributes a scaled and an unscaled value, so the first 2 * dim entries are
        // exactly those of the axes in use.
        for (int i = 0; i < 2 * dim; ++i)
            line += out::sformat("(\" \",E16.6E3)", {v[static_cast<std::size_t>(i)]});
        info << line << '\n';
    }
    // Both streams are closed before they are tested, so one check covers the whole output. If
    // both failed, the message names only the dispersion file.
    disp.close();
    info.close();
    if (!disp || !info) {
        out::print({"Error write_dispersion_SL: Unable to write file: ", !disp ? disp_file : info_file});
        stop();
    }
}

} // namespace sq3::out_routines
