#include "optics/opticalmatrixelements.hpp"

#include "common/fortran_text.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "control_routines/control_optics.hpp"
#include "electronic_structure/setup_and_storage_of_data/getboundarycondschroed.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "electronic_structure/setup_and_storage_of_data/state_measures.hpp"
#include "electronic_structure/setup_kp_hamiltonian/discretize_kp.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/rotations.hpp"
#include "input_parser/grid/define_geometry.hpp"
#include "interface_to_input_parser/input_kp_grid_points.hpp"
#include "numerical_library/integration/generalmath.hpp"
#include "optics/mod_generate_optics1d.hpp"

#include <vector>

namespace sq3::opticalmatrixelements {

namespace {
using cplx = std::complex<double>;
}

void getaveragekanematrixelemente_p(int num_qc, double& ep_1, double& ep_2, std::string& lattice_type) {
    double s1 = 0.0, s2 = 0.0;
    int n = 0;
    const auto* member = define_geometry::quantum_halvardv;
    for (int i = 1; member && i <= define_geometry::n_material_points; ++i) {
        const int q = at1(*member, i);
        if (q == 0 || q != num_qc) continue;
        const auto e = input_kp_parameters::getkanematrixelemente_p(i);
        s1 += e.e_p1;
        s2 += e.e_p2;
        lattice_type = e.lattice_typec;
        ++n;
    }
    if (n == 0) {
        out::print({"Error GetAverageKaneMatrixElementE_P: quantum cluster without material grid points. "
                    "num_qc = ",
                    num_qc});
        stop();
    }
    ep_1 = s1 / n;
    ep_2 = s2 / n;
}

void calculate6x6kpmatrixelement(int num_qc, int ev, int ik, std::span<const cplx> psi_e,
                                 std::string_view spinC, double& m2_total, std::array<double, 3>& m2_xyz,
                                 std::array<double, 3>& ep_m2_xyz) {
    const std::string spin(fortran_text::trim(spinC));
    if (spin != "up" && spin != "down") {
        out::print({"Error Calculate6x6kpMatrixElement: spinC ill-defined. spinC = " + std::string(spinC)});
        stop();
    }
    double ep_1 = 0.0, ep_2 = 0.0;
    std::string lattice;
    getaveragekanematrixelemente_p(num_qc, ep_1, ep_2, lattice);
    const double ep_avg = (ep_1 + 2.0 * ep_2) / 3.0;

    const auto& solved = at1(quantum_solutions::kpchargev, 2).qcv;
    const bool stored = num_qc >= 1 && static_cast<std::size_t>(num_qc) <= solved.size() &&
                        at1(solved, num_qc).spinorm.allocated();
    const auto* holes = stored ? &at1(solved, num_qc) : nullptr;
    if (!holes || holes->spinorm.extent(1) != 6) {
        out::print({"Error Calculate6x6kpMatrixElement: no 6-band hole states in quantum cluster ", num_qc});
        stop();
    }
    const auto& sp = holes->spinorm;
    const int n = sp.extent(2);
    if (static_cast<int>(psi_e.size()) > n || n == 0) {
        out::print({"Error Calculate6x6kpMatrixElement: electron envelope of ",
                    static_cast<int>(psi_e.size()), " points, hole spinors of ", n, " points."});
        stop();
    }
    if (ev < 1 || ev > sp.extent(3) || ik < 1 || ik > sp.extent(6)) {
        out::print({"Error Calculate6x6kpMatrixElement: eigenvalue ", ev, " or k-parallel point ", ik,
                    " outside the stored ", sp.extent(3), " and ", sp.extent(6), "."});
        stop();
    }
    // The measure the hole states are normalised over: on a periodic axis
    // the boxes hold the cell that closes the period, which the node volumes
    // lack.
    const std::vector<double> w = state_measures::kp(num_qc, 2);
    const int offset = spin == "up" ? 0 : 3;
    std::array<cplx, 3> m{};
    std::array<cplx, 6> spinor{};
    for (int j = 1; j <= static_cast<int>(psi_e.size()); ++j) {
        for (int c = 1; c <= 6; ++c)
            at1(spinor, c) = sp(c, j, ev, 1, 1, ik);
        rotations::rotate_spinor_calculation2sim(spinor);
        const cplx e = std::conj(at1(psi_e, j)) * at1(w, j);
        for (int a = 1; a <= 3; ++a)
            at1(m, a) += e * at1(spinor, offset + a);
    }
    m2_total = 0.0;
    for (int a = 1; a <= 3; ++a) {
        at1(m2_xyz, a) = std::norm(at1(m, a));
        at1(ep_m2_xyz, a) = at1(m2_xyz, a) * ep_avg;
        m2_total += at1(m2_xyz, a);
    }
}

cplx optical_matrix_element_kp(int num_qc, const array2<cplx>& psi_1, const array2<cplx>& psi_2,
                               const std::array<cplx, 3>& pol, cplx c) {
    std::array<cplx, 3> e = pol;
    generalmath::normalizevector_c(e);
    // The measure the hole states are normalised with.
    const std::vector<double> w = state_measures::kp(num_qc, 2);
    const int n = psi_1.extent(2), points = static_cast<int>(w.size());
    if (psi_1.extent(1) < 8 || psi_2.extent(1) < 8 || psi_2.extent(2) < n || points < n) {
        out::print({"Error optical_matrix_element_kp: spinors of ", psi_1.extent(1), " and ", psi_2.extent(1),
                    " components on ", n, " and ", psi_2.extent(2), " points, cluster of ", points,
                    " points."});
        stop();
    }
    const auto overlap = [&](int a, int b) {
        cplx sum{};
        for (int j = 1; j <= n; ++j)
            sum += std::conj(psi_1(a, j)) * psi_2(b, j) * at1(w, j);
        return sum;
    };
    cplx total{};
    for (int a = 1; a <= 3; ++a)
        total += c * at1(e, a) * (overlap(1, 2 + a) + overlap(2, 5 + a));
    for (int a = 1; a <= 3; ++a)
        total += std::conj(c) * at1(e, a) * (overlap(2 + a, 1) + overlap(5 + a, 2));
    return total;
}

namespace {

// Component c of state n of carrier 1 (electrons) or 2 (holes) of the
// loaded spinors at local node j; a carrier code outside 1 .. 2 is a zero
// state.
const farray<cplx, 6>* loaded_spinors(int num_qc, int carrier) {
    if (carrier != 1 && carrier != 2) return nullptr;
    const auto& qcv = at1(quantum_solutions::kpchargev, carrier).qcv;
    if (num_qc > static_cast<int>(qcv.size()) || !at1(qcv, num_qc).spinorm.allocated()) return nullptr;
    return &at1(qcv, num_qc).spinorm;
}

int carrier_number(std::string_view code) {
    const std::string_view c = code.substr(0, std::min<std::size_t>(2, code.size()));
    return c == "el" ? 1 : c == "hl" ? 2 : 0;
}

} // namespace

std::vector<double> optics_box_lengths(int num_qc) {
    const auto boundary =
        getboundarycondschroed::getboundaryconditionoptics(num_qc, control_optics::kindabsorptionc);
    return mod_discretize_kp::get_hv1d(num_qc, gitter::dim_qrv(num_qc), boundary);
}

cplx optical_matrix_1d_on(char op, int num_qc, std::span<const double> hv, int carrier_i, int n_i, int comp_i,
                          int carrier_f, int n_f, int comp_f) {
    const int n = static_cast<int>(hv.size());
    const auto* si = loaded_spinors(num_qc, carrier_i);
    const auto* sf = loaded_spinors(num_qc, carrier_f);
    if (op != '1' && op != 'z' && op != 'p') stop("Error optical_matrix_1D: operatorC ill-defined.");
    if (!si || !sf) return {};
    const auto init = [&](int j) { return (*si)(comp_i, j, n_i, 1, 1, 1); };
    const auto fin = [&](int j) { return std::conj((*sf)(comp_f, j, n_f, 1, 1, 1)); };
    cplx sum{};
    if (op == '1') {
        for (int j = 1; j <= n; ++j)
            sum += fin(j) * init(j) * at1(hv, j);
        return sum;
    }
    if (op == 'z') {
        for (int j = 1; j <= n; ++j)
            sum += gitter::xgridv(gitter::inv_quantumreg_numm(num_qc, j, 1)) * fin(j) * init(j) * at1(hv, j);
        return 1e10 * sum;
    }
    if (n < 2) {
        out::print({"Error optical_matrix_1D: the operator p needs at least two nodes; quantum cluster ",
                    num_qc, " has ", n, "."});
        stop();
    }
    const auto spacing = [&](int j) {
        return 1e10 * gitter::h_1v(gitter::inv_quantumreg_numm(num_qc, j, 1));
    };
    for (int j = 1; j <= n; ++j) {
        cplx d;
        if (j == 1)
            d = (init(2) - init(1)) / spacing(1);
        else if (j == n)
            d = (init(n) - init(n - 1)) / spacing(n - 1);
        else
            d = 0.5 * ((init(j + 1) - init(j)) / spacing(j) + (init(j) - init(j - 1)) / spacing(j - 1));
        sum += fin(j) * d * at1(hv, j);
    }
    return 1e10 * sum;
}

cplx optical_matrix_1d(std::string_view operatorC, int num_qc, int kp_par, std::string_view carrier_i,
                       int n_i, int comp_i, std::string_view carrier_f, int n_f, int comp_f) {
    if (num_qc < 1 || num_qc > gitter::num_qr_regions) stop("Error optical_matrix_1D: num_qc out of range.");
    if (kp_par < 1 || kp_par > optics1d::num_k_points1d) {
        out::print({"Error optical_matrix_1D: kp_par out of range."});
        out::print({"kp_par       = ", kp_par});
        out::print({"kp_par (max) = ", optics1d::num_k_points1d});
        stop();
    }
    const char op = operatorC.empty() ? ' ' : operatorC.front();
    if (op != '1' && op != 'z' && op != 'p') stop("Error optical_matrix_1D: operatorC ill-defined.");
    const std::vector<double> hv = optics_box_lengths(num_qc);
    return optical_matrix_1d_on(op, num_qc, hv, carrier_number(carrier_i), n_i, comp_i,
                                carrier_number(carrier_f), n_f, comp_f);
}

void getmatrixelements_on(int num_qc, std::span<const double> hv, int n_el, int n_hl,
                          matrix_elements_3x4& m) {
    const auto o = [&](int a, int b) {
        return optical_matrix_1d_on('1', num_qc, hv, 1, n_el, a, 2, n_hl, b);
    };
    for (int d = 1; d <= 3; ++d) {
        auto& row = at1(m, d);
        at1(row, 1) = o(1, 2 + d);
        at1(row, 2) = -o(2 + d, 1);
        at1(row, 3) = o(2, 5 + d);
        at1(row, 4) = -o(5 + d, 2);
    }
}

void getmatrixelements(int num_qc, int kp_par, int n_el, int n_hl, matrix_elements_3x4& m) {
    m = {};
    if (num_qc < 1 || num_qc > gitter::num_qr_regions) stop("Error optical_matrix_1D: num_qc out of range.");
    if (kp_par < 1 || kp_par > optics1d::num_k_points1d) {
        // The same three lines as a single element would give.
        (void)optical_matrix_1d("1", num_qc, kp_par, "el", n_el, 1, "hl", n_hl, 3);
    }
    getmatrixelements_on(num_qc, optics_box_lengths(num_qc), n_el, n_hl, m);
}

} // namespace sq3::opticalmatrixelements
