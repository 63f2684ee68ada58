#include "profiles/kp_state_files1d.hpp"
#include "profiles/dispersion_superlattice.hpp"

#include "common/directoryfileexist.hpp"
#include "common/fortran_format.hpp"
#include "common/fortran_text.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "common/zero_padded_integer.hpp"
#include "control_routines/superlattice.hpp"
#include "densities/auxiliaries/kp_densities.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/grid_sources.hpp"
#include "grid_and_geometry/rotations.hpp"
#include "output/control_output.hpp"
#include "output/field_text.hpp"
#include "profiles/device_profiles.hpp"
#include "profiles/exponent_fields.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

namespace sq3::out_routines {

namespace {

namespace zp = zero_padded_integer;
using cplx = std::complex<double>;

std::string trimmed(std::string_view s) {
    return std::string(fortran_text::trim(s));
}

// Header cells of 12 characters, each written as a blank and the cell
// right-aligned in 13, at most 100 cells on a line.
std::string header_of(const std::vector<std::string>& cells) {
    std::string line;
    for (std::size_t c = 0; c < cells.size(); ++c) {
        if (c > 0 && c % 100 == 0) line += '\n';
        std::string cell = cells[c];
        cell.resize(12, ' ');
        line += "  " + cell;
    }
    return line;
}

bool interface_point(int qc, int p) {
    return gitter::pointinfom(gitter::inv_quantumreg_numm(qc, p, 1), 1, 1) != 0;
}

// The positions (nm) of the rows of cluster qc: one per point, two 0.001 nm
// to either side of an interface point.
std::vector<double> row_positions(int qc) {
    std::vector<double> x;
    x.reserve(static_cast<std::size_t>(gitter::dim_qr_dblev(qc)));
    for (int p = 1; p <= gitter::dim_qrv(qc); ++p) {
        const double xp = gitter::xgridv_nm(gitter::inv_quantumreg_numm(qc, p, 1));
        if (interface_point(qc, p)) {
            x.push_back(xp - 0.001);
            x.push_back(xp + 0.001);
        } else {
            x.push_back(xp);
        }
    }
    return x;
}

} // namespace

void write_kp_state1d(int iqc, std::string_view chargeC, int charge, int iev, int ikp, int isl,
                      std::string_view directory, double scale, std::optional<int> step,
                      kp_state_rows& rows) {
    if (chargeC != "el" && chargeC != "hl") return;
    if (iqc < 1 || iqc > gitter::num_qr_regions) return;
    const std::string model = kp_model_for(iqc, chargeC);
    if (model.empty()) return;
    const auto& qcv = at1(quantum_solutions::kpchargev, charge).qcv;
    if (iqc > static_cast<int>(qcv.size())) return;
    const auto& s = at1(qcv, iqc);
    if (iev < 1 || iev > s.num_max_ev || isl < 1 || isl > s.num_k_sl_points || ikp < 1 || ikp > s.num_kpar)
        return;
    if (!s.spinorm.allocated() || isl > s.spinorm.extent(5) || ikp > s.spinorm.extent(6)) return;
    const std::string condition = trimmed(at1(s.boundarycv, 1));
    if (condition != "dir" && condition != "mix" && condition != "neu" && condition != "per")
        stop("Error write_kp_state1D: Ill-defined boundary condition.");
    int nc = 0;
    if (model == "4x4")
        nc = 4;
    else if (model == "6x6")
        nc = 6;
    else if (model == "8x8")
        nc = 8;
    else
        stop("Error write_kp_state1D: Kind of k.p not defined.");
    if (nc != s.spinorm.extent(1)) {
        out::line(" Error ev_and_ef_out_kp: SIZE(spinorV) /= "
                  "SIZE(kpChargeV(charge)%qcV(num_qc)%spinorM(:,1,1,1,1,1))");
        out::print({" SIZE(spinorV)                                            = ", nc});
        out::print({" SIZE(kpChargeV(charge)%qcV(num_qc)%spinorM(:,1,1,1,1,1)) = ", s.spinorm.extent(1)});
        stop();
    }
    const int G = gitter::dim_qrv(iqc);
    const std::string dir = trimmed(directory);
    const std::string step_part = step ? "_ind" + zp::int_to_char999(*step) : std::string();
    const double amp = std::sqrt(10.0);
    std::vector<std::string> head1{"position[nm]", "PSI^2_SUM:"}, head2{"position[nm]"};
    for (int j = 1; j <= nc; ++j) {
        head1.push_back("PSI^2(" + zp::int_to_char999(j) + "):");
        head2.push_back("PSI_real" + zp::int_to_char999(j) + ":");
        head2.push_back("PSI_imag" + zp::int_to_char999(j) + ":");
    }
    const std::string header1 = header_of(head1), header2 = header_of(head2);
    const bool spinors = control_output::kp_spinors_outl;
    const bool cmplx = control_output::kp_complex_wavefunctions_outl;
    std::vector<cplx> spinor(static_cast<std::size_t>(nc));
    const std::vector<double> positions = row_positions(iqc);
    exponent_fields::record rec(13, 1000), rec2(13, 1000);
    double energy = 0.0;
    for (int v = 1; v <= s.num_bc_sets; ++v) {
        const std::string B = condition == "mix" ? (v == 1 ? "dir" : "neu") : condition;
        energy = s.eigenvaluesv(iev, v, isl, ikp);
        std::string middle = "_";
        middle.append(chargeC).append("1D").append(step_part).append("_qc").append(zp::int_to_char999(iqc));
        const std::string tail = zp::int_to_char999(iev) + trimmed(profiles::get_k_parallelc(ikp)) +
                                 trimmed(profiles::get_k_superlatticec(isl)) + "_" + B + ".dat";
        const std::string name1 =
            directoryfileexist::join_path(dir, "kp_" + model + middle + "_psi_squared" + tail);
        const std::string name2 = directoryfileexist::join_path(dir, "kp_" + model + middle + "_psi" + tail);
        std::optional<field_text::text_file> f1, f2;
        if (spinors) {
            directoryfileexist::fileexistwrite(name1);
            if (cmplx) directoryfileexist::fileexistwrite(name2);
            f1.emplace(name1, "write_kp_state1D");
            f1->line(header1);
            if (cmplx) {
                f2.emplace(name2, "write_kp_state1D");
                f2->line(header2);
            }
        }
        int row = 0;
        for (int p = 1; p <= G; ++p) {
            for (int c = 1; c <= nc; ++c)
                at1(spinor, c) = s.spinorm(c, p, iev, v, isl, ikp);
            rotations::rotate_spinor_calculation2sim(spinor);
            const bool two = interface_point(iqc, p);
            const double sum = kp_densities::getspinordensity(spinor) * 10.0;
            for (int k = 0; k < (two ? 2 : 1); ++k) {
                ++row;
                const double xr = at1(positions, row);
                if (row <= static_cast<int>(rows.position.size())) at1(rows.position, row) = xr;
                if (row <= static_cast<int>(rows.density.size())) at1(rows.density, row) = scale * sum;
                if (!f1) continue;
                rec.clear();
                rec.add(xr);
                rec.add(scale * sum);
                for (int c = 1; c <= nc; ++c)
                    rec.add(scale * std::norm(at1(spinor, c)) * 10.0);
                f1->put(rec.finished());
                if (f2) {
                    rec2.clear();
                    rec2.add(xr);
                    for (int c = 1; c <= nc; ++c) {
                        rec2.add(scale * at1(spinor, c).real() * amp);
                        rec2.add(scale * at1(spinor, c).imag() * amp);
                    }
                    f2->put(rec2.finished());
                }
            }
        }
        if (f1) f1->close();
        if (f2) f2->close();
    }
    rows.energy = energy;
}

void multi_kp_out1d(std::string_view chargeC, const kp_output_ranges& r, std::string_view directory,
                    double scale, bool shift, std::optional<int> step) {
    if (gitter::num_qr_regions < 1) return;
    const int c = kp_carrier_index(chargeC, "multi_kp_out1D");
    const std::string dir = trimmed(directory);
    const std::string step_part = step ? "_ind" + zp::int_to_char999(*step) : std::string();
    const std::string too_many =
        " is greater than the number of calculated ones - I take number of calculated "
        "ones as default:";
    for (int qc = 1; qc <= gitter::num_qr_regions; ++qc) {
        const std::string model = kp_model_for(qc, chargeC);
        if (model.empty()) continue;
        const auto& qcv = at1(quantum_solutions::kpchargev, c).qcv;
        if (qcv.empty()) return;
        if (qc > static_cast<int>(qcv.size())) continue;
        const auto& s = at1(qcv, qc);
        if (model != "4x4" && model != "6x6" && model != "8x8") continue;
        const std::string condition = trimmed(at1(s.boundarycv, 1));
        int ev_hi = r.ev_max, kpar_hi = r.kpar_max, ksl_hi = r.ksl_max;
        if (s.num_max_ev < r.ev_max) {
            out::write("(A,A2,A,I7)", {" Maximum output number for eigenvalues of k.p for ", chargeC,
                                       too_many, s.num_max_ev});
            ev_hi = s.num_max_ev;
        }
        if (s.num_kpar < r.kpar_max) {
            out::write("(A,A2,A,I7)",
                       {" Maximum output number for k_parallel of k.p for ", chargeC, too_many, s.num_kpar});
            kpar_hi = s.num_kpar;
        }
        if (s.num_k_sl_points < r.ksl_max) {
            out::write("(A,A2,A,I7)", {" Maximum output number for K_SL values of k.p for ", chargeC,
                                       too_many, s.num_k_sl_points});
            ksl_hi = s.num_k_sl_points;
        }
        // A minimum of 0 names no state or point: the ranges start at 1.
        const int ev_lo = std::max(r.ev_min, 1), kpar_lo = std::max(r.kpar_min, 1),
                  ksl_lo = std::max(r.ksl_min, 1);

        if (s.num_kpar > 1) {
            field_text::text_file f(directoryfileexist::join_path(dir, "kp_" + model + "k_parallel_qc" +
                                                                           zp::int_to_char999(qc) + "_" +
                                                                           std::string(chargeC) + "1D_.dat"),
                                    "multi_kp_out1D");
            f.line("k_par_number   k_x[1/Angstrom]   k_y[1/Angstrom]");
            for (int j = 1; j <= s.num_kpar; ++j) {
                f.put(fortran_format::format_i(j, 13));
                f.put("   ");
                f.put(fortran_format::format_e(s.k_yv(j), 13, 6, 3));
                f.put("   ");
                f.line(fortran_format::format_e(s.k_zv(j), 13, 6, 3));
            }
            f.close();
        }

        const int L = gitter::dim_qr_dblev(qc);
        const int n_ev = std::max(ev_hi - ev_lo + 1, 0), n_kp = std::max(kpar_hi - kpar_lo + 1, 0),
                  n_K = std::max(ksl_hi - ksl_lo + 1, 0);
        // (state, k-parallel point, K vector) blocks, each of L rows.
        const auto block = [&](int n, int p, int K) {
            return static_cast<std::size_t>((n - ev_lo) + n_ev * ((p - kpar_lo) + n_kp * (K - ksl_lo)));
        };
        std::vector<double> energies(static_cast<std::size_t>(n_ev) * n_kp * n_K, 0.0);
        std::vector<double> densities(energies.size() * static_cast<std::size_t>(L), 0.0);
        kp_state_rows rows;
        // The positions stand in the tables even when no state is written.
        rows.position = row_positions(qc);
        rows.position.resize(static_cast<std::size_t>(L), 0.0);
        rows.density.assign(static_cast<std::size_t>(L), 0.0);
        for (int p = kpar_lo; p <= kpar_hi; ++p) {
            out_routines::write_dispersion_sl(qc, chargeC, "kp", ev_lo, ev_hi, p, 1, 1, dir, step);
            for (int K = ksl_lo; K <= ksl_hi; ++K)
                for (int n = ev_lo; n <= ev_hi; ++n) {
                    write_kp_state1d(qc, chargeC, c, n, p, K, dir, scale, step, rows);
                    energies[block(n, p, K)] = rows.energy;
                    std::copy(rows.density.begin(), rows.density.end(),
                              densities.begin() + static_cast<std::ptrdiff_t>(block(n, p, K) * L));
                }
        }

        std::string header = " " + fortran_format::format_a("position[nm]", 14);
        for (int n = ev_lo; n <= ev_hi; ++n)
            header += " " + fortran_format::format_i(n, 13);
        exponent_fields::record rec(13, 1000);
        for (int K = ksl_lo; K <= ksl_hi; ++K)
            for (int p = kpar_lo; p <= kpar_hi; ++p) {
                const std::string suffix = "_qc" + zp::int_to_char999(qc) + "_" + std::string(chargeC) +
                                           trimmed(profiles::get_k_parallelc(p)) +
                                           trimmed(profiles::get_k_superlatticec(K)) + "_" +
                                           std::string(grid_sources::dimensionc()) + "_" + condition;
                const std::string base = "kp_" + model;
                // kind 0 energies, 1 densities, 2 densities lifted to their energies
                const auto table = [&](const std::string& name, int kind) {
                    field_text::text_file f(directoryfileexist::join_path(dir, name), "multi_kp_out1D");
                    f.line(header);
                    for (int i = 1; i <= L; ++i) {
                        rec.clear();
                        rec.add(at1(rows.position, i));
                        for (int n = ev_lo; n <= ev_hi; ++n) {
                            const double e = energies[block(n, p, K)];
                            const double d = densities[block(n, p, K) * L + static_cast<std::size_t>(i - 1)];
                            rec.add(kind == 0 ? e : kind == 1 ? d : e + d);
                        }
                        f.put(rec.finished());
                    }
                    f.close();
                };
                table(base + "eigenvalues_pos" + suffix + step_part + ".dat", 0);
                table(base + "psi_squared" + suffix + step_part + ".dat", 1);
                if (shift) table(base + "psi_squared" + suffix + "_shift" + step_part + ".dat", 2);
            }
    }
}

} // namespace sq3::out_routines
