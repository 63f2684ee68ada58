// The band-structure records, the k-point summary and the spin splittings
// of the superlattice driver, one k point at a time.
#include "electronic_structure/TightBinding/Cinchel/superlattice_run.hpp"

#include "common/fortran_format.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "numerical_library/integration/generalmath.hpp"

#include <cmath>

namespace sq3::cinchel {

namespace {

using fortran_format::item;

// One format can render to several records, and each is written as a line of its own.
void write_items(std::string_view format, const std::vector<item>& items) {
    for (const std::string& rec : fortran_format::render(format, std::span<const item>(items)))
        out::line(rec);
}

// A splitting pair (b, b + 1) is shown only where the solver produced both
// energies: up to n with ZHEEV, up to the window's top with ZHEEVX.
int last_solved(const superlattice_run& r) {
    return r.zheevx ? r.upper : r.n;
}

// Adds one row per k point to three files: energies relative to eref go to u23 and u22, absolute
// ones to u21. Columns follow the band order from lower to upper.
void band_records(superlattice_run& r, int mk, const vec3& k, const vec3& kc) {
    std::string shifted, absolute;
    for (int b = r.lower; b <= r.upper; ++b) {
        const double e = at1(r.e, b);
        shifted += '\t' + fortran_format::format_f(e - r.eref, 15, 10);
        absolute += '\t' + fortran_format::format_f(e, 15, 10);
    }
    std::string path;
    if (r.signed_length) {
        double s = generalmath::getlength_ofvector_r(kc);
        // A negative x or y component puts the point on the negative side of the path: kc = (-0.1,
        // 0, 0) is written as -0.1. A negative z component alone does not change the sign.
        if (kc[0] < 0.0 || kc[1] < 0.0) s = -s;
        path = fortran_format::format_f(s, 15, 10);
    } else {
        path = fortran_format::format_i(mk, 12);
    }
    r.u23 << path << shifted << '\n';
    r.u21 << path << absolute << '\n';
    r.u22 << ' ' << fortran_format::format_f(at1(r.m.k_path, mk), 10, 4);
    for (double x : k)
        r.u22 << '\t' << fortran_format::format_f(x, 12, 7);
    r.u22 << shifted << '\n';
}

void summary(const superlattice_run& r, const vec3& k, const vec3& kc) {
    // The order has to follow the format below: seven reals first, then label and energy per band.
    // The format's last group is reused until the items run out, two bands to a line.
    std::vector<item> items{k[0], k[1], k[2], kc[0], kc[1], kc[2], r.eref};
    for (int b = r.lower; b <= r.upper; ++b) {
        items.emplace_back(r.label(b));
        items.emplace_back(at1(r.e, b) - r.eref);
    }
    write_items(
        "(1x,'k-vector in rec prim vect..',3e14.4/                          1x,'cart. kx,ky,kz in "
        "AA^-1..',3e14.4/                            1x,'Top val. band energy..',f20.10/                "
        "               1x,'band (0=HOMO), Energy in eV..'/                               (1x,' "
        "En..',2x,'(',i3,2x,f12.7,')',                                3x,'(',i3,2x,f12.7,')' ) )",
        items);
}

// (E(b + 1) - E(b)) / (2 |k|) of the pairs (lower, lower + 1), (lower + 2,
// lower + 3), ... of a spectrum.
template <class F> void pairs(const superlattice_run& r, F&& f) {
    // The upper partner may lie one band above the window if it was solved. With lower = 5, upper
    // = 9 and n = 20, ZHEEV gives the pairs from 5, 7 and 9, whereas ZHEEVX ends with the pair
    // from 7.
    for (int b = r.lower; b <= r.upper && b + 1 <= last_solved(r); b += 2)
        f(b);
}

} // namespace

// Expects the spectrum of point mk in r.e. With three k points, point 2 has to be handled before
// point 3, which compares its spectrum with the one stored then.
void band_outputs(superlattice_run& r, int mk, const vec3& k, const vec3& kc) {
    const int nk = static_cast<int>(r.m.k_vectors.size());
    if (r.args.debug > 0) band_records(r, mk, k, kc);
    // The window array starts at 1, so band lower goes to entry 1 and band upper to entry upper -
    // lower + 1.
    for (int b = r.lower; b <= r.upper; ++b)
        at1(r.e_window_shift, b - r.lower + 1) = at1(r.e, b) - r.eref;
    if (r.args.debug > 0 || mk == 1) summary(r, k, kc);
    r.kabs = std::sqrt(kc[0] * kc[0] + kc[1] * kc[1] + kc[2] * kc[2]);
    if (nk < 3) {
        std::vector<item> items{k[0], k[1], k[2]};
        for (int b = r.lower; b <= r.upper; ++b) {
            items.emplace_back(r.label(b));
            items.emplace_back(at1(r.e, b));
        }
        write_items(
            "(/'kx,ky,kz in prim rec. latt. and energies in eV...'/         1x,3e14.4/(5x,i3,2x,f15.7))",
            items);
    }
    // Leaves before the divisions by the length and also before a spectrum is stored, so a zero
    // vector takes no part in the comparison.
    if (r.kabs == 0.0) return;
    std::vector<item> items{r.kabs};
    pairs(r, [&](int b) {
        items.emplace_back(r.label(b));
        // A splitting of 0.002 eV at a length of 0.01 per Angstrom gives 0.1 eV Angstrom.
        items.emplace_back((at1(r.e, b + 1) - at1(r.e, b)) / (2.0 * r.kabs));
    });
    write_items(
        "(/1x,'Linear SO-splittings in eVAA for |k-k0|=',e15.5,       ' (Band 0 = top of val.b.)'/(5x,'dE(',"
        "i4,')/2dk..',e15.7))",
        items);
    if (nk != 3) return;
    if (mk == 2) r.spectrum_a = r.e;
    if (mk != 3) return;
    r.spectrum_b = r.e;
    // Vector 2 without a length (Gamma) leaves no spectrum A to compare.
    if (r.spectrum_a.empty()) return;
    write_items(
        "(/1x,'Rashba-BIA coupling from 100 and 010 in eVA'/          3x,'      bands   "
        "',2x,'(|B+R|+|B-R|)/2',"
        "2x,'(|B+R|-|B-R|)/2'/    5x,20x,'|B|',10x,'|R|',5x,'if signB=signR'/                       "
        "5x,20x,'|B|',9x,'-|R|',5x,'if signB/=signR,|B|>|R|'/              5x,20x,'|R|',9x,'-|B|',5x,'if "
        "signB/=signR,|R|>|B|'/)",
        {});
    pairs(r, [&](int b) {
        // r.kabs is now the length of vector 3 and divides both spectra, so the comparison
        // presumes that vectors 2 and 3 have equal length.
        const double a = (at1(r.spectrum_a, b + 1) - at1(r.spectrum_a, b)) / (2.0 * r.kabs);
        const double c = (at1(r.spectrum_b, b + 1) - at1(r.spectrum_b, b)) / (2.0 * r.kabs);
        // Half the sum and half the difference separate the two couplings: a = 5 and c = 1 give 3
        // and 2. The columns are signed, so the second is negative when c exceeds a.
        out::write("(5x,'(',i4,'/',i4,')',2x,f12.7,2x,f12.7)",
                   {r.label(b + 1), r.label(b), (a + c) / 2, (a - c) / 2});
    });
}

} // namespace sq3::cinchel
