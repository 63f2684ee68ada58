/*
 * Turns compound tables and the layer composition into numbers per atomic plane and per bond.
 * Nearly everything goes through one composition-weighted average over two neighbouring planes, so
 * alloys and interfaces need no special case. The strain of all bonds is computed first, because
 * the on-site values of a plane mix the bonds above and below it, and the stack closes on itself.
 * The tables of material parameters and the layer composition must be filled before, and the
 * vertical lattice constants and height found here are what the potential routine takes to place
 * its layers along z.
 */
#include "electronic_structure/TightBinding/Rashba_to_Cinchel/layerparams.hpp"

#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "control_routines/flow_control.hpp"
#include "electronic_structure/TightBinding/Rashba_to_Cinchel/inputparser_r2t.hpp"
#include "electronic_structure/TightBinding/Rashba_to_Cinchel/materials.hpp"

#include <cmath>

namespace sq3::layer_couplings {

// Empty until layerparams sizes them, and empty again after reset; each call of layerparams
// assigns all of them anew.
std::vector<double> eps_sv, eps_pv, eps_sev;
farray<double, 2> eps_dm;
std::vector<double> so_pv, so_dv;
std::vector<double> davv;
farray<double, 2> couplings;
farray<double, 2> eta_couplings;

void reset() {
    for (std::vector<double>* v : {&eps_sv, &eps_pv, &eps_sev, &so_pv, &so_dv, &davv})
        v->clear();
    eps_dm.deallocate();
    couplings.deallocate();
    eta_couplings.deallocate();
}

namespace {
// The constructor of this static object hands reset to run_state, so no other code here has to
// register it.
const run_state::registrar registered{reset};
}

} // namespace sq3::layer_couplings

namespace sq3::mod_layerparams {

namespace {

namespace tp = tb_params;
namespace lm = lattice_mod;
namespace lc = layer_couplings;

// Pair average of table X between planes L and M over the species of both,
// weighted by their fractions; `reversed` takes X(a_t(M), a_s(L)).
double pair(const tp::table& x, int l, int m, bool reversed = false) {
    // Both atom numbers are read even for a species of fraction 0, so they must be valid indices
    // in any case. With fractions 0.3 and 0.7 on L and a single species b on M, the result is 0.3
    // x(a1, b) + 0.7 x(a2, b).
    double sum = 0.0;
    for (int s = 1; s <= 2; ++s)
        for (int t = 1; t <= 2; ++t) {
            const int a = lm::layatomm(s, l);
            const int b = lm::layatomm(t, m);
            sum += lm::layconcm(s, l) * lm::layconcm(t, m) * (reversed ? x(b, a) : x(a, b));
        }
    return sum;
}

// Each coupling with its source table, the exponent table and whether the
// orbital on layer L is the table's second orbital.
struct coupling_source {
    lc::coupling c;
    const tp::table* x;
    const tp::table* eta;
    bool reversed;
};
// A table between two different orbitals serves two couplings. For pssv the p orbital sits on
// layer L, while spsm expects the atom with the s orbital first, so the atom of next(L) must
// become the first index. Tables between equal orbitals appear once, unreversed.
const coupling_source sources[lc::nr_couplings] = {
    {lc::sssv, &tp::sssm, &tp::eta_sssm, false},    {lc::spsv, &tp::spsm, &tp::eta_spsm, false},
    {lc::pssv, &tp::spsm, &tp::eta_spsm, true},     {lc::ppsv, &tp::ppsm, &tp::eta_ppsm, false},
    {lc::pppv, &tp::pppm, &tp::eta_pppm, false},    {lc::sesesv, &tp::sesesm, &tp::eta_sesesm, false},
    {lc::sessv, &tp::sessm, &tp::eta_sessm, false}, {lc::ssesv, &tp::sessm, &tp::eta_sessm, true},
    {lc::sepsv, &tp::sepsm, &tp::eta_sepsm, false}, {lc::psesv, &tp::sepsm, &tp::eta_sepsm, true},
    {lc::sdsv, &tp::sdsm, &tp::eta_sdsm, false},    {lc::dssv, &tp::sdsm, &tp::eta_sdsm, true},
    {lc::pdsv, &tp::pdsm, &tp::eta_pdsm, false},    {lc::dpsv, &tp::pdsm, &tp::eta_pdsm, true},
    {lc::pdpv, &tp::pdpm, &tp::eta_pdpm, false},    {lc::dppv, &tp::pdpm, &tp::eta_pdpm, true},
    {lc::sedsv, &tp::sedsm, &tp::eta_sedsm, false}, {lc::dsesv, &tp::sedsm, &tp::eta_sedsm, true},
    {lc::ddsv, &tp::ddsm, &tp::eta_ddsm, false},    {lc::ddpv, &tp::ddpm, &tp::eta_ddpm, false},
    {lc::dddv, &tp::dddm, &tp::eta_dddm, false}};

} // namespace

// The order of the passes matters: the on-site pass reads the strain and davv of prev(L), which
// for plane 1 is bond N, so the strain pass must have finished for all layers. The a_vertm loop
// comes first because the strain pass may average that table.
layer_geometry layerparams(int nr_layers, int model) {
    const int n = nr_layers;
    const auto un = static_cast<std::size_t>(n);
    const bool no_strain = flow_control::no_strain_l;
    const double a_lat = lm::a_lateral;
    auto next = [n](int l) { return l == n ? 1 : l + 1; };
    auto prev = [n](int l) { return l == 1 ? n : l - 1; };

    for (std::vector<double>* v : {&lc::eps_sv, &lc::eps_pv, &lc::eps_sev, &lc::so_pv, &lc::so_dv, &lc::davv})
        v->assign(un, 0.0);
    lc::eps_dm.allocate({5, n}, 0.0);
    lc::couplings.allocate({lc::nr_couplings, n}, 0.0);
    lc::eta_couplings.allocate({lc::nr_couplings, n}, 0.0);
    std::vector<double> eps_ax(un, 0.0), eps_hyd(un, 0.0);

    layer_geometry g;
    for (std::vector<double>* v : {&g.vlat, &g.a_eq, &g.nel, &g.etop, &g.ecg})
        v->assign(un, 0.0);
    g.bondv.allocate({n, 4, 3}, 0.0);

    // Vertical lattice constant of every cation-anion compound under the lateral constant.
    for (int i = 1; i <= tp::nr_cations; ++i)
        for (int j = 11; j <= 10 + tp::nr_anions; ++j) {
            double a_v = 1.0;
            // Pairs without elastic or lattice data would divide by zero here and keep the neutral
            // 1.0. For the others, with a_lat / a0 = 1.01 and d = 0.9, the vertical constant
            // becomes 0.991 a0: stretched in the plane, the cell shrinks along z.
            if (std::abs(tp::c11m(i, j)) > 1e-6 && std::abs(tp::a0m(i, j)) > 1e-6) {
                const double eps = no_strain ? 0.0 : a_lat / tp::a0m(i, j) - 1.0;
                const double d = 2.0 * tp::c12m(i, j) / tp::c11m(i, j);
                a_v = tp::a0m(i, j) * (1.0 - d * eps);
            }
            // Both index orders are needed, because pair reads (anion, cation) when layer L is an
            // anion plane.
            tp::a_vertm(i, j) = tp::a_vertm(j, i) = a_v;
        }

    for (int l = 1; l <= n; ++l) {
        const int m = next(l);
        at1(g.a_eq, l) = pair(tp::a0m, l, m);
        // For mixed planes this is the ratio of the averaged constants, not the average of the
        // ratios.
        const double d100 = 2.0 * pair(tp::c12m, l, m) / pair(tp::c11m, l, m);
        const double eps_par = no_strain ? 0.0 : a_lat / at1(g.a_eq, l) - 1.0;
        const double eps_perp = -d100 * eps_par;
        at1(g.vlat, l) = model == 2 ? at1(g.a_eq, l) * (1.0 - d100 * eps_par) : pair(tp::a_vertm, l, m);
        if (!no_strain) {
            // Both strains follow from the vertical constant actually chosen. With the elastic one
            // they equal -(1 + D) eps and (2 - D) eps: for eps = 0.01 and D = 0.9, eps_ax is
            // -0.019 and eps_hyd is 0.011. Without strain both keep their initial 0.
            at1(eps_ax, l) = (at1(g.vlat, l) - a_lat) / at1(g.a_eq, l);
            at1(eps_hyd, l) = (2.0 * a_lat + at1(g.vlat, l)) / at1(g.a_eq, l) - 3.0;
        }
        at1(lc::davv, l) = pair(tp::davm, l, m);
        out::write("(A,I5,A,F14.9,A,F14.9,A,F14.9,A,F14.9,A,F14.9,A)",
                   {" biaxial strain (", l, "): eps_|| = eps_xx = eps_yy = ", eps_par, ", eps_|_ = eps_zz = ",
                    eps_perp, ", eps_hydro = ", at1(eps_hyd, l), ", biaxial Poisson ration: D_100 = ", d100,
                    " (material constant), equilibrium lattice constant = ", at1(g.a_eq, l) / 10.0, " [nm]"});
    }
    for (int l = 1; l <= n; ++l)
        g.height += 0.25 * at1(g.vlat, l);

    // Bonds from cation to anion: in-plane along the face diagonals, up and
    // down by a quarter of the vertical constant of the bond.
    const double s = a_lat * 0.35355339059327373;
    // The factor in s is sqrt(2) / 4. With a vertical constant equal to a_lat each bond has length
    // sqrt(1/8 + 1/16) a_lat = sqrt(3) / 4 a_lat, the zincblende value.
    for (int l = 1; l <= n; ++l) {
        // The vectors point from cation to anion, also for an anion plane. There the upward vector
        // belongs to the bond from the cation plane below, that is prev(L), and the downward one
        // to the bond from the cation plane above, that is L itself.
        const double up = (l % 2 == 1 ? at1(g.vlat, l) : at1(g.vlat, prev(l))) / 4.0;
        const double down = (l % 2 == 1 ? at1(g.vlat, prev(l)) : at1(g.vlat, l)) / 4.0;
        const double vectors[4][3] = {{s, 0.0, up}, {-s, 0.0, up}, {0.0, s, -down}, {0.0, -s, -down}};
        for (int k = 1; k <= 4; ++k)
            for (int c = 1; c <= 3; ++c)
                g.bondv(l, k, c) = at1(at1(vectors, k), c);
    }

    for (int l = 1; l <= n; ++l) {
        const int m = next(l);
        at1(g.etop, l) = pair(tp::topvalm, l, m);
        at1(g.ecg, l) = pair(tp::ecgammam, l, m);
        for (const coupling_source& c : sources) {
            lc::couplings(c.c, l) = pair(*c.x, l, m, c.reversed);
            lc::eta_couplings(c.c, l) = pair(*c.eta, l, m, c.reversed);
        }
    }

    // On-site values: half from the bond to the plane above, half from the
    // bond to the plane below, each with the hydrostatic shift of its bond.
    for (int l = 1; l <= n; ++l) {
        const int m = next(l);
        const int p = prev(l);
        const double h_up = at1(lc::davv, l) * at1(eps_hyd, l);
        const double h_down = at1(lc::davv, p) * at1(eps_hyd, p);
        // Plane L comes first in both pairs, so the table yields the energy of the atom on L in
        // the compound it forms with each neighbour. An atom at an interface thus gets the mean of
        // its values in the two compounds.
        auto onsite = [&](const tp::table& x) {
            return 0.5 * (pair(x, l, m) + h_up + pair(x, l, p) + h_down);
        };
        at1(lc::eps_sv, l) = onsite(tp::esm);
        at1(lc::eps_pv, l) = onsite(tp::epm);
        at1(lc::eps_sev, l) = onsite(tp::esem);
        const double b_up = pair(tp::bdeffm, l, m);
        const double b_down = pair(tp::bdeffm, l, p);
        for (int k = 1; k <= 5; ++k) {
            // Levels 1 to 3 start from edmt2, levels 4 and 5 from edme. The axial shifts of the
            // first three have the factors 2, -1, -1, so they split these levels without moving
            // their mean; the last two have factor 0 and feel the hydrostatic shift alone.
            const tp::table& e = k <= 3 ? tp::edmt2 : tp::edme;
            const double f = at1(lm::dshftv, k);
            lc::eps_dm(k, l) = 0.5 * (pair(e, l, m) + f * b_up * at1(eps_ax, l) + h_up + pair(e, l, p) +
                                      f * b_down * at1(eps_ax, p) + h_down);
        }
        at1(lc::so_pv, l) = 0.5 * (pair(tp::so_pm, l, m) + pair(tp::so_pm, l, p));
        at1(lc::so_dv, l) = 0.5 * (pair(tp::so_dm, l, m) + pair(tp::so_dm, l, p));
        // The diagonal of natm holds the valence count of an atom on its own, so the neighbouring
        // planes play no part here.
        at1(g.nel, l) = lm::layconcm(1, l) * tp::natm(lm::layatomm(1, l), lm::layatomm(1, l)) +
                        lm::layconcm(2, l) * tp::natm(lm::layatomm(2, l), lm::layatomm(2, l));
    }
    return g;
}

// The two end checks make the node intervals reach from the first to the last layer; vlat and
// height must come from the same layerparams call, or the scaled positions do not end at 1.
potential_profile potential(int nr_layers, const std::vector<double>& vlat, double height) {
    namespace gi = general_input;
    const int n = nr_layers;
    const int nodes = static_cast<int>(gi::lay_potv.size());
    if (at1(gi::lay_potv, 1) != 1) stop("ERROR in field - lay_potV(1) must be equal 1");
    if (at1(gi::lay_potv, nodes) != n) stop("ERROR in field - last lay_potV must be equal nr_layers");

    potential_profile r;
    r.pot.assign(static_cast<std::size_t>(n), 0.0);
    r.field.assign(static_cast<std::size_t>(n), 0.0);
    // Distance from plane 1 to plane n: the period less the bond that leads from plane n to the
    // repeated plane 1. Positions divided by it run from 0 at layer 1 to 1 at layer n.
    const double c = height - at1(vlat, n) / 4.0;
    std::vector<double> zeta(static_cast<std::size_t>(n), 0.0);
    double z = 0.0;
    for (int l = 1; l <= n; ++l) {
        at1(zeta, l) = z / c;
        z += at1(vlat, l) / 4.0;
    }
    double last_field = 0.0;
    for (int i = 2; i <= nodes; ++i) {
        const int j = at1(gi::lay_potv, i - 1);
        const int m = at1(gi::lay_potv, i);
        const double f = at1(gi::pot_nodev, i - 1);
        const double g = at1(gi::pot_nodev, i);
        if (m < j) continue;
        const double span = at1(zeta, m) - at1(zeta, j);
        // One eV per Angstrom corresponds to 1e5 kV/cm for an elementary charge. A rise of 0.1 eV
        // over 100 Angstrom gives 100 kV/cm, positive where the potential energy grows with the
        // layer number.
        last_field = (g - f) * 100000.0 / (c * span);
        for (int k = j; k <= m; ++k) {
            at1(r.pot, k) = f + (g - f) * (at1(zeta, k) - at1(zeta, j)) / span;
            at1(r.field, k) = last_field;
        }
    }
    // Two nodes form a single interval with a uniform field, so its value holds for the whole
    // structure.
    r.fieldc = nodes == 2 ? last_field : at1(r.field, n / 2);
    return r;
}

} // namespace sq3::mod_layerparams
