#include "green/interface_roughness.hpp"

#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/result_stream.hpp"
#include "common/stop.hpp"
#include "green/global_variables.hpp"
#include "green/negf_files.hpp"
#include "green/numerical_constants.hpp"
#include "green/occupation_functions.hpp"
#include "green/special_function_tables.hpp"
#include "numerical_library/parallel/scheduled_loops.hpp"

#include <cmath>
#include <complex>
#include <fstream>
#include <new>
#include <span>
#include <vector>

namespace sq3::self_energies {

namespace gv = global_variables;
namespace nc = numerical_constants;
using complex8 = std::complex<double>;

namespace {

// A two-column table looked up without interpolation: the value at the last
// argument at or below x (the first value below the table, the value of the
// second-to-last argument at or beyond its end).
class table_lookup {
  public:
    explicit table_lookup(const negf_array<double, 2>& t)
        : x_(&t(1, 1), static_cast<std::size_t>(t.extent(1))), y_(&t(1, 2), x_.size()) {}
    double operator()(double x) const { return at1(y_, functions::locate(x_, x)); }

  private:
    std::span<const double> x_, y_;
};

// The grid points with a nonzero scattering potential, with the per-point
// quantities every variant needs.
struct rough_point {
    int z;
    double l2;     // L(z)^2
    double weight; // W(z) L(z)^2 V_I(z)^2
};

struct roughness_work {
    std::vector<double> v_i;         // V_I(1..nz)
    std::vector<rough_point> points; // z with V_I(z) != 0
    std::vector<double> p;           // p(k, Ez(1..nez)) of the current k
    std::vector<complex8> j_r, j_l;  // J^R, J^< of the current (l, k), 1..nz
};

void obtain(roughness_work& w) {
    const int nz = nc::nz;
    try {
        w.v_i.assign(static_cast<std::size_t>(nz), 0.0);
        w.p.assign(static_cast<std::size_t>(nc::nez), 0.0);
        w.j_r.assign(static_cast<std::size_t>(nz), complex8{});
        w.j_l = w.j_r;
        w.points.reserve(static_cast<std::size_t>(nz));
    } catch (const std::bad_alloc&) {
        out::print({"Error: Allocation failed. - inter_face_roughness"});
        stop();
    }
    for (int z = 2; z <= nz - 1; ++z)
        at1(w.v_i, z) = 2.0 * gv::ex_potentialv(z) - gv::ex_potentialv(z - 1) - gv::ex_potentialv(z + 1);
    for (int z = 1; z <= nz; ++z) {
        const double v = at1(w.v_i, z);
        if (v == 0.0) continue;
        const double l2 = gv::correlation_lengthv(z) * gv::correlation_lengthv(z);
        w.points.push_back({z, l2, gv::roughness_widthv(z) * l2 * v * v});
    }
}

// "inter_pot.dat": V_I(1..nz) as one record.
void write_inter_pot(const roughness_work& w) {
    result_stream f = negf_files::replace_file(gv::greendirectoryc + "inter_pot.dat", "inter_face_roughness");
    const std::vector<fortran_format::item> row(w.v_i.begin(), w.v_i.end());
    negf_files::write_row(f, row);
}

// The in-plane wave numbers p(k, Ez(m)) of every Ez point below E(k).
void wave_numbers(roughness_work& w, int k) {
    const double e = gv::e_mappingv(k), kin = gv::kineticm(1, k), d2 = nc::delta * nc::delta;
    for (int m = 1; m <= nc::nez; ++m) {
        const double ez = gv::ez_mappingv(m);
        at1(w.p, m) = ez < e ? std::sqrt((e - ez) / kin / d2) : 0.0;
    }
}

// Adds scale(z) J^X(z) to the diagonal band of (l, k) at the rough points.
template <class F> void add_to_band(const roughness_work& w, int l, int k, F scale) {
    for (const rough_point& r : w.points) {
        const double s = scale(r);
        gv::selfrt4(r.z, 0, l, k) += s * at1(w.j_r, r.z);
        gv::selflt4(r.z, 0, l, k) += s * at1(w.j_l, r.z);
    }
}

// Calls state(k, l, p) for every state (Ez(l), E(k)) with Ez(l) < E(k) of
// one total energy k, p its wave number, with the wave numbers of k in w.p
// and J^R, J^< zeroed.
template <class F> void states_of(roughness_work& w, int k, F& state) {
    const auto& ez = gv::ez_mappingv;
    const double e = gv::e_mappingv(k);
    wave_numbers(w, k);
    for (int l = 1; l <= nc::nez && ez(l) < e; ++l) {
        std::fill(w.j_r.begin(), w.j_r.end(), complex8{});
        std::fill(w.j_l.begin(), w.j_l.end(), complex8{});
        state(k, l, at1(w.p, l));
    }
}

// The trapezoid weight of in-plane point m on the whole Ez grid, the weight
// the density and the current give it.
double in_plane_weight(int m) {
    const auto& ez = gv::ez_mappingv;
    const int nez = nc::nez;
    return m == 1     ? 0.5 * (ez(2) - ez(1))
           : m == nez ? 0.5 * (ez(nez) - ez(nez - 1))
                      : 0.5 * (ez(m + 1) - ez(m - 1));
}

// The same for every total energy, in ascending order.
template <class F> void each_state(roughness_work& w, F state) {
    for (int k = 1; k <= nc::ne; ++k)
        states_of(w, k, state);
}

} // namespace

void inter_face_roughness() {
    special_function_tables::read_bessel();
    roughness_work w;
    obtain(w);
    {
        result_stream f =
            negf_files::replace_file(gv::greendirectoryc + "interface_potential.dat", "inter_face_roughness");
        const fortran_format::item head[] = {"position[nm]   interface_potential[eV] "};
        negf_files::write_row(f, head, "(A)");
        for (int z = 1; z <= nc::nz; ++z)
            negf_files::write_row(f, {nc::x_coordv(z), at1(w.v_i, z)});
    }
    const int nez = nc::nez;
    if (w.points.empty() || nez < 2) return;
    const table_lookup bessel(gv::besselm);
    const double c_g = 1.0 / (32.0 * nc::delta * nc::delta * nc::delta);
    const auto& ez = gv::ez_mappingv;
    const auto state = [&](int k, int l, double p) {
        const double e = gv::e_mappingv(k);
        for (int m = 1; m <= nez && ez(m) < e; ++m) {
            const double pm = at1(w.p, m), um = in_plane_weight(m);
            for (const rough_point& r : w.points) {
                const double b = bessel(0.5 * r.l2 * p * pm), g = std::exp(-0.25 * r.l2 * pm * pm);
                const double f = r.weight * um * g * b;
                at1(w.j_r, r.z) += f * gv::greenrt4(r.z, r.z, m, k);
                at1(w.j_l, r.z) += f * gv::greenlt4(r.z, r.z, m, k);
            }
        }
        add_to_band(w, l, k, [&](const rough_point& r) {
            return c_g * std::exp(-0.25 * r.l2 * p * p) / gv::kineticm(1, k);
        });
    };
    // The total energies run on the threads of the run, handed out one at a
    // time, but each whole in ascending order (they share the work arrays),
    // so the self-energies receive their additions as on one thread.
    thread_region::ordered_loop(1, nc::ne, [&](int k) { states_of(w, k, state); });
}

void inter_face_roughness_exp() {
    special_function_tables::read_elliptic();
    roughness_work w;
    obtain(w);
    write_inter_pot(w);
    const int nz = nc::nz, nez = nc::nez;
    const table_lookup elliptic(gv::ellipticm);
    const double c_e = 1.0 / (8.0 * 3.141592653589793 * nc::delta * nc::delta * nc::delta);
    const auto& ez = gv::ez_mappingv;
    each_state(w, [&](int k, int l, double p) {
        const double e = gv::e_mappingv(k);
        for (int iv = 2; iv <= nez && ez(iv) < e; ++iv) {
            const double p1 = at1(w.p, iv - 1), p2 = at1(w.p, iv), h = 0.5 * (ez(iv) - ez(iv - 1));
            // The modulus cannot exceed 1 in exact arithmetic; a larger
            // one would need the imaginary part of the integral.
            for (int z = 1; z <= nz; ++z) {
                const double l2 = gv::correlation_lengthv(z) * gv::correlation_lengthv(z);
                const double s1 = std::sqrt(l2 * (p1 + p) * (p1 + p) + 1.0);
                if (2.0 * std::sqrt(l2 * p1 * p) / s1 > 1.0) {
                    out::print({"attention:"});
                    out::print({"argument of Elliptic function greater than 1"});
                    out::print({"imaginary part of the Elliptic function also required"});
                    stop();
                }
            }
            for (const rough_point& r : w.points) {
                const double s1 = std::sqrt(r.l2 * (p1 + p) * (p1 + p) + 1.0);
                const double s2 = std::sqrt(r.l2 * (p2 + p) * (p2 + p) + 1.0);
                const double k1 = elliptic(2.0 * std::sqrt(r.l2 * p1 * p) / s1);
                const double k2 = elliptic(2.0 * std::sqrt(r.l2 * p2 * p) / s2);
                const double f1 = k1 / s1 / (r.l2 * (p1 - p) * (p1 - p) + 1.0);
                const double f2 = k2 / s2 / (r.l2 * (p2 - p) * (p2 - p) + 1.0);
                const double f = r.weight * h;
                at1(w.j_r, r.z) +=
                    f * (f1 * gv::greenrt4(r.z, r.z, iv - 1, k) + f2 * gv::greenrt4(r.z, r.z, iv, k));
                at1(w.j_l, r.z) +=
                    f * (f1 * gv::greenlt4(r.z, r.z, iv - 1, k) + f2 * gv::greenlt4(r.z, r.z, iv, k));
            }
        }
        add_to_band(w, l, k, [&](const rough_point&) { return c_e / gv::kineticm(1, k); });
    });
}

void tormig_inter_face_roughness() {
    special_function_tables::read_bessel();
    roughness_work w;
    obtain(w);
    write_inter_pot(w);
    const int nez = nc::nez;
    const table_lookup bessel(gv::besselm);
    const auto& ez = gv::ez_mappingv;

    // The mean angular factor over every state pair below each E and every
    // rough point, and the wave number p0 of the last pair it meets (the
    // highest E, and there the highest Ez below it).
    double sum = 0.0, p0 = 0.0;
    long long terms = 0;
    for (int k = 1; k <= nc::ne; ++k) {
        const double e = gv::e_mappingv(k);
        wave_numbers(w, k);
        for (int l = 1; l <= nez && ez(l) < e; ++l) {
            const double p = at1(w.p, l);
            p0 = p;
            for (int iv = 2; iv <= nez && ez(iv) < e; ++iv) {
                const double p1 = at1(w.p, iv - 1);
                for (const rough_point& r : w.points) {
                    sum += std::exp(-0.25 * r.l2 * p1 * p1) * bessel(0.5 * r.l2 * p * p1);
                    ++terms;
                }
            }
        }
    }
    if (terms == 0) return;
    const double c_t = sum / static_cast<double>(terms) / (32.0 * nc::delta * nc::delta * nc::delta);

    // The coupling of two states at one E must be the same both ways, with
    // the in-plane weights that the density and the current give the
    // states, or the scattering does not conserve the current: every state
    // takes the one factor exp(-L^2 p0^2 / 4), and the sum over the states
    // below E weighs each point as the Gaussian form does (the sum over the
    // intervals below E gave the highest point half its weight).
    for (int k = 1; k <= nc::ne; ++k) {
        const double e = gv::e_mappingv(k);
        if (!(ez(1) < e)) continue;
        std::fill(w.j_r.begin(), w.j_r.end(), complex8{});
        std::fill(w.j_l.begin(), w.j_l.end(), complex8{});
        for (int m = 1; m <= nez && ez(m) < e; ++m) {
            const double u = in_plane_weight(m);
            for (const rough_point& r : w.points) {
                at1(w.j_r, r.z) += r.weight * u * gv::greenrt4(r.z, r.z, m, k);
                at1(w.j_l, r.z) += r.weight * u * gv::greenlt4(r.z, r.z, m, k);
            }
        }
        for (int l = 1; l <= nez && ez(l) < e; ++l)
            add_to_band(w, l, k, [&](const rough_point& r) {
                return c_t * std::exp(-0.25 * r.l2 * p0 * p0) / gv::kineticm(1, k);
            });
    }
}

} // namespace sq3::self_energies
