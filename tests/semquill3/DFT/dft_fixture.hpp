// A three-dimensional box set directly on the run-wide grid fields for the
// density-functional code: uniform node spacings, one relative permittivity,
// node coordinates from 0, the physical constants of CODATA 2018 and zero
// polarization charges.
#pragma once

#include "../poisson_block/device23_fixture.hpp"

#include "input_parser/constants_and_scaling.hpp"
#include "store_data/polarizations.hpp"

namespace dft_test {

namespace g = sq3::gitter;
namespace pc = sq3::mod_physical_constants;

constexpr double e_charge = 1.602176634e-19;
constexpr double eps0 = 8.8541878128e-12;
constexpr double bohr = 5.29177210903e-11;
constexpr double hartree = 27.211386245988;
constexpr double four_pi = 12.566370614359172;

class DftBox : public poisson_test::Device23 {
  protected:
    void SetUp() override {
        Device23::SetUp();
        pc::electron_charge = -e_charge;
        pc::bohr_radius = bohr;
        pc::hartree_ev = hartree;
    }

    // n cells of spacing h along each axis, relative permittivity eps.
    void cube(int n, double h, double eps = 1.0) {
        hx = uniform(n, h);
        hy = uniform(n, h);
        hz = uniform(n, h);
        eps_r = [eps](int, int, int, int) { return eps; };
        build(3);
        pc::vacuum_permeability = eps0;
        const auto coords = [](sq3::array1<double>& x, const sq3::array1<double>& hv, int nodes) {
            x.allocate({nodes}, 0.0);
            for (int t = 2; t <= nodes; ++t)
                x(t) = x(t - 1) + hv(t - 1);
        };
        coords(g::xgridv, g::h_1v, g::n_1);
        coords(g::ygridv, g::h_2v, g::n_2);
        coords(g::zgridv, g::h_3v, g::n_3);
        namespace pol = sq3::polarizations;
        pol::background_pyrov.allocate({g::lengvecv}, 0.0);
        pol::background_piezov.allocate({g::lengvecv}, 0.0);
        const int mp = std::max(g::num_mult_points, 1);
        pol::interface_pyrov.allocate({12, mp}, 0.0);
        pol::interface_piezov.allocate({12, mp}, 0.0);
    }

    static sq3::array1<double> grid_vector(double value = 0.0) {
        return sq3::array1<double>({g::lengvecv}, value);
    }
};

} // namespace dft_test
