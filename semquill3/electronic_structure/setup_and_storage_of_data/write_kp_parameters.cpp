/*
 * Writes the k.p parameters of material points to text files, one line per point in each file,
 * together with quantities derived from them. The constructor opens the files and puts a header in
 * each, write_point converts one stored set and appends its lines, and close ends the output, so
 * they are called in that order. The _zb kinds get three files, the last with the results of
 * parameter checks, and the _wz kinds two. Headers and values are built separately, so the column
 * order of header_line and the value lists of write_point must be changed together.
 */
#include "electronic_structure/setup_and_storage_of_data/write_kp_parameters.hpp"

#include "common/directoryfileexist.hpp"
#include "common/fortran_format.hpp"
#include "common/stop.hpp"
#include "common/zero_padded_integer.hpp"
#include "control_routines/control_numeric.hpp"
#include "electronic_structure/setup_and_storage_of_data/mod_setup_kp_parameters.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/grid_sources.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "interface_to_input_parser/input_kp_parameters.hpp"

#include <array>
#include <vector>

namespace sq3::write_kp_parameters {

namespace kp = input_kp_parameters;
namespace cn = control_numeric;
using fortran_format::item;

namespace {

// The published sources of the two checks, closing the check-file headers.
constexpr std::string_view ellipticity_reference =
    "[R. G. Veprek, S. Steiger, B. Witzigmann, Phys. Rev. B 76, 165320 (2007)]";
constexpr std::string_view spurious_reference =
    "[X. Cartoixa, D. Z.-Y. Ting, T. C. McGill, J. Appl. Phys. 93, 3974 (2003)]";

// These 19 titles follow the three gammas and kappa, matching the 23 values that write_point puts
// in the second file for "6x6_zb".
constexpr std::string_view h6 =
    "          (A)              (B)              (C^2)            (m_hh_iso)       (m_lh_iso)       "
    "(m_so_iso)       (m_hh_100)       (m_lh_100)       (m_hh_110)       (m_lh_110)       (m_hh_111)       "
    "(m_lh_111)       sigma            pi               delta            F                G                "
    "H1               H2";
// These 21 titles follow the eight gamma and kappa columns, 29 values in all. A title such as G'=G
// stands for one column, filled from the primed set.
constexpr std::string_view h8 =
    "          (A)              (B)              (C^2)            (m_hh_iso)       (m_lh_iso)       "
    "(m_so_iso)       (m_hh_100)       (m_lh_100)       (m_hh_110)       (m_lh_110)       (m_hh_111)       "
    "(m_lh_111)       sigma            sigma'           pi'=pi           delta'=delta     F                "
    "F'               G'=G             H1'=H1           H2'=H2";

// The number of titles must equal the number of coordinates in a data line; any word other than
// "1D" or "2D" gets three.
std::string_view coordinate_prefix(std::string_view dimensionc) {
    if (dimensionc == "1D") return "    material_grid[nm]";
    if (dimensionc == "2D") return "           grid_x[nm]       grid_y[nm]";
    return "           grid_x[nm]       grid_y[nm]       grid_z[nm]";
}

// The conduction-band mass columns name a computed S without brackets.
bool s_computed() {
    return cn::kp_8x8calculates_l || cn::kp_8x8_rescale_s_to_one || cn::kp_8x8_rescale_s_to_zero;
}
std::string mass_name(std::string_view plain) {
    // A blank takes the place of the opening bracket, so the name starts in the same column either
    // way: " m_c" or "(m_c)".
    std::string s(s_computed() ? " " : "(");
    s += plain;
    if (!s_computed()) s += ')';
    return s;
}
std::string kappa_name() {
    // Both forms are seven characters long, so the titles after them do not shift.
    return cn::luttinger_kappal ? "  kappa" : "(kappa)";
}

std::string rtrim(std::string s) {
    // A string of blanks alone has no last non-blank character and becomes empty.
    const auto end = s.find_last_not_of(' ');
    s.erase(end == std::string::npos ? 0 : end + 1);
    return s;
}

[[noreturn]] void header_kind_wrong() {
    stop("Error setup_kp_parameters: kind_kpC in quantum cluster wrong.");
}

bool zincblende(std::string_view kind) {
    return kind == "6x6_zb" || kind == "8x8_zb";
}

// A data line: the coordinates of the point and the values, each as a
// blank and a 16-character exponent field, as "(n(" ",E16.6))" writes them.
std::string value_line(std::span<const double> coordinates, std::initializer_list<double> values) {
    // Each number takes 17 characters, so a 1D point with five values gives a line of 102.
    std::string s;
    const auto put = [&](double v) {
        s += ' ';
        s += fortran_format::format_e(v, 16, 6);
    };
    for (double c : coordinates)
        put(c);
    for (double v : values)
        put(v);
    return s;
}

struct hole_masses {
    double a = 0, b = 0, c2 = 0, hh_iso = 0, lh_iso = 0, so_iso = 0;
    // Direction d (0-based) fills entries 2d and 2d + 1: [110] is d = 1 and lands in entries 2 and
    // 3.
    std::array<double, 6> directional{}; // hh, lh along [100], [110], [111]
};
// A, B and C^2 must be computed first because the isotropic masses start from them; the
// directional masses come straight from the gammas.
hole_masses masses_of(double g1, double g2, double g3) {
    hole_masses m;
    kp::convert_luttinger_to_abc(g1, g2, g3, m.a, m.b, m.c2);
    kp::convert_abc_to_holemassesiso(m.a, m.b, m.c2, "iso", m.hh_iso, m.lh_iso, m.so_iso);
    const char* directions[3] = {"[100]", "[110]", "[111]"};
    for (int d = 0; d < 3; ++d)
        kp::convert_luttinger_to_holemasses(g1, g2, g3, directions[d], m.directional[2 * d],
                                            m.directional[2 * d + 1]);
    return m;
}

} // namespace

// `f` is the 1-based file number. For the _zb kinds any value other than 1 or 2 gives the check
// header, while for the _wz kinds it stops the run.
std::string header_line(std::string_view kind, int f, std::string_view dimensionc) {
    std::string h(coordinate_prefix(dimensionc));
    if (kind == "6x6_zb") {
        if (f == 1)
            h += " L                M                N+               N-               N";
        else if (f == 2)
            h += " gamma1           gamma2           gamma3           " + kappa_name() + std::string(h6);
        else
            h += "   nonconvexity      M+1-N-<0    M+1+N-<0    L+1-N+<0    L+1+2N+<0    " +
                 std::string(ellipticity_reference);
    } else if (kind == "8x8_zb") {
        if (f == 1)
            h += std::string(
                     " L'               M'=M             N+'              N-'=N-           (N'=N+'+N-)    ") +
                 "  B                E_P[eV]          (P)              S=1+2F           (F=(S-1)/2)     " +
                 mass_name("m_c") + "[m0]        " + "  E_gap[eV]";
        else if (f == 2)
            h += " gamma1'          gamma2'          gamma3'          " + kappa_name() +
                 "'         gamma1           gamma2           gamma3           " + kappa_name() +
                 std::string(h8);
        else
            h += "     nonconvexity      M+1-N-'<0   M+1+N-'<0   L'+1-N+'<0  L'+1+2N+'<0 S>0  " +
                 std::string(ellipticity_reference) + "   gamma1'min      gamma2'      gamma1'max  " +
                 std::string(spurious_reference);
    } else if (kind == "6x6_wz") {
        if (f == 1)
            h += std::string(
                     " L1               L2               M1               M2               M3             ") +
                 "  N1+              N2+              N1-              N2-              N1               N2";
        else if (f == 2)
            h += " A1               A2               A3               A4               A5               A6";
        else
            header_kind_wrong();
    } else if (kind == "8x8_wz") {
        if (f == 1)
            h += std::string(
                     " L1'              L2'              M1'=M1           M2'=M2           M3'=M3         ") +
                 "  N1+'             N2+'             N1-'=N1-         N2-'=N2-         (N1'=N1+'+N1-)   "
                 "(N2'=N2+'+N2-) " +
                 "  E_P1[eV]         E_P2[eV]         (P1)             (P2)             S1=1+2F1         "
                 "S2=1+2F2       " +
                 "  (F1=(S1-1)/2)    (F2=(S2-1)/2)   " + mass_name("m_c_par") + "[m0]    " +
                 mass_name("m_c_perp") + "[m0]    " + "E_gap[eV]";
        else if (f == 2)
            h += " A1'              A2'=A2           A3'              A4'              A5'              A6'  "
                 "    "
                 "        A1               A2               A3               A4               A5             "
                 "  A6";
        else
            header_kind_wrong();
    } else {
        header_kind_wrong();
    }
    return rtrim(h);
}

kp_report::kp_report(std::string_view directory, std::string_view kind, std::string_view kp_size, int num_qc)
    : kind_(kind) {
    // An unknown kind is rejected before any file is opened, so it leaves no partial output
    // behind.
    if (kind != "6x6_zb" && kind != "8x8_zb" && kind != "6x6_wz" && kind != "8x8_wz") header_kind_wrong();
    const std::string dim(grid_sources::dimensionc());
    // The cluster number enters the name only when there are at least two quantum regions; the
    // files of several clusters would otherwise share one name.
    const std::string q =
        gitter::num_qr_regions < 2 ? "" : "_qc" + zero_padded_integer::int_to_char999(num_qc);
    const std::string size(kp_size);
    const std::string second =
        zincblende(kind) ? "kp_Luttinger_parameters" : "kp_RashbaShekaPikus_parameters";
    const std::string names[3] = {size + "kp_parameters" + dim + q + "_used.dat",
                                  size + second + dim + q + "_used.dat",
                                  size + "kp_parameters" + dim + q + "_used_check.dat"};
    // The _wz kinds must stop at two, since header_line has no third header for them. Their third
    // slot stays null, and close relies on being able to skip it.
    const int n = zincblende(kind) ? 3 : 2;
    for (int f = 0; f < n; ++f) {
        files_[f] = std::make_unique<field_text::text_file>(
            directoryfileexist::join_path(directory, names[f]), "setup_kp_parameters");
        // The header is written on opening, so it precedes every data line.
        files_[f]->line(header_line(kind, f + 1, dim));
    }
}

void kp_report::write_point(int i_material, std::span<const double> stored) {
    const int dim = grid_sources::dim();
    std::array<double, 3> xyz{};
    // The span covers just the simulated axes of `xyz`, so `dim` must not exceed 3, and the data
    // lines carry as many coordinates as the grid has dimensions.
    const std::span<double> coordinates(xyz.data(), static_cast<std::size_t>(dim));
    module_common_grid_conversion::get_geo_coordinates(coordinates, i_material);

    // A copy of the set with the k^2 parameters in units of hbar^2/2m0.
    std::array<double, 21> v{};
    // The loop is bounded by both sizes: a shorter set leaves zeros at the end, and entries past
    // the 21st are dropped.
    for (std::size_t n = 0; n < stored.size() && n < v.size(); ++n)
        v[n] = stored[n];
    const double h = derived_constants::h2b2m_evaa2;
    // Bounds are 1-based and inclusive: scale(1, 4) divides v[0] to v[3]. Calling it twice on an
    // entry would divide it twice.
    const auto scale = [&](int first, int last) {
        for (int n = first; n <= last; ++n)
            at1(v, n) /= h;
    };

    if (kind_ == "6x6_zb") {
        scale(1, 4);
        const double l = v[0], m = v[1], np = v[2], nm = v[3];
        const double n = np + nm;
        double g1, g2, g3;
        kp::convert_lmn_to_gamma_zb(l, m, n, g1, g2, g3);
        // kappa needs the N+ part by itself as well as gamma3, so the sum n is not enough.
        const double kappa = kp::get_kappa(np, g3, "N+");
        const hole_masses hm = masses_of(g1, g2, g3);
        double sigma, pi, delta, f, g, h1, h2;
        kp::convert_lmn_to_foreman(l, m, np, nm, sigma, pi, delta);
        kp::convert_lmn_to_fgh1h2(l, m, np, nm, f, g, h1, h2);
        const auto check = mod_setup_kp_parameters::check_kp_parameters(l, m, np, nm);
        files_[0]->line(value_line(coordinates, {l, m, np, nm, n}));
        const auto& d = hm.directional;
        files_[1]->line(
            value_line(coordinates, {g1,        g2,        g3,    kappa, hm.a, hm.b, hm.c2, hm.hh_iso,
                                     hm.lh_iso, hm.so_iso, d[0],  d[1],  d[2], d[3], d[4],  d[5],
                                     sigma,     pi,        delta, f,     g,    h1,   h2}));
        std::vector<item> items;
        for (double c : coordinates)
            items.emplace_back(c);
        items.emplace_back(check.nonconvexity);
        // Four flags match the four inequality titles of this kind; the S>0 column exists only for
        // "8x8_zb".
        for (int k = 0; k < 4; ++k)
            items.emplace_back(check.flags[k]);
        files_[2]->line(fortran_format::free_format(items));
    } else if (kind_ == "8x8_zb") {
        scale(1, 4);
        // B sits apart from the other k^2 parameters, at entry 8. Entries 5 to 7 (delta_so, e_v,
        // p) and 9 and 10 (s, e_c) are read as stored.
        scale(8, 8);
        const double lp = v[0], mp = v[1], npp = v[2], nmp = v[3], delta_so = v[4], e_v = v[5], p = v[6];
        const double b = v[7], s = v[8], e_c = v[9];
        // E_P and the gap come first because the electron mass and the conversions between the
        // primed and unprimed sets take them as input.
        const double e_p = kp::get_e_p(p);
        const double e_gap = kp::get_band_gap_zb(e_c, e_v, delta_so);
        const double f_s = kp::get_f(s);
        const double m_c = kp::get_electronmass_zb(s, e_gap, e_p, delta_so);
        const double np = npp + nmp;
        double g1p, g2p, g3p, g1, g2, g3, kappa;
        kp::convert_lmn_to_gamma_zb(lp, mp, np, g1p, g2p, g3p);
        const double kappap = kp::get_kappa(npp, g3p, "N+");
        // The primed gammas come directly from the stored set; this step derives the unprimed ones
        // from them, and the hole masses are then computed from the unprimed.
        kp::convert_luttinger8x8_to_6x6_zb(g1p, g2p, g3p, kappap, e_gap, e_p, g1, g2, g3, kappa);
        hole_masses hm = masses_of(g1, g2, g3);
        // Replaces the so_iso that masses_of has just set with one that also depends on the gap,
        // E_P and delta_so, so it must run after that call.
        kp::luttinger_to_soholemassiso(g1, e_gap, e_p, delta_so, hm.so_iso);
        double l6, m6, np6, nm6;
        // The unprimed L, M, N+ and N- obtained here feed sigma, pi, delta and the unprimed F
        // below.
        kp::convert_lmn_to_8x8_zb(lp, mp, npp, nmp, e_gap, e_p, l6, m6, np6, nm6, true);
        double sigma, pi, delta, sigmap, pip, deltap;
        kp::convert_lmn_to_foreman(l6, m6, np6, nm6, sigma, pi, delta);
        // Sigma is printed in both forms, whereas pi and delta are printed from the primed results
        // alone.
        kp::convert_foreman_to8x8(sigma, pi, delta, e_gap, e_p, sigmap, pip, deltap);
        double f, g, h1, h2, fp, gp, h1p, h2p;
        kp::convert_lmn_to_fgh1h2(l6, m6, np6, nm6, f, g, h1, h2);
        kp::convert_lmn_to_fgh1h2(lp, mp, npp, nmp, fp, gp, h1p, h2p);
        // Both checks judge the primed parameters, those the eight-band set is stored with, and
        // the first also takes S.
        const auto check = mod_setup_kp_parameters::check_kp_parameters(lp, mp, npp, nmp, s);
        const auto bounds = mod_setup_kp_parameters::check_kp_parameters_cartoixa(g1p, g2p);
        files_[0]->line(value_line(coordinates, {lp, mp, npp, nmp, np, b, e_p, p, s, f_s, m_c, e_gap}));
        const auto& d = hm.directional;
        files_[1]->line(value_line(
            coordinates, {g1p,   g2p,       g3p,       kappap,    g1,   g2,   g3,   kappa, hm.a, hm.b,
                          hm.c2, hm.hh_iso, hm.lh_iso, hm.so_iso, d[0], d[1], d[2], d[3],  d[4], d[5],
                          sigma, sigmap,    pip,       deltap,    f,    fp,   gp,   h1p,   h2p}));
        // The format is picked by dimension. The leading E16.6 fields are the coordinates plus the
        // nonconvexity, so 1D has two and 3D has four; five flags, three bounds columns and the
        // final verdict follow.
        static constexpr std::string_view formats[3] = {
            "(E16.6,            E16.6,L12,L12,L12,L12,L12,E16.6,E16.6,E16.6,L6)",
            "(E16.6,E16.6,      E16.6,L12,L12,L12,L12,L12,E16.6,E16.6,E16.6,L6)",
            "(E16.6,E16.6,E16.6,E16.6,L12,L12,L12,L12,L12,E16.6,E16.6,E16.6,L6)"};
        // Keeps the index dim - 1 inside the table; for another dimension no check line is
        // written.
        if (dim >= 1 && dim <= 3) {
            std::vector<item> items;
            for (double c : coordinates)
                items.emplace_back(c);
            items.emplace_back(check.nonconvexity);
            for (bool flag : check.flags)
                items.emplace_back(flag);
            // gamma2' is placed between its two limits, as in the header, so that a reader can
            // compare the three directly.
            items.emplace_back(bounds.lower);
            items.emplace_back(g2p);
            items.emplace_back(bounds.upper);
            items.emplace_back(bounds.passed == 1);
            // One point is one record, so the first rendered line is the one written.
            files_[2]->line(fortran_format::render(formats[dim - 1], items).front());
        }
    } else if (kind_ == "6x6_wz") {
        scale(1, 9);
        // Entries 6 and 7 are N1+ and N2+, entries 8 and 9 N1- and N2-, so each sum joins entries
        // two places apart: 3 in v[5] and 1 in v[7] give n1 = 4.
        const double n1 = v[5] + v[7], n2 = v[6] + v[8];
        double a[6];
        kp::convert_lmn_to_gamma_wz(v[0], v[1], v[2], v[3], v[4], n1, n2, a[0], a[1], a[2], a[3], a[4], a[5]);
        files_[0]->line(
            value_line(coordinates, {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], n1, n2}));
        files_[1]->line(value_line(coordinates, {a[0], a[1], a[2], a[3], a[4], a[5]}));
    } else if (kind_ == "8x8_wz") {
        // The scaling ends at entry 12; the values from v[12] on are P, S, band edges and the d
        // terms, which keep their stored units.
        scale(1, 12);
        const double p1 = v[12], p2 = v[13], s1 = v[14], s2 = v[15], e_c = v[16], e_v = v[17];
        const double d1 = v[18], d2 = v[19], d3 = v[20];
        const double e_p1 = kp::get_e_p(p1), e_p2 = kp::get_e_p(p2);
        const double e_gap = kp::get_band_gap_wz(e_c, e_v, d1, d2, d3);
        const double f1 = kp::get_f(s1), f2 = kp::get_f(s2);
        // The parallel mass pairs S1 with E_P1 and the perpendicular one S2 with E_P2; the gap and
        // the d terms are common to both.
        const double m_par = kp::get_electronmass_wz(s1, e_gap, e_p1, d1, d2, d3, "parallel");
        const double m_perp = kp::get_electronmass_wz(s2, e_gap, e_p2, d1, d2, d3, "perpendicular");
        const double n1 = v[5] + v[7], n2 = v[6] + v[8];
        std::array<double, 6> ap{}, a{};
        kp::convert_lmn_to_gamma_wz(v[0], v[1], v[2], v[3], v[4], n1, n2, ap[0], ap[1], ap[2], ap[3], ap[4],
                                    ap[5]);
        // `ap` must be filled before this call, which derives the unprimed set `a` from it. The
        // second file then lists the primed six ahead of the unprimed six.
        kp::convert_luttinger8x8_to_6x6_wz(ap, e_gap, e_p1, e_p2, a);
        files_[0]->line(
            value_line(coordinates, {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8],  n1,     n2,
                                     e_p1, e_p2, p1,   p2,   s1,   s2,   f1,   f2,   m_par, m_perp, e_gap}));
        files_[1]->line(value_line(
            coordinates, {ap[0], ap[1], ap[2], ap[3], ap[4], ap[5], a[0], a[1], a[2], a[3], a[4], a[5]}));
    } else {
        // The constructor turns away other kinds, so a new kind has to be added there, in
        // header_line and in this chain.
        stop("Error Write_kp_Parameters: kind_kpC ill-defined.");
    }
}

// Resetting each slot makes a second call do nothing. write_point must not be called afterwards,
// because it uses the slots without testing them.
void kp_report::close() {
    for (auto& f : files_)
        if (f) {
            f->close();
            f.reset();
        }
}

} // namespace sq3::write_kp_parameters
