// Clusters of database materials treated with the 8-band model, for the
// tests of the k.p discretizations and the k.p matrix assembly: the device
// (nodes Angstrom apart, every cell in cluster 1 unless given), the controls
// of one assembly, and the assembled matrix as a dense Hermitian matrix with
// its spectrum.
#pragma once

#include "kp_fixture.hpp"

#include "control_routines/getcontrols.hpp"
#include "electronic_structure/kp_bulk.hpp"
#include "electronic_structure/setup_kp_hamiltonian/mod_setup_kp_mat.hpp"
#include "numerical_library/lapack_interface.hpp"
#include "numerical_library/sparse_matrices/linkedlist_matrixelements.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix_rout.hpp"
#include "poisson_block/nonlinear_poisson/pass_over_mod.hpp"

#include <algorithm>
#include <complex>
#include <string>
#include <vector>

class KpMatrix : public KpDevice {
  protected:
    using cplx = std::complex<double>;
    std::vector<double> phi;
    // The band models of the clusters that gaas() builds.
    bands cluster_bands = eight_band();

    // A line (1D), square (2D) or cube (3D) of GaAs nodes (or another
    // material of the database and its model kind), `nodes` per axis spaced
    // by `spacing` Angstrom; the cells in cluster 1 unless `clusters` says
    // otherwise (one entry per cell, x fastest, 0 for none). S is rescaled to 1.
    void gaas(int dim, int nodes, double spacing = 1.0, std::vector<int> clusters = {},
              const std::string& material = "GaAs", int kind = 1) {
        std::vector<std::vector<double>> planes(static_cast<std::size_t>(dim),
                                                grid_test::even_planes(nodes - 1, 0.1 * spacing));
        int cells = 1;
        for (int d = 0; d < dim; ++d)
            cells *= nodes - 1;
        if (clusters.empty()) clusters.assign(static_cast<std::size_t>(cells), 1);
        sq3::control_numeric::kp_8x8_rescale_s_to_one = true;
        device({{kind, material}}, planes, std::vector<int>(static_cast<std::size_t>(cells), 1), clusters);
        for (int q = 1; q <= *std::max_element(clusters.begin(), clusters.end()); ++q)
            models(q, {cluster_bands});
        finish();
    }
    // The store of the k.p sets, a zero potential and the matrix tables of
    // a device whose models are set.
    void finish() {
        build_store();
        phi.assign(static_cast<std::size_t>(sq3::gitter::lengvecv), 0.0);
        sq3::pass_over_mod::phi_kpv = phi;
        namespace ll = sq3::linkedlist_matrixelements;
        if (!ll::linkedlistv.allocated()) ll::allocatelinkedlist(1, 1);
        if (!sq3::sparse_matrix::sparsev.allocated()) sq3::sparse_matrix::allocatesparse(1, 1);
    }
    void TearDown() override {
        sq3::pass_over_mod::phi_kpv = {};
        KpDevice::TearDown();
    }
    // A fresh start inside a test: the state and the working directory anew.
    void fresh() {
        TearDown();
        SetUp();
    }

    // The k.p controls of the simulation dimension.
    static void controls(int dim, const std::string& scheme, const std::string& solver = "lapack") {
        namespace cn = sq3::control_numeric;
        (dim == 1   ? cn::schroedingerkpdiscrc1d
         : dim == 2 ? cn::schroedingerkpdiscrc2d
                    : cn::schroedingerkpdiscrc3d) = scheme;
        (dim == 1   ? cn::schroedingerkpevsolv1d
         : dim == 2 ? cn::schroedingerkpevsolv2d
                    : cn::schroedingerkpevsolv3d) = solver;
    }

    struct assembled {
        int n = 0;
        std::vector<cplx> h;      // the Hermitian matrix, column-major, as stored (unscaled)
        std::vector<double> diag; // row weights
        std::string out;          // what the assembly printed
        std::string message;      // the stop text
        bool stopped = false;
        sq3::farray<cplx, 2> dense; // matrixM as returned
        cplx operator()(int r, int c) const { return h[static_cast<std::size_t>((r - 1) + n * (c - 1))]; }
    };

    // setup_kp_matrix with its output captured; the matrix of any form as a
    // dense Hermitian matrix (the lower triangle from the upper one, except
    // under "lapack" where it is taken as stored when `as_stored`).
    assembled assemble(const std::string& form, const std::vector<std::string>& boundary, double kx = 0,
                       double ky = 0, double kz = 0, const sq3::mod_setup_kp_mat::kp_job& job = {},
                       bool printl = false, bool as_stored = false) {
        assembled a;
        const auto r = test_support::run_captured([&] {
            sq3::mod_setup_kp_mat::setup_kp_matrix(1, 1, kx, ky, kz, boundary, form, printl, a.dense, a.diag,
                                                   job);
        });
        a.out = r.out;
        a.message = r.message;
        a.stopped = r.stopped();
        if (a.stopped) return a;
        a.n = static_cast<int>(a.diag.size());
        a.h.assign(static_cast<std::size_t>(a.n) * static_cast<std::size_t>(a.n), 0.0);
        const auto at = [&](int row, int col) -> cplx& {
            return a.h[static_cast<std::size_t>((row - 1) + a.n * (col - 1))];
        };
        if (form == "iterat") {
            auto& m = sq3::sparse_matrix::sparsev(1);
            for (int row = 1; row <= a.n; ++row) {
                at(row, row) = m.sa[static_cast<std::size_t>(row - 1)];
                for (int p = m.ija[static_cast<std::size_t>(row - 1)];
                     p < m.ija[static_cast<std::size_t>(row)]; ++p)
                    at(row, m.ija[static_cast<std::size_t>(p - 1)]) += m.sa[static_cast<std::size_t>(p - 1)];
            }
            sq3::sparse_matrix_rout::deallocate_sparse_matrix(1);
        } else if (form == "lapack") {
            for (int col = 1; col <= a.n; ++col)
                for (int row = 1; row <= (as_stored ? a.n : col); ++row)
                    at(row, col) = a.dense(row, col);
        } else {
            const int kd = a.dense.extent(1) - 1;
            for (int col = 1; col <= a.n; ++col)
                for (int row = std::max(1, col - kd); row <= col; ++row)
                    at(row, col) = a.dense(kd + 1 + row - col, col);
        }
        if (!as_stored)
            for (int col = 1; col <= a.n; ++col)
                for (int row = col + 1; row <= a.n; ++row)
                    at(row, col) = std::conj(at(col, row));
        return a;
    }

    // Eigenvalues (ascending) of D H D, D the row weights.
    static std::vector<double> spectrum(const assembled& a) {
        std::vector<cplx> m = a.h;
        for (int c = 1; c <= a.n; ++c)
            for (int r = 1; r <= a.n; ++r)
                m[static_cast<std::size_t>((r - 1) + a.n * (c - 1))] *=
                    a.diag[static_cast<std::size_t>(r - 1)] * a.diag[static_cast<std::size_t>(c - 1)];
        std::vector<double> w(static_cast<std::size_t>(a.n));
        const int info = LAPACKE_zheev(LAPACK_COL_MAJOR, 'N', 'U', a.n, m.data(), a.n, w.data());
        EXPECT_EQ(info, 0);
        return w;
    }

    // The bulk 8-band eigenvalues (ascending) of material grid point 1.
    std::vector<double> bulk(double kx, double ky, double kz) const {
        sq3::kp_bulk::hamiltonian8 h;
        const auto r =
            test_support::run_captured([&] { h = sq3::kp_bulk::setup_kpbulk(1, kx, ky, kz, phi); });
        EXPECT_FALSE(r.stopped()) << r.out << r.message;
        std::vector<cplx> block(64);
        sq3::kp_bulk::copy_block(h, 1, 8, block);
        std::vector<double> e(8);
        sq3::kp_bulk::eigenvalues_dim_x_dim(8, block, e);
        std::sort(e.begin(), e.end());
        return e;
    }

    // The Bloch sum of the rows of local point p at the wave vector q
    // (1/Angstrom, simulation axes): the N x N matrix sum over the points p'
    // of w_p H(p, p') w_p' exp(i q . (r_p' - r_p)), and its eigenvalues
    // (ascending). For a point whose stencil lies in a homogeneous region it
    // is the operator's value for the plane wave exp(i q . r).
    std::vector<double> bloch_bands(const assembled& a, int p, const std::array<double, 3>& q) const {
        const int bands = a.n / sq3::gitter::dim_qrv(1);
        const int dim = sq3::module_common_masks::domain_dimension;
        const auto position = [&](int point) {
            std::array<double, 3> x{};
            const sq3::array1<double>* axes[3] = {&sq3::gitter::xgridv_nm, &sq3::gitter::ygridv_nm,
                                                  &sq3::gitter::zgridv_nm};
            for (int d = 1; d <= dim; ++d)
                x[static_cast<std::size_t>(d - 1)] =
                    10 * (*axes[d - 1])(sq3::gitter::inv_quantumreg_numm(1, point, d));
            return x;
        };
        const auto rp = position(p);
        std::vector<cplx> m(static_cast<std::size_t>(bands * bands));
        for (int other = 1; other <= sq3::gitter::dim_qrv(1); ++other) {
            const auto ro = position(other);
            double phase = 0;
            for (std::size_t d = 0; d < 3; ++d)
                phase += q[d] * (ro[d] - rp[d]);
            const cplx f = std::polar(1.0, phase);
            for (int c = 1; c <= bands; ++c)
                for (int r = 1; r <= bands; ++r) {
                    const int row = (p - 1) * bands + r, col = (other - 1) * bands + c;
                    m[static_cast<std::size_t>((r - 1) + bands * (c - 1))] +=
                        f * a(row, col) * a.diag[static_cast<std::size_t>(row - 1)] *
                        a.diag[static_cast<std::size_t>(col - 1)];
                }
        }
        std::vector<double> w(static_cast<std::size_t>(bands));
        const int info = LAPACKE_zheev(LAPACK_COL_MAJOR, 'N', 'U', bands, m.data(), bands, w.data());
        EXPECT_EQ(info, 0);
        return w;
    }

    // The largest distance from each value to the nearest of the spectrum.
    static double worst_distance(const std::vector<double>& values, const std::vector<double>& spectrum) {
        double worst = 0;
        for (double v : values) {
            auto it = std::lower_bound(spectrum.begin(), spectrum.end(), v);
            double d = 1e300;
            if (it != spectrum.end()) d = std::min(d, *it - v);
            if (it != spectrum.begin()) d = std::min(d, v - *(it - 1));
            worst = std::max(worst, d);
        }
        return worst;
    }
};
