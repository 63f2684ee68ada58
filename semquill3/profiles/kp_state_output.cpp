#include "profiles/kp_state_output.hpp"
#include "profiles/dispersion_superlattice.hpp"

#include "common/directoryfileexist.hpp"
#include "common/fortran_format.hpp"
#include "common/fortran_text.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "common/zero_padded_integer.hpp"
#include "control_routines/superlattice.hpp"
#include "electronic_structure/auxiliaries_to_extract_info/mod_examine_kp_state.hpp"
#include "electronic_structure/setup_and_storage_of_data/getboundarycondschroed.hpp"
#include "electronic_structure/setup_and_storage_of_data/mod_setup_kp_parameters.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/grid_sources.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "interface_to_input_parser/input_kp_grid_points.hpp"
#include "output/field_text.hpp"
#include "profiles/device_profiles.hpp"
#include "profiles/kp_state_files1d.hpp"
#include "profiles/state_fields.hpp"

#include <algorithm>
#include <array>
#include <string>

namespace sq3::out_routines {

namespace {

namespace zp = zero_padded_integer;

std::string trimmed(std::string_view s) {
    return std::string(fortran_text::trim(s));
}

const char* const zb_labels =
    "      P_CB             P_HH             P_LH             P_SO             sum      "
    "        P_CB1            P_CB2            |3/2,3/2>        |3/2,-3/2>       "
    "|3/2,1/2>        |3/2,-1/2>       |1/2,1/2>        |1/2,-1/2>";
const char* const wz_labels =
    "      P_CB             P_HH             P_other_holes    sum              P_CB1  "
    "          P_CB2            |3/2,3/2>        |3/2,-3/2>       |3/2,1/2>        "
    "|3/2,-1/2>       |1/2,1/2>        |1/2,-1/2>";

} // namespace

int kp_carrier_index(std::string_view chargeC, std::string_view routine) {
    if (chargeC == "el") return 1;
    if (chargeC == "hl") return 2;
    stop("Error " + std::string(routine) + ": chargeC ill-defined.");
}

std::string kp_model_for(int qc, std::string_view chargeC) {
    int flag = 0;
    std::string kind, carrier;
    mod_setup_kp_parameters::get_which_kp(qc, flag, kind, carrier);
    if (flag != 1 || (carrier != chargeC && carrier != "bo")) return {};
    return std::string(fortran_text::trim(kind));
}

void write_kp_eigenvalues(std::string_view chargeC, const kp_output_ranges& r, std::string_view directory,
                          std::optional<int> step) {
    if (gitter::num_qr_regions < 1) return;
    const int c = kp_carrier_index(chargeC, "write_kp_eigenvalues");
    const std::string dimension(grid_sources::dimensionc());
    const std::string step_part = step ? "_ind" + zp::int_to_char999(*step) : std::string();
    for (int qc = 1; qc <= gitter::num_qr_regions; ++qc) {
        const std::string model = kp_model_for(qc, chargeC);
        if (model.empty()) continue;
        const auto& qcv = at1(quantum_solutions::kpchargev, c).qcv;
        if (qc > static_cast<int>(qcv.size())) continue;
        const auto& s = at1(qcv, qc);
        const bool wurtzite = input_kp_parameters::get_kp_lattice_type(qc) == "wz";
        // Codes of 3 characters, their combination of up to 9.
        std::array<std::string, 3> codes{std::string(3, ' '), std::string(3, ' '), std::string(3, ' ')};
        std::string boundary(9, ' ');
        getboundarycondschroed::getboundarycondition_kp(chargeC, qc, codes, &boundary);
        boundary = trimmed(boundary);

        int p_lo = r.kpar_min, p_hi = std::min(r.kpar_max, s.num_kpar);
        if (p_hi < p_lo || p_lo < 1) {
            out::line(
                " Error write_kp_eigenvalues: Incorrect num_kparallel_min. Setting num_kparallel_min to 1.");
            out::print({"num_kpar_min_final = ", p_lo});
            p_lo = p_hi = 1;
        }
        if (dimension == "3D") p_lo = p_hi = 1;
        int n_lo = r.ev_min, n_hi = r.ev_max;
        if (n_hi < n_lo || n_lo < 1) {
            out::line(" Error write_kp_eigenvalues: Incorrect num_ev_min_in. Setting num_ev_min to 1.");
            n_lo = 1;
        }
        if (s.num_max_ev < n_hi) {
            out::write("(A,A2,A)", {" More eigenvalues specified for output than actually computed in ",
                                    chargeC, " band: "});
            out::write("(A,I8)", {" Taking number of computed eigenvalues for output: ", s.num_max_ev});
            n_hi = s.num_max_ev;
        }
        const int K_hi = std::min(r.ksl_max, s.num_k_sl_points);
        for (int p = p_lo; p <= p_hi; ++p) {
            out_routines::write_dispersion_sl(qc, chargeC, "kp", n_lo, n_hi, p, 1, 1, directory, step);
            const std::string kpar_part =
                p_lo == 1 && p_hi == 1 ? std::string() : trimmed(profiles::get_k_parallelc(p));
            for (int K = r.ksl_min; K <= K_hi; ++K) {
                if (s.num_bc_sets > 1)
                    stop_at("Error write_kp_eigenvalues: Mixed boundary conditions not implemented so far.",
                            [qc] {
                                out::line(" The k.p states of quantum cluster " + std::to_string(qc) +
                                          " hold a set for each boundary condition of 'mixed'; the boundary "
                                          "conditions stand at:");
                                getboundarycondschroed::place_model_boundaries(
                                    qc, module_common_masks::domain_dimension);
                            });
                if (s.num_bc_sets < 1) continue;
                const std::string name = "kp_" + model + "eigenvalues_qc" + zp::int_to_char999(qc) + "_" +
                                         std::string(chargeC) + kpar_part +
                                         trimmed(profiles::get_k_superlatticec(K)) + "_" + dimension + "_" +
                                         boundary + step_part + ".dat";
                field_text::text_file f(directoryfileexist::join_path(trimmed(directory), name),
                                        "write_kp_eigenvalues");
                f.line(std::string("num_ev      energy[eV]") + trimmed(wurtzite ? wz_labels : zb_labels));
                for (int n = n_lo; n <= n_hi; ++n) {
                    const auto w = mod_examine_kp_state::examine_kp_state(qc, c, n, p, K, 1);
                    f.put(fortran_format::format_i(n, 8));
                    f.put(fortran_format::format_f(s.eigenvaluesv(n, 1, K, p), 16, 9));
                    const auto col = [&](double v) {
                        f.put(' ');
                        f.put(fortran_format::format_f(v, 16, 12));
                    };
                    col(at1(w, 1) + at1(w, 2));
                    if (wurtzite) {
                        col(at1(w, 3) + at1(w, 6));
                        col(at1(w, 4) + at1(w, 5) + at1(w, 7) + at1(w, 8));
                    } else {
                        col(at1(w, 3) + at1(w, 4));
                        col(at1(w, 5) + at1(w, 6));
                        col(at1(w, 7) + at1(w, 8));
                    }
                    col(at1(w, 9));
                    for (int q = 1; q <= 8; ++q)
                        col(at1(w, q));
                    f.end_line();
                }
                f.close();
            }
        }
    }
}

void ev_and_ef_out_kp(std::string_view chargeC, const kp_output_ranges& r, std::string_view directory,
                      double scale, bool shift, bool resolution, std::optional<int> step) {
    write_kp_eigenvalues(chargeC, r, directory, step);
    if (grid_sources::dim() == 1) {
        multi_kp_out1d(chargeC, r, directory, scale, shift, step);
        return;
    }
    eigenfunctions_kp(chargeC, r.ev_min, r.ev_max, r.kpar_min, r.kpar_max, r.ksl_min, r.ksl_max, directory,
                      scale, shift, resolution, step);
}

} // namespace sq3::out_routines
