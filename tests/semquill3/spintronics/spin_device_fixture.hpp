// A rectangular spin NEGF device set up in the mode's state directly, as the
// mode's driver leaves it before its energy loop, and the steps of one
// energy of that loop. Every test runs in a fresh working directory that
// holds the mode's output tree below "NEGF_spin/".
#pragma once

#include "control_routines/control_numeric.hpp"
#include "spintronics/common_spin.hpp"
#include "spintronics/contacts_spin.hpp"
#include "spintronics/subroutines_spin.hpp"

#include "sq3_reader_fixture.hpp"

#include <complex>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace spin_test {

namespace gv = sq3::global_variables_spin;
namespace nc = sq3::numerical_constants_spin;
namespace pc = sq3::physical_constants_spin;
using complex8 = std::complex<double>;
using sq3::contacts::iterative_contact;
using namespace sq3::subroutines_spin;

// hbar^2/(2 m0) in eV Angstrom^2.
constexpr double hbar2_2m0 = 3.809954063;

// A device of nx x ny points on square cells of `cell` Angstrom with one
// effective mass, a uniform potential and the given couplings (eV Angstrom).
struct device {
    int nx = 10, ny = 8;
    double cell = 10.0;
    double mass = 0.067;
    double potential = 0.622482;
    double rashba = 0.0, bia = 0.0;
    double bx = 0.0, by = 0.0, bz = 0.0;
    bool spin = true;
    double hopping() const { return hbar2_2m0 / (cell * cell * mass); }
};

// A spin device of nx x ny points with every term of the Hamiltonian on:
// distinct x and y couplings, fields and an uneven potential.
inline void every_term(int nx, int ny) {
    gv::include_spinl = true;
    gv::reorderedl = false;
    gv::scatteringl = false;
    nc::nx = nx;
    nc::ny = ny;
    nc::delta_x = 2.0;
    nc::delta_y = 3.0;
    nc::ne = 2;
    pc::kinetic_x = 0.5;
    pc::kinetic_y = 0.25;
    pc::rashba_x = 0.4;
    pc::rashba_y = 0.7;
    pc::bia_x = 0.6;
    pc::bia_y = -0.3;
    pc::bx_field = 0.2;
    pc::by_field = 0.3;
    pc::bz_field = 0.1;
    gv::potentialm.deallocate();
    gv::potentialm.allocate({nx, ny});
    for (int j = 1; j <= ny; ++j)
        for (int i = 1; i <= nx; ++i)
            gv::potentialm(i, j) = 0.01 * i + 0.003 * j * j;
}

// Which leads the loop computes.
struct leads {
    bool left = true, right = true, up = false, down = false;
};

class spin_device_test : public sq3_reader_fixture {
  protected:
    // Puts the device into the mode's state and allocates what the driver
    // allocates (lead matrices, Green's function, pivots); makes the tree.
    void set_device(const device& d) {
        gv::include_spinl = d.spin;
        gv::reorderedl = false;
        gv::scatteringl = false;
        nc::nx = d.nx;
        nc::ny = d.ny;
        nc::delta_x = nc::delta_y = d.cell;
        nc::ne = 1;
        pc::mass = d.mass;
        pc::kinetic_x = pc::kinetic_y = d.hopping();
        pc::rashba_x = pc::rashba_y = d.rashba;
        pc::bia_x = pc::bia_y = d.bia;
        pc::bx_field = d.bx;
        pc::by_field = d.by;
        pc::bz_field = d.bz;
        const int s = d.spin ? 2 : 1;
        gv::potentialm.deallocate();
        gv::potentialm.allocate({d.nx, d.ny});
        gv::potentialm.fill(d.potential);
        sq3::spin_arrays::ensure(gv::left_contact_selfm, {s * d.ny, s * d.ny}, "test");
        sq3::spin_arrays::ensure(gv::right_contact_selfm, {s * d.ny, s * d.ny}, "test");
        sq3::spin_arrays::ensure(gv::up_contact_selfm, {s * d.nx, s * d.nx}, "test");
        sq3::spin_arrays::ensure(gv::down_contact_selfm, {s * d.nx, s * d.nx}, "test");
        make_tree();
    }

    static void make_tree() {
        gv::negfspindirectoryc = "NEGF_spin/";
        for (const char* sub :
             {"transmissions", "contact/left", "contact/right", "contact/up", "contact/down"})
            std::filesystem::create_directories(std::filesystem::path("NEGF_spin") / sub);
    }

    // The steps of one energy up to the Green's function: the matrix without
    // leads, the leads that are on, the matrix with them, the solve.
    static void solve_energy(double energy, const leads& on = {}) {
        for (auto* self : {&gv::left_contact_selfm, &gv::right_contact_selfm, &gv::up_contact_selfm,
                           &gv::down_contact_selfm})
            self->fill(complex8(0.0));
        get_inverse_green(energy, 1, false);
        if (on.left) iterative_contact(1);
        if (on.right) iterative_contact(3);
        if (on.up) iterative_contact(2);
        if (on.down) iterative_contact(4);
        get_inverse_green(energy, 1, false);
        get_inverse_green(energy, 1, true);
        solve_green(1);
    }

    // The same with the transmissions of the energy appended to their files.
    static void transmit(double energy, const leads& on = {}) {
        solve_energy(energy, on);
        get_transmission2(energy);
    }

    // The numbers of every line of a transmission file: energy, value.
    static std::vector<std::vector<double>> table(const std::string& name) {
        std::ifstream f("NEGF_spin/transmissions/" + name);
        std::vector<std::vector<double>> rows;
        for (std::string line; std::getline(f, line);)
            rows.push_back(test_support::numbers_of(line));
        return rows;
    }
};

// Tr(Gamma_1 G Gamma_2 G^dagger) over the sites of two leads of a spinless
// device, from greenrm and the lead self-energies; sites give the greenrm
// index of each lead site.
inline double spinless_trace(const sq3::negf_array<complex8, 2>& s1, const std::vector<int>& sites1,
                             const sq3::negf_array<complex8, 2>& s2, const std::vector<int>& sites2) {
    const int n1 = static_cast<int>(sites1.size()), n2 = static_cast<int>(sites2.size());
    auto gamma = [](const sq3::negf_array<complex8, 2>& s, int r, int c) {
        return complex8(0.0, 1.0) * (s(r, c) - std::conj(s(c, r)));
    };
    const double area = nc::delta_x * nc::delta_y;
    complex8 t(0.0);
    for (int a = 1; a <= n1; ++a)
        for (int i = 1; i <= n1; ++i)
            for (int j = 1; j <= n2; ++j)
                for (int k = 1; k <= n2; ++k)
                    t += gamma(s1, a, i) * gv::greenrm(sites1[i - 1], sites2[j - 1]) * gamma(s2, j, k) *
                         std::conj(gv::greenrm(sites1[a - 1], sites2[k - 1]));
    return (t * area * area * area * area).real();
}

} // namespace spin_test
