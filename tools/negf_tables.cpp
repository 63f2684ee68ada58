// Writes the special-function tables that the NEGF interface-roughness and
// electron-electron scattering read from "input_files/NEGF/" of the working
// directory. One value per line, no header:
//   map.dat, BesselI.dat                 x = 0 to 200 in steps of 0.005, I_0(x)      (E12.6)
//   elliptic_map.dat, real_elliptic.dat,
//   aimag_elliptic.dat                   k = 0 to 1 in steps of 1e-4, E(k), zero    (E12.6)
//   mapping_realBesselY.dat,
//   real_BesselY.dat                     x = 0.001 to 20 in steps of 0.001,
//                                        Re Y_0(i x) = -(2/pi) K_0(x)                (E15.8)
// E(k) is the complete elliptic integral of the second kind of modulus k.
// Each abscissa is formed as i * step from the integer i, so that the grid
// carries no accumulated rounding. The numbers are written with the same
// formatter as the program's own output.
//
// Usage: negf_tables <directory>   (the directory must exist)
#include "common/fortran_format.hpp"

#include <boost/math/special_functions/bessel.hpp>
#include <boost/math/special_functions/ellint_2.hpp>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>

namespace {

using sq3::fortran_format::format_e;

// Writes rows i = first..last of f(i), one value per line in Ew.d.
bool write_column(const std::string& path, int first, int last, int w, int d,
                  const std::function<double(int)>& f) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        std::fprintf(stderr, "negf_tables: cannot create %s\n", path.c_str());
        return false;
    }
    for (int i = first; i <= last; ++i)
        out << format_e(f(i), w, d) << '\n';
    out.close();
    if (!out) {
        std::fprintf(stderr, "negf_tables: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: negf_tables <directory>\n");
        return 2;
    }
    std::string dir = argv[1];
    if (!dir.empty() && dir.back() != '/') dir += '/';

    const auto bessel_x = [](int i) { return 0.005 * i; };
    const auto elliptic_k = [](int i) { return 1e-4 * i; };
    const auto bessely_x = [](int i) { return 0.001 * i; };
    bool ok = true;
    ok = ok && write_column(dir + "map.dat", 0, 40000, 12, 6, bessel_x);
    ok = ok && write_column(dir + "BesselI.dat", 0, 40000, 12, 6,
                            [&](int i) { return boost::math::cyl_bessel_i(0, bessel_x(i)); });
    ok = ok && write_column(dir + "elliptic_map.dat", 0, 10000, 12, 6, elliptic_k);
    ok = ok && write_column(dir + "real_elliptic.dat", 0, 10000, 12, 6,
                            [&](int i) { return boost::math::ellint_2(elliptic_k(i)); });
    ok = ok && write_column(dir + "aimag_elliptic.dat", 0, 10000, 12, 6, [](int) { return 0.0; });
    ok = ok && write_column(dir + "mapping_realBesselY.dat", 1, 20000, 15, 8, bessely_x);
    ok = ok && write_column(dir + "real_BesselY.dat", 1, 20000, 15, 8, [&](int i) {
             return -2.0 / std::numbers::pi * boost::math::cyl_bessel_k(0, bessely_x(i));
         });
    return ok ? 0 : 1;
}
