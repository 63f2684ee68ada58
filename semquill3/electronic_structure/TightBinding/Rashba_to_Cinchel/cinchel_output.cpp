/*
 * Writes the superlattice input as a sequence of named groups. Bond vectors are first summed into
 * atom positions, and the resulting bond lengths are compared with the unstrained ones to get the
 * accuracy value. One list of atom pairs then drives both the coupling table and the distance
 * table, so their rows match. The names printed by states_and_couplings_group fix the column
 * order, so names, exchange table and columns have to change together. The layer and coupling
 * tables are shared state that must be filled beforehand.
 */
#include "electronic_structure/TightBinding/Rashba_to_Cinchel/cinchel_output.hpp"

#include "common/directoryfileexist.hpp"
#include "common/fortran_text.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/result_stream.hpp"
#include "common/stop.hpp"
#include "electronic_structure/TightBinding/Rashba_to_Cinchel/inputparser_r2t.hpp"
#include "electronic_structure/TightBinding/Rashba_to_Cinchel/layerparams.hpp"
#include "electronic_structure/TightBinding/tight_binding/get_control_cinchel.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <string>

namespace sq3::mod_cinchel_output {

namespace {

namespace lc = layer_couplings;
namespace lm = lattice_mod;

using vec3 = std::array<double, 3>;

// The on-site rows below print their ten energies in this order, s, three p, se and five d, so a
// change here needs the same change there.
const char* const state_names[10] = {"s", "px", "py", "pz", "se", "dxy", "dyz", "dzx", "dx2y2", "dz2r2"};
// Position k in this list, counted from 1, is also column k of couplings and eta_couplings.
const char* const coupling_names[lc::nr_couplings] = {"sss",  "sps",  "pss",  "pps",  "ppp", "seses", "sess",
                                                      "sses", "seps", "pses", "sds",  "dss", "pds",   "dps",
                                                      "pdp",  "dpp",  "seds", "dses", "dds", "ddp",   "ddd"};
// The coupling written in column k when the first atom of the pair is the
// upper atom of the bond: the two orbitals exchanged.
const lc::coupling exchanged[lc::nr_couplings] = {
    lc::sssv,  lc::pssv,  lc::spsv,  lc::ppsv,  lc::pppv, lc::sesesv, lc::ssesv,
    lc::sessv, lc::psesv, lc::sepsv, lc::dssv,  lc::sdsv, lc::dpsv,   lc::pdsv,
    lc::dppv,  lc::pdpv,  lc::dsesv, lc::sedsv, lc::ddsv, lc::ddpv,   lc::dddv};

vec3 bond(const farray<double, 3>& bondv, int l, int k) {
    return {bondv(l, k, 1), bondv(l, k, 2), bondv(l, k, 3)};
}
std::string three(const vec3& v) {
    return out::sformat("(3f20.10)", {v[0], v[1], v[2]});
}

// A pair of the coupling and distance tables: atoms a and b, the bond layer
// and whether a is the upper atom of that bond.
struct pair_row {
    int a, b, layer;
    bool upper;
};

} // namespace

void states_and_couplings_group(std::ostream& f) {
    f << " $states_and_couplings\n relativistic=.true.\n";
    for (int j = 1; j <= 10; ++j)
        f << " state_name(" << out::sformat("(i2)", {j}) << ")='" << at1(state_names, j) << "'\n";
    f << " \n";
    for (int j = 1; j <= lc::nr_couplings; ++j)
        f << " tb_coup_name(" << out::sformat("(i2)", {j}) << ")='" << at1(coupling_names, j) << "'\n";
    f << " $end\n\n";
}

converter_files converter_paths() {
    namespace cc = mod_cinchel_control;
    using directoryfileexist::join_path;
    converter_files p{join_path(cc::tightbindinginputdirectoryc, cc::filenamematerialparametersc),
                      join_path(cc::tightbindinginputdirectoryc, cc::filenamedistanceparametersc),
                      join_path(cc::tightbindingdirectoryc, cc::filenamecinchelc),
                      join_path(cc::tightbindingdirectoryc, cc::filename_k_vectorsc),
                      join_path(cc::tightbindingdirectoryc, "k_vectors_new.dat")};
    directoryfileexist::fileexistread(p.material);
    directoryfileexist::fileexistread(p.distance);
    return p;
}

double cinchel_output(std::string_view filename, int nr_layers, double height,
                      const std::vector<double>& a_eq, const std::vector<double>& pot,
                      const farray<double, 3>& bondv, const mod_materialinput::atom_table& atomv) {
    const int n = nr_layers;
    std::vector<std::string> name(static_cast<std::size_t>(n));
    std::vector<vec3> basis(static_cast<std::size_t>(n), vec3{});
    std::vector<double> d0(static_cast<std::size_t>(n)), d(static_cast<std::size_t>(n));
    for (int i = 1; i <= n; ++i) {
        std::string s = at1(atomv, lm::layatomm(1, i));
        // A layer with a mixed ion gets x as its second letter: Ga with concentration 0.7 becomes
        // Gx, while a share of 1.0 keeps Ga.
        if (lm::layconcm(1, i) < 1.0) s[1] = 'x';
        at1(name, i) = s;
        // Unstrained bond length, sqrt(3) / 4 of the equilibrium lattice constant: 5.65 gives
        // about 2.4465.
        at1(d0, i) = at1(a_eq, i) * 1.7320508075688772 * 0.25;
    }
    // The atoms follow the bonds up the stack: +bond 1, -bond 4, +bond 2, -bond 3.
    for (int i = 1; i <= n - 1; ++i) {
        // Atom 1 stays at the origin and position i + 1 needs position i, so the loop has to run
        // upwards. Layers 1 to 4 take steps 0 to 3, and layer 5 starts again with +bond 1.
        const int step = (i - 1) % 4;
        const int k = step == 0 ? 1 : step == 1 ? 4 : step == 2 ? 2 : 3;
        const double sign = step % 2 == 0 ? 1.0 : -1.0;
        const vec3 b = bond(bondv, i, k);
        for (int c = 0; c < 3; ++c)
            at1(basis, i + 1)[c] = at1(basis, i)[c] + sign * b[c];
    }
    double accuracy = 1.0;
    // The last atom has no successor in the list, so its length comes from bond 3 of layer n, the
    // one the four-step sequence reaches when n is a multiple of 4. With d0 = 2.50 and d = 2.45
    // the change is 2 percent and the accuracy 3.
    for (int i = 1; i <= n; ++i) {
        const vec3 b =
            i < n ? vec3{at1(basis, i + 1)[0] - at1(basis, i)[0], at1(basis, i + 1)[1] - at1(basis, i)[1],
                         at1(basis, i + 1)[2] - at1(basis, i)[2]}
                  : bond(bondv, n, 3);
        at1(d, i) = std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
        accuracy = std::max(accuracy, 1.0 + 100.0 * std::abs(at1(d, i) - at1(d0, i)) / at1(d0, i));
    }

    const std::string path(fortran_text::trim(filename));
    result_stream f(path);
    if (!f) {
        out::print({"Error cinchel_output: cannot open file " + path});
        stop();
    }
    auto line = [&f](const std::string& s) { f << s << '\n'; };
    auto end_group = [&line] {
        line(" $end");
        line("");
    };
    auto atom = [&](int i) { return " '" + at1(name, i) + "' " + out::sformat("(i3)", {i}); };

    line(" $subject");
    line(" compound_name = 'Rashba effect in superlattice'");
    line(" comment = 'nr of layers .." + out::sformat("(i5)", {n}) + "'");
    end_group();

    // Differences of two bonds of layer 1 give the two lateral translations, while the third
    // vector is the full stack height and so makes the stack periodic.
    const vec3 b1 = bond(bondv, 1, 1), b2 = bond(bondv, 1, 2), b3 = bond(bondv, 1, 3), b4 = bond(bondv, 1, 4);
    line(" $lattice");
    line(" prim1 = " + three({b1[0] - b2[0], b1[1] - b2[1], b1[2] - b2[2]}));
    line(" prim2 = " + three({b3[0] - b4[0], b3[1] - b4[1], b3[2] - b4[2]}));
    line(" prim3 = " + three({0.0, 0.0, height}));
    line(" fuzzyequal = .true.");
    line(" prim_lattice_cosy = .false.");
    line(" accuracy = " + out::sformat("(f10.5)", {accuracy}));
    for (int i = 1; i <= n; ++i)
        line(" basis_name(" + out::sformat("(i3)", {i}) + ")='" + at1(name, i) + "'");
    line(" basis =");
    for (int i = 1; i <= n; ++i)
        line(three(at1(basis, i)));
    end_group();

    states_and_couplings_group(f);

    line(" $tb_onsite_elements");
    for (int i = 1; i <= n; ++i) {
        // The same potential is added to all ten energies, which moves the layer as a whole: -8.0
        // eV at 0.1 eV is written as -7.9. The spin-orbit values below are written without it.
        const double p = at1(pot, i);
        std::string r = atom(i);
        for (double e : {at1(lc::eps_sv, i), at1(lc::eps_pv, i), at1(lc::eps_pv, i), at1(lc::eps_pv, i),
                         at1(lc::eps_sev, i), lc::eps_dm(1, i), lc::eps_dm(2, i), lc::eps_dm(3, i),
                         lc::eps_dm(4, i), lc::eps_dm(5, i)})
            r += out::sformat("(f16.10)", {e + p});
        line(r);
    }
    end_group();

    line(" $tb_spin_orbit_couplings");
    for (int i = 1; i <= n; ++i)
        line(atom(i) + out::sformat("(2f16.10)", {at1(lc::so_pv, i), at1(lc::so_dv, i)}));
    end_group();

    // Pairs from odd atoms: (1, nr) over the bond of layer nr seen from
    // above, (1, 2), then (i, i-1) and (i, i+1) for the odd atoms that follow.
    std::vector<pair_row> pairs = {{1, n, n, true}, {1, 2, 1, false}};
    // For an even n the list holds n pairs with each bond once; n = 4 gives (1,4), (1,2), (3,2)
    // and (3,4). The layer stored is that of the lower atom, and for (1,n) it is n, since atom 1
    // there stands for the next period.
    for (int i = 3; i <= n - 1; i += 2) {
        pairs.push_back({i, i - 1, i - 1, true});
        pairs.push_back({i, i + 1, i, false});
    }
    auto column = [](const farray<double, 2>& t, const pair_row& p, int k) {
        // Table values are stored with the lower atom first. With a as the upper atom, column 2
        // (sps) therefore reads the pss entry.
        return t(p.upper ? at1(exchanged, k) : k, p.layer);
    };
    auto pair_head = [&](const pair_row& p) {
        return atom(p.a) + " '" + at1(name, p.b) + "' " + out::sformat("(i3,i2)", {p.b, 1});
    };

    line(" $tb_coupling_elements");
    for (const pair_row& p : pairs) {
        std::string r = pair_head(p);
        for (int k = 1; k <= lc::nr_couplings; ++k)
            r += out::sformat("(f11.6)", {column(lc::couplings, p, k)});
        line(r);
    }
    end_group();

    line(" $tb_model_distance");
    end_group();

    line(" $distance_dependence");
    for (const pair_row& p : pairs) {
        std::string r = pair_head(p) + out::sformat("(f16.10)", {at1(d0, p.layer)}) + "   ";
        for (int k = 1; k <= lc::nr_couplings; ++k)
            r += out::sformat("(f10.5)", {column(lc::eta_couplings, p, k)});
        line(r);
    }
    end_group();
    f.close();
    // Tested after close so that a failure while flushing the last text also stops the run instead
    // of returning an accuracy.
    if (!f) {
        out::print({"Error cinchel_output: cannot write file " + path});
        stop();
    }
    return accuracy;
}

} // namespace sq3::mod_cinchel_output
