/*
 * Turns a material name, an in-plane strain and a choice of k points into the input files of a
 * tight-binding run for a biaxially strained bulk crystal. The work is one pass: the name is split
 * into two atom names, these select the entries of the material file and the distance file, and
 * the strain then fixes the lattice constants, the bond lengths and the on-site energies. The
 * crystal is written first; the k points follow, with a reference point scaled by the strained
 * lattice constants. A missing entry, an unusable file or an invalid k choice ends the run with a
 * message instead of passing an error back.
 */
#include "electronic_structure/TightBinding/Rashba_to_Cinchel/allbulk_cinchel.hpp"

#include "common/fortran_text.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/result_stream.hpp"
#include "common/stop.hpp"
#include "electronic_structure/TightBinding/Rashba_to_Cinchel/cinchel_output.hpp"
#include "electronic_structure/TightBinding/Rashba_to_Cinchel/inputparser_r2t.hpp"
#include "electronic_structure/TightBinding/Rashba_to_Cinchel/kvect_bandstructure.hpp"
#include "electronic_structure/TightBinding/Rashba_to_Cinchel/materials.hpp"
#include "electronic_structure/TightBinding/tight_binding/get_control_cinchel.hpp"

#include <cmath>
#include <fstream>

namespace sq3::mod_rashbabulk2cinchel {

namespace {

namespace cc = mod_cinchel_control;
namespace gi = general_input;

constexpr double pi = 3.141592653589793;
constexpr double two_pi = 6.283185307179586;

// The compound and the two basis atoms of a material name: the elemental
// crystals get a cation name of their own, any other name splits into its
// first and second pair of characters.
struct atom_names {
    std::string compound, cation, anion;
};
// Both atom names are two characters wide with trailing blanks kept, since find_entry compares
// them at that width. "GaAs" gives "Ga" and "As"; "AlP" is padded to "AlP " and gives "Al" and "P
// ". Characters after the fourth are dropped.
atom_names names_of(const std::string& material) {
    const std::string m(fortran_text::trim(material));
    if (m == "C") return {"CcC ", "Cc", "C "};
    if (m == "Si") return {"ScSi", "Sc", "Si"};
    if (m == "Ge") return {"GcGe", "Gc", "Ge"};
    std::string padded = material;
    padded.resize(4, ' ');
    return {padded, padded.substr(0, 2), padded.substr(2, 2)};
}

// The parameters of one compound, as the material file lists them.
struct compound_parameters {
    double c11 = 0, c12 = 0, a = 0;
    std::array<double, 5> cation{}, anion{}; // s, p, s*, d (t2), d (e)
    double dav = 0;
    std::array<double, 21> v{};
    double so_p_cation = 0, so_p_anion = 0, so_d_cation = 0, so_d_anion = 0;
    std::array<double, 21> exponents{};
    double bdeff = 0;
};

// The attribute lets find_entry end without a return path, and it holds only as long as stop()
// does not come back.
[[noreturn]] void not_found(const atom_names& n) {
    out::print({"Material not found (1). cation = " + n.cation + ", anion = " + n.anion});
    stop();
}

// Reads entries of `count` values after the two names until the pair of
// the crystal is found; `take` receives the values of that entry.
template <class Take> void find_entry(const std::string& path, int count, const atom_names& n, Take&& take) {
    mod_materialinput::parameter_reader in(path, "rashbabulk2cinchel");
    in.title();
    const std::string record = n.cation + n.anion;
    std::vector<double> values(static_cast<std::size_t>(count));
    while (in.next_record()) {
        const std::string c = mod_materialinput::two_characters(in.item("cation name", record));
        const std::string a = mod_materialinput::two_characters(in.item("anion name", record));
        const std::string entry = c + a;
        // Items 1 and 2 of a record are the names, so value v is item v + 2. The numbers are read
        // before the names are compared, so the entries ahead of the wanted one are read in full
        // too, and the same buffer is overwritten each time.
        for (int v = 1; v <= count; ++v)
            at1(values, v) = in.number(v + 2, entry);
        // The first matching entry wins; a later duplicate is not looked at.
        if (c == n.cation && a == n.anion) {
            take(values);
            return;
        }
    }
    not_found(n);
}

// The positions below are the column order of the two files. In the material file 1 to 3 are the
// elastic constants and the lattice constant, 6 to 10 the cation and 11 to 15 the anion energies,
// 16 dav, 17 to 37 the 21 couplings and 38 to 41 the spin-orbit values. A new column shifts these
// offsets and the count handed to find_entry.
compound_parameters read_parameters(const std::string& material_file, const std::string& distance_file,
                                    const atom_names& n) {
    compound_parameters p;
    find_entry(material_file, 41, n, [&p](const std::vector<double>& x) {
        p.c11 = at1(x, 1);
        p.c12 = at1(x, 2);
        p.a = at1(x, 3);
        for (int i = 1; i <= 5; ++i) {
            at1(p.cation, i) = at1(x, 5 + i);
            at1(p.anion, i) = at1(x, 10 + i);
        }
        p.dav = at1(x, 16);
        for (int i = 1; i <= 21; ++i)
            at1(p.v, i) = at1(x, 16 + i);
        p.so_p_cation = at1(x, 38);
        p.so_p_anion = at1(x, 39);
        p.so_d_cation = at1(x, 40);
        p.so_d_anion = at1(x, 41);
    });
    // The strained lattice divides by both.
    if (p.c11 <= 0.0 || p.a <= 0.0) {
        out::print({"Error rashbabulk2cinchel: " + material_file + ", entry " + n.cation + " " + n.anion +
                        ": c11 and the lattice constant must be positive; c11 = ",
                    p.c11, ", a = ", p.a});
        stop();
    }
    // Here the 21 exponents come first and bdeff is the last of the 22 values.
    find_entry(distance_file, 22, n, [&p](const std::vector<double>& x) {
        for (int i = 1; i <= 21; ++i)
            at1(p.exponents, i) = at1(x, i);
        p.bdeff = at1(x, 22);
    });
    return p;
}

result_stream open_output(const std::string& path) {
    result_stream f(path);
    if (!f) {
        out::print({"Error rashbabulk2cinchel: cannot open file " + path});
        stop();
    }
    return f;
}

// The stream is tested after the close, so a failure of an earlier write or of the close itself
// stops the run instead of leaving a short file unnoticed.
void close_output(result_stream& f, const std::string& path) {
    f.close();
    if (!f) {
        out::print({"Error rashbabulk2cinchel: cannot write file " + path});
        stop();
    }
}

// a_par is the lattice constant in the x-y plane and a_perp the one along z; d0 and d are the bond
// lengths without and with strain. All four are in the length unit of the material file.
struct strained_crystal {
    double a_par, a_perp, d0, d;
    std::array<double, 10> cation, anion; // the ten on-site energies in state order
};

// Strain enters the numbers of this file through the lattice, the accuracy and the on-site
// energies; the couplings, exponents and spin-orbit values go out as they were read.
void write_cinchel_input(const std::string& path, const atom_names& n, double e, const compound_parameters& p,
                         const strained_crystal& c) {
    result_stream f = open_output(path);
    auto line = [&f](const std::string& s) { f << s << '\n'; };
    auto end_group = [&line] {
        line(" $end");
        line("");
    };
    auto three = [](double x, double y, double z) { return out::sformat("(3f20.10)", {x, y, z}); };
    auto atom = [](const std::string& name, int i) { return " '" + name + "' " + out::sformat("(i3)", {i}); };
    // The cation is atom 1 and the anion atom 2 in all groups, matching the order of basis_name
    // and of the basis positions.
    const std::string pair = atom(n.cation, 1) + " '" + n.anion + "' " + out::sformat("(i3,i2)", {2, 1});

    line(" $subject");
    line(" compound_name = '" + n.compound + "'");
    line(" comment = 'strain" + out::sformat("(f12.8)", {e}) + "'");
    end_group();

    line(" $lattice");
    // Face-centred primitive vectors, with z components scaled by a_perp. Their order fixes the
    // order of the three k coefficients that rashbabulk2cinchel writes, so the two must change
    // together.
    line(" prim1 = " + three(c.a_par / 2, c.a_par / 2, 0));
    line(" prim2 = " + three(0, c.a_par / 2, c.a_perp / 2));
    line(" prim3 = " + three(c.a_par / 2, 0, c.a_perp / 2));
    line(" fuzzyequal = .true.");
    line(" prim_lattice_cosy = .false.");
    // The change of the bond length in percent plus a margin of 1: d0 = 2.40 and d = 2.46 give
    // 3.5, and the unstrained crystal gives 1.
    line(" accuracy = " + out::sformat("(f10.5)", {100.0 * std::abs(c.d - c.d0) / c.d0 + 1.0}));
    line(" basis_name(" + out::sformat("(i3)", {1}) + ")='" + n.cation + "'");
    line(" basis_name(" + out::sformat("(i3)", {2}) + ")='" + n.anion + "'");
    line(" basis =");
    line(three(0, 0, 0));
    line(three(c.a_par / 4, c.a_par / 4, c.a_perp / 4));
    end_group();

    mod_cinchel_output::states_and_couplings_group(f);

    line(" $tb_onsite_elements");
    for (int i = 1; i <= 2; ++i) {
        std::string r = atom(i == 1 ? n.cation : n.anion, i);
        for (double x : i == 1 ? c.cation : c.anion)
            r += out::sformat("(f16.10)", {x});
        line(r);
    }
    end_group();

    line(" $tb_spin_orbit_couplings");
    line(atom(n.cation, 1) + out::sformat("(2f16.10)", {p.so_p_cation, p.so_d_cation}));
    line(atom(n.anion, 2) + out::sformat("(2f16.10)", {p.so_p_anion, p.so_d_anion}));
    end_group();

    line(" $tb_coupling_elements");
    std::string r = pair;
    // Only the leading blanks of a field separate the numbers. f11.6 leaves four characters before
    // the point, so -12.5 keeps one blank but -123.5 would touch its neighbour.
    for (double x : p.v)
        r += out::sformat("(f11.6)", {x});
    line(r);
    end_group();

    line(" $tb_model_distance");
    end_group();

    line(" $distance_dependence");
    // The length written with the exponents is the unstrained d0, because the couplings above are
    // the unstrained ones.
    r = pair + out::sformat("(f16.10)", {c.d0}) + "   ";
    for (double x : p.exponents)
        r += out::sformat("(f10.5)", {x});
    line(r);
    end_group();
    close_output(f, path);
}

[[noreturn]] void count_below_one(const std::string& type, int count) {
    out::print({"Error rashbabulk2cinchel: number-of-k-points = " + std::to_string(count) +
                " is below 1; k-vectors-sample-type = " + type + " divides the k vector by it."});
    stop();
}

} // namespace

// The points are in units of 2 pi / a_par for x and y and 2 pi / a_perp for z, while the reference
// is a Cartesian vector already multiplied by these factors. Types that assign no reference keep
// the default of k_sampling.
k_sampling bulk_k_sampling(const std::string& type, const std::array<double, 3>& k0, int number_of_k_points,
                           double a_par, double a_perp) {
    const double kx0 = k0[0], ky0 = k0[1], kz0 = k0[2];
    const double norm = std::sqrt(kx0 * kx0 + ky0 * ky0 + kz0 * kz0);
    constexpr double s6 = 2.449489742783178, s2 = 1.4142135623730951;
    k_sampling s;
    auto& p = s.points;
    auto three_points = [&p](auto&& k) {
        for (int i = 0; i <= 2; ++i)
            p.push_back({double(i), k(i)});
    };
    // The index is the angle in degrees, and the radius is the length of k0, whatever its
    // direction. At 0 degrees the sine is 0, so the circle starts on the cosine axis; a step of 15
    // gives 25 points, the last one repeating the first.
    auto circle = [&p, norm](int step, auto&& k) {
        for (int i = 0; i <= 360; i += step) {
            const double t = i * pi / 180.0;
            p.push_back({double(i), k(norm * std::sin(t), norm * std::cos(t))});
        }
    };
    // Gives n + 1 points with both ends included: n = 4 yields the fractions 0, 0.25, 0.5, 0.75
    // and 1. The count is checked first because the fraction divides by it.
    auto line_of = [&](auto&& k) {
        if (number_of_k_points < 1) count_below_one(type, number_of_k_points);
        const int n = number_of_k_points;
        for (int i = 0; i <= n; ++i)
            p.push_back({double(i), k(double(i) / n)});
    };
    using v3 = std::array<double, 3>;
    if (type == "100G") {
        // The centre, then one point on the x axis and one on the y axis: (kx0, 0, 0) for i = 1
        // and (0, ky0, 0) for i = 2.
        three_points([&](int i) { return i == 0 ? v3{0, 0, 0} : v3{(2 - i) * kx0, (i - 1) * ky0, 0}; });
    } else if (type == "110D") {
        // The factor 3 - 2 i is 1 for i = 1 and -1 for i = 2, which gives the [110] and [-110]
        // directions around the centre. Only kx0 sets the in-plane size; ky0 is not used.
        three_points([&](int i) { return i == 0 ? v3{0, 0, kz0} : v3{(3 - 2 * i) * kx0, kx0, kz0}; });
        s.reference = {0, 0, two_pi * kz0 / a_perp};
    } else if (type == "110G") {
        three_points([&](int i) { return i == 0 ? v3{0, 0, 0} : v3{(3 - 2 * i) * kx0, kx0, 0}; });
    } else if (type == "110L") {
        // The steps away from (0.5, 0.5, 0.5) run along (1, 1, -2) / sqrt(6) and (1, -1, 0) /
        // sqrt(2). Both are unit vectors perpendicular to [111], so each step has length kx0 in
        // the reduced units.
        three_points([&](int i) {
            if (i == 0) return v3{0.5, 0.5, 0.5};
            if (i == 1) return v3{0.5 + kx0 / s6, 0.5 + kx0 / s6, 0.5 - 2 * kx0 / s6};
            return v3{0.5 + kx0 / s2, 0.5 - kx0 / s2, 0.5};
        });
        s.reference = {pi / a_par, pi / a_par, pi / a_perp};
    } else if (type == "110X") {
        three_points([&](int i) { return i == 0 ? v3{0, 0, 1} : v3{kx0, (3 - 2 * i) * kx0, 1}; });
        s.reference = {0, 0, two_pi / a_perp};
    } else if (type == "band") {
        // The path coordinate takes the place of the index, so the first column of the k files is
        // then a position along the path and not a counter.
        const mod_kvect_bandstructure::k_path b =
            mod_kvect_bandstructure::kvect_bandstructure("bulk", type, 6, 20);
        for (int i = 1; i <= b.nr_kpoints; ++i)
            p.push_back({at1(b.path_coordv, i), at1(b.vectcartm, i)});
    } else if (type == "cirG") {
        circle(15, [](double sn, double cs) { return v3{sn, cs, 0}; });
    } else if (type == "cirL") {
        // The decimals are 1 / sqrt(6), 1 / sqrt(2) and 2 / sqrt(6): the same two perpendicular
        // directions as in 110L, now spanning a circle in the plane normal to [111].
        circle(150, [](double sn, double cs) {
            return v3{0.5 + 0.4082482904638631 * sn + 0.7071067811865475 * cs,
                      0.5 + 0.4082482904638631 * sn - 0.7071067811865475 * cs, 0.5 - 0.8164965809277261 * sn};
        });
        s.reference = {pi / a_par, pi / a_par, pi / a_perp};
    } else if (type == "cirX") {
        circle(15, [](double sn, double cs) { return v3{sn, cs, 1}; });
        s.reference = {0, 0, two_pi / a_perp};
    } else if (type == "ffz") {
        // The reference is the starting point of the line, f = 0, where kz vanishes; xff does the
        // same for kx.
        line_of([&](double f) { return v3{kx0, ky0, f * kz0}; });
        s.reference = {two_pi * kx0 / a_par, two_pi * ky0 / a_par, 0};
    } else if (type == "two") {
        p.push_back({0, {0, 0, 0}});
        // With k0 = 0 the second point would repeat the first, so a single point is left.
        if (norm != 0.0) p.push_back({1, k0});
    } else if (type == "xff") {
        line_of([&](double f) { return v3{f * kx0, ky0, kz0}; });
        s.reference = {0, two_pi * ky0 / a_par, two_pi * kz0 / a_perp};
    } else if (type == "xyz") {
        line_of([&](double f) { return v3{f * kx0, f * ky0, f * kz0}; });
    } else {
        stop("error - invalid k-vector switch");
    }
    return s;
}

void rashbabulk2cinchel() {
    const mod_inputparser::bulk_input in = mod_inputparser::inputparser_bulk(4);
    out::print({"done inputparser"});
    const double e = in.strain;

    const mod_cinchel_output::converter_files files = mod_cinchel_output::converter_paths();
    const std::string &material_file = files.material, &distance_file = files.distance;
    const std::string &cinchel_file = files.cinchel, &k_file = files.k, &k_new_file = files.k_new;

    const std::string type(fortran_text::trim(gi::ktypeC));
    out::write("('Bulk sp3s*d5 ...  ',a4)", {in.material_name});
    out::write("('strain (a// - a0)/a0) ...',f12.8)", {e});
    out::write("('k is one of 110G/X/L,two,cirG/X/L ...  ',a4)", {type});

    const atom_names n = names_of(in.material_name);
    out::print({"Reading material parameters from files:"});
    out::write("(5x,A)", {material_file});
    out::write("(5x,A)", {distance_file});
    compound_parameters p = read_parameters(material_file, distance_file, n);

    const std::string note = " [eV] (Note: Different meaning/definition!)";
    // Zero stress along z makes the perpendicular strain -D e. For D = 0.9 and e = 0.01 this gives
    // a_par = 1.01 a, a_perp = 0.991 a and a trace of 2 e - D e = 0.011.
    const double D = 2.0 * p.c12 / p.c11;
    out::write("(A,A,A,A)", {" elastic constants for ", std::string(fortran_text::trim(n.cation)),
                             std::string(fortran_text::trim(n.anion)), ":"});
    out::write("(A,F22.9,A)", {std::string(41, ' ') + "c11 = ", 100.0 * p.c11, " [GPa]"});
    out::write("(A,F22.9,A)", {std::string(41, ' ') + "c12 = ", 100.0 * p.c12, " [GPa]"});
    out::write("(A,F22.9)", {" biaxial Poisson ratio:  D_100 = 2 * c12/c11 = ", D});
    out::write("(A,F22.9,A)", {" lattice constant:" + std::string(25, ' ') + "a = ", p.a / 10.0, " [nm]"});
    out::write("(A,F22.9,A)", {" abs. val. deformation potential: Delta(a_v) = ", p.dav, note});
    out::write("(A,F22.9,A)", {std::string(6, ' ') + "'deformation potential': bdeff = ", p.bdeff, note});

    strained_crystal c{};
    c.a_par = (1.0 + e) * p.a;
    c.a_perp = (1.0 - D * e) * p.a;
    const double hydrostatic = (2.0 - D) * e;
    const double shift = hydrostatic * p.dav;
    // Vanishes without strain and changes sign with it: the example above gives -0.019 bdeff. The
    // three t2 shifts 2 delta, -delta and -delta add up to zero, so the mean level stays in place,
    // and their spread is the 3 |delta| printed below.
    const double delta = p.bdeff * (c.a_perp - c.a_par) / p.a;
    c.d0 = p.a * 1.7320508075688772 / 4.0;
    // Length of the bond from the origin to (a_par/4, a_par/4, a_perp/4); at zero strain it
    // reduces to sqrt(3) a / 4, which is d0.
    c.d = std::sqrt(2.0 * (c.a_par / 4) * (c.a_par / 4) + (c.a_perp / 4) * (c.a_perp / 4));
    out::write("(A,F22.9)", {" strain:" + std::string(25, ' ') + "e_|| = ", e});
    out::write("(A,F22.9)", {std::string(31, ' ') + "e_perp = ", -D * e});
    out::write("(A,f20.10)", {"Trace of strain tensor (hydrostatic strain) = ", hydrostatic});
    out::write("(A,f20.10)", {"Shift by abs defpot in eV...", shift});
    out::write("(A,f20.10)", {"(avertical-alateral)/abulk..", (c.a_perp - c.a_par) / p.a});
    out::write("(A,f20.10)", {"Splitting of onsite d-energies in eV...",
                              std::abs(3.0 * p.bdeff * (c.a_perp - c.a_par) / p.a)});

    // s, p, p, p, s*, then the t2 level split by the tetragonal strain
    // (dxy up by 2 delta, dyz and dzx down by delta) and the e level twice.
    auto onsite = [&](const std::array<double, 5>& x) {
        const double s = at1(x, 1) + shift, pp = at1(x, 2) + shift, se = at1(x, 3) + shift;
        const double t2 = at1(x, 4) + shift, eg = at1(x, 5) + shift;
        return std::array<double, 10>{s, pp, pp, pp, se, t2 + 2 * delta, t2 - delta, t2 - delta, eg, eg};
    };
    c.cation = onsite(p.cation);
    c.anion = onsite(p.anion);

    out::write("(A,A)", {" Writing file: ", cinchel_file});
    write_cinchel_input(cinchel_file, n, e, p, c);

    // An invalid type or count is noticed here, when the crystal file is already written but
    // neither k file has been opened.
    const k_sampling s =
        bulk_k_sampling(type, {gi::kx0, gi::ky0, gi::kz0}, cc::number_of_k_points, c.a_par, c.a_perp);
    out::write("(A,A)", {" Writing file: ", k_file});
    out::write("(A,A)", {" Writing file: ", k_new_file});
    result_stream kf = open_output(k_file);
    result_stream kn = open_output(k_new_file);
    // The first line differs between the two files: this one carries the number of points and the
    // reference, the other a line of column titles. The rows after it are identical.
    kf << out::sformat("(i5,3x,3e20.10)",
                       {static_cast<int>(s.points.size()), s.reference[0], s.reference[1], s.reference[2]})
       << '\n';
    kn << "k_loop_index    0.5*(kx+ky)[2pi/a]    0.5*(ky+kz)[2pi/a]    0.5d0*(kx+kz)[2pi/a]    kx[2pi/a]    "
          "ky[2pi/a]    kz[2pi/a]\n";
    for (const k_point& q : s.points) {
        const auto& k = q.k;
        // The half sums are k times prim1, prim2 and prim3 over 2 pi, that is, the coefficients of
        // b1, b2 and b3. The strain cancels because k is in units of the strained reciprocal
        // lengths: (0, 0, 1) becomes (0, 0.5, 0.5) at any strain.
        const std::string row =
            out::sformat("(f14.6,2x,3e26.9,3x,3f16.9)", {q.index, (k[0] + k[1]) / 2, (k[1] + k[2]) / 2,
                                                         (k[0] + k[2]) / 2, k[0], k[1], k[2]});
        kf << row << '\n';
        kn << row << '\n';
    }
    close_output(kf, k_file);
    close_output(kn, k_new_file);
}

} // namespace sq3::mod_rashbabulk2cinchel
