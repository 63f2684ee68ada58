// The quantum-wire exciton minimisation on the cross-section grid of the
// wire example (33 x 33 nodes, 0.5 nm) and on a grid twice as fine (65 x 65,
// 0.25 nm): an 8 x 8 nm box with two electron states (the lowest and the
// first x-odd state of a square well) and one hole state, GaAs values (eps
// 12.9, 1/m_e 1/0.067, 1/m_h 1/0.45). Prints per grid the time of the
// simplex minimisation and its evaluations, and the time of the Coulomb pair
// sums of 20 nodes grouped by grid offset and point by point.
// Usage: bench_semquill3_wire_exciton
#include "common/output.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "optics/exciton2d.hpp"

#include <chrono>
#include <cmath>
#include <iostream>
#include <sstream>
#include <vector>

namespace {

namespace x2 = sq3::exciton2d;
using cplx = std::complex<double>;

double seconds_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void set_up(int n) {
    const double bohr_nm = 0.0529177210903, width = 16.0 / bohr_nm, well = 8.0 / bohr_nm;
    x2::data = x2::module_data{};
    x2::data.xv.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        x2::data.xv[static_cast<std::size_t>(i)] = -width / 2 + width * i / (n - 1);
    x2::data.yv = x2::data.xv;
    x2::data.epsilon = 12.9;
    x2::data.num_el_states = 2;
    x2::data.num_hl_states = 1;
    const double pi = 3.141592653589793;
    const auto inside = [&](double v) { return std::abs(v) < well / 2; };
    const auto even = [&](double v) { return inside(v) ? std::cos(pi * v / well) : 0.0; };
    const auto odd = [&](double v) { return inside(v) ? std::sin(2 * pi * v / well) : 0.0; };
    x2::data.vec_el_sbm.allocate({n, n, 2});
    x2::data.vec_hl_sbm.allocate({n, n, 1});
    sq3::array2<cplx> s({n, n});
    const auto store = [&](sq3::array3<cplx>& a, int k, auto fx) {
        for (int j = 1; j <= n; ++j)
            for (int i = 1; i <= n; ++i)
                s(i, j) = fx(x2::data.xv[static_cast<std::size_t>(i - 1)]) *
                          even(x2::data.yv[static_cast<std::size_t>(j - 1)]);
        x2::normalize1(s);
        for (int j = 1; j <= n; ++j)
            for (int i = 1; i <= n; ++i)
                a(i, j, k) = s(i, j);
    };
    store(x2::data.vec_el_sbm, 1, even);
    store(x2::data.vec_el_sbm, 2, odd);
    store(x2::data.vec_hl_sbm, 1, even);
    x2::data.vec_elm.allocate({n, n});
    x2::data.vec_hlm.allocate({n, n});
    x2::data.el_env = {0.0, 0.05 / 27.211386245988};
    x2::data.hole_env = {0.0};
    x2::data.im_el_zz_simm.allocate({n, n}, 1 / 0.067);
    x2::data.im_hl_zz_simm.allocate({n, n}, 1 / 0.45);
}

} // namespace

int main() {
    namespace pc = sq3::mod_physical_constants;
    pc::bohr_radius = 5.29177210903e-11;
    pc::hartree_ev = 27.211386245988;
    std::ostringstream sink;
    for (int n : {33, 65}) {
        set_up(n);
        sq3::out::set_stream(&sink);
        std::vector<double> p{300, 0, 0}, step{30, 0.05, 0.05};
        double f_min = 0;
        auto t0 = std::chrono::steady_clock::now();
        x2::tminim(p, step, 3, f_min);
        const double t_min = seconds_since(t0);
        const std::string log = sink.str();
        int evaluations = 0;
        for (auto at = log.find("objfun: function value"); at != std::string::npos;
             at = log.find("objfun: function value", at + 1))
            ++evaluations;
        sink.str("");

        std::vector<double> z(20), f(20);
        for (int k = 0; k < 20; ++k)
            z[static_cast<std::size_t>(k)] = 5.0 * (k + 1);
        t0 = std::chrono::steady_clock::now();
        x2::coulomb_pair_sums(z, f, true);
        const double t_offset = seconds_since(t0);
        t0 = std::chrono::steady_clock::now();
        x2::coulomb_pair_sums(z, f, false);
        const double t_points = seconds_since(t0);
        sq3::out::set_stream(nullptr);
        std::cout << "grid " << n << " x " << n << ": minimisation " << t_min << " s, " << evaluations
                  << " evaluations, E = " << f_min << " meV at a = " << p[0] * 0.0529177210903 << " nm\n"
                  << "  Coulomb pair sums of 20 nodes: by offset " << t_offset << " s, point by point "
                  << t_points << " s\n";
    }
}
