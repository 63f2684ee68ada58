/*
 * Turns an energy scan into transmission files, one for each CBR equation, with points
 * concentrated where T(1, 2) varies. cbr_routine_qv sizes the shared k_vectorm for all leads, then
 * for each equation fills psih0_v with the projected eigenvectors before the first transmission is
 * computed. It puts the refinement limits into control_cbr, where cbr_subdivide reads them, and
 * passes on each interval with the transmissions already known at its ends.
 */
#include "CBR/cbr_routine_qv.hpp"

#include "CBR/allocate_cbr.hpp"
#include "CBR/cbr_core.hpp"
#include "CBR/cbr_data.hpp"
#include "CBR/cbr_routine.hpp"
#include "common/output.hpp"
#include "output/field_text.hpp"

#include <algorithm>
#include <cmath>

namespace sq3::mod_cbr_routine {

namespace {

namespace cc = control_cbr;
namespace cm = cbr_mod;

// T(1, 2) at energy e into t (num_leads x num_leads).
double transmission_at(int i_sg, double e, array2<double>& t, mod_cbr_core::core_work& work) {
    mod_cbr_core::cbr_core(i_sg, e, false, t, nullptr, {}, work);
    // The whole matrix t goes to the file, but only this element steers the refinement. With a
    // single lead it is 0 throughout, so energy spacing alone decides.
    return cc::num_leads >= 2 ? t(1, 2) : 0.0;
}

// The logarithm of zero would make the step infinite or undefined; -22 corresponds to a
// transmission of about 2.8e-10.
double log_or_floor(double t) {
    return t > 0.0 ? std::log(t) : -22.0;
}

} // namespace

void cbr_subdivide(field_text::text_file& file, int i_sg, double e_low, double t_low, double e_high,
                   double t_high) {
    // An empty or reversed interval also ends here, for example when e_min lies above e_c.
    if (!(e_high - e_low > cc::eps_e)) return;
    const double e_mid = (e_low + e_high) * 0.5;
    // Each level of the recursion holds its own matrix.
    array2<double> t({cc::num_leads, cc::num_leads});
    mod_cbr_core::core_work work;
    const double t_mid = transmission_at(i_sg, e_mid, t, work);
    // A negative product means a peak or dip between the ends: 0.1, 0.9, 0.2 gives 0.8 * -0.7, so
    // it splits although the ends nearly agree.
    bool split = (t_mid - t_low) * (t_high - t_mid) < 0.0;
    if (!split) {
        const double dt =
            cc::log_res_l ? std::abs(log_or_floor(t_high) - log_or_floor(t_low)) : std::abs(t_high - t_low);
        const double de = e_high - e_low;
        // With weights 100 and 3, a width above 0.01 eV splits by itself, as does a logarithmic
        // change above 1/3, a factor of about 1.4.
        split = std::sqrt(std::pow(de * cc::weight_e, 2) + std::pow(dt * cc::weight_t, 2)) > 1.0;
    }
    // A midpoint that passes both tests is dropped without being written.
    if (!split) return;
    // Lower half, midpoint, upper half: this order keeps the file ascending in energy.
    cbr_subdivide(file, i_sg, e_low, t_low, e_mid, t_mid);
    output_transmission_write(file, e_mid, t);
    cbr_subdivide(file, i_sg, e_mid, t_mid, e_high, t_high);
}

void cbr_routine_qv(int step) {
    out::print({"CBR_routine_NEW"});
    cm::maxval_num_modes = 0;
    for (int l = 1; l <= cc::num_leads; ++l)
        cm::maxval_num_modes = std::max(cm::maxval_num_modes, cm::lead(l).modes(1));
    const int leads = cc::num_leads;
    cm::renew(cm::k_vectorm, {leads, cm::maxval_num_modes}, "CBR_routine_QV", "k_vectorM");
    array2<double> t_l({leads, leads}), t_c({leads, leads}), t_r({leads, leads});
    mod_cbr_core::core_work work;
    for (int isg = 1; isg <= cm::total_num_sg; ++isg) {
        auto file = output_transmission_open(cc::cbr_directoryc, isg, step);
        const int m = cc::eigenvectors_used(isg);
        allocate_cbr_mod::allocatepsih0_v(m, cc::dim_mat);
        projecteigenvectors_to_reduced(isg, cm::psih0_v);
        out::print({"-- Start energy loop:"});
        cc::log_res_l = true;
        cc::eps_e = 1e-8;
        cc::weight_e = 100.0;
        cc::weight_t = 3.0;
        for (int n = 1; n <= m; ++n) {
            const double e_n = cm::main_eigenvaluesm(n, isg);
            out::print({"n = ", n});
            out::print({"E_n = ", e_n, " E_min = ", cc::e_min, " E_max = ", cc::e_max});
            if (e_n > cc::e_max) break;
            // Neighbouring intervals share their border: for eigenvalues 0.10, 0.20 and 0.40,
            // state 2 covers 0.15 to 0.30. That is why e_r is not written here; state 3 writes it
            // as its own e_l.
            const double e_l = n == 1 ? cc::e_min : (cm::main_eigenvaluesm(n - 1, isg) + e_n) / 2;
            const double e_r = n < m ? (e_n + cm::main_eigenvaluesm(n + 1, isg)) / 2 : cc::e_max;
            const double e_c = e_n - cc::eps_e;
            out::print({"E_l, E_c, E_r = ", e_l, e_c, e_r});
            const double tl = transmission_at(isg, e_l, t_l, work);
            const double tc = transmission_at(isg, e_c, t_c, work);
            const double tr = transmission_at(isg, e_r, t_r, work);
            output_transmission_write(*file, e_l, t_l);
            cbr_subdivide(*file, isg, e_l, tl, e_c, tc);
            output_transmission_write(*file, e_c, t_c);
            cbr_subdivide(*file, isg, e_c, tc, e_r, tr);
        }
        out::print({"-- End energy loop:"});
        file->close();
        allocate_cbr_mod::deallocatepsih0_v(m);
    }
    cm::release(cm::k_vectorm, "CBR_routine_QV", "k_vectorM");
}

} // namespace sq3::mod_cbr_routine
