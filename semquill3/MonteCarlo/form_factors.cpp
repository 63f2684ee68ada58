/*
 * Turns six-component subband envelopes into normalised densities, integrates the product of each
 * pair of densities over the growth axis, and writes densities and overlaps to text files. Two
 * densities are carried side by side: the sum of the squared components, and the squared magnitude
 * of their complex sum. The first gives the form factors returned to the caller; the second goes
 * to the "_old" files alone. Norms are computed before anything is scaled, and the overlaps rely
 * on both densities integrating to one.
 */
#include "MonteCarlo/form_factors.hpp"

#include "MonteCarlo/control_montecarlo.hpp"
#include "common/fortran_format.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "control_routines/flow_control.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "output/field_text.hpp"

#include <string>
#include <vector>

namespace sq3::mod_form_factors {

namespace {

using cplx = std::complex<double>;

// Two blanks and the value in E14.6.
void put_value(field_text::text_file& f, double v) {
    f.put("  ");
    f.put(fortran_format::format_e(v, 14, 6));
}

// One blank and the text right-aligned in width characters.
void put_field(field_text::text_file& f, std::string_view text, int width) {
    f.put(' ');
    const auto w = static_cast<std::size_t>(width);
    // A text longer than the width is written whole, which shifts the columns after it rather than
    // cutting the text.
    if (text.size() < w) f.put(std::string(w - text.size(), ' '));
    f.put(text);
}

// The names of a plain file and of its "_old" companion.
struct file_pair {
    std::string plain, old;
};
file_pair names(std::string_view directory, std::string_view stem) {
    const std::string base = std::string(field_text::trim(directory)) + std::string(stem) +
                             std::string(field_text::trim(dimension::dimensionc)) + "_" +
                             std::string(field_text::trim(control_montecarlo::mcchargec));
    return {base + ".dat", base + "_old.dat"};
}

} // namespace

void form_factors(const array2<cplx>& eigenvectors, std::span<const double> weights, int npoints, int nev,
                  std::span<const double> nodes, std::string_view directory, array2<double>& form_factorm,
                  array2<cplx>& work) {
    constexpr std::string_view routine = "form_factors";
    // The caller allocates every array, and the loops below rely on these sizes. For 100 points
    // and 8 subbands that means 600 by 8 eigenvectors, 101 nodes and 800 by 6 work; larger arrays
    // are accepted and their surplus is left untouched.
    if (eigenvectors.extent(1) < 6 * npoints || eigenvectors.extent(2) < nev ||
        static_cast<int>(weights.size()) < npoints || static_cast<int>(nodes.size()) < npoints + 1 ||
        form_factorm.extent(1) < nev || form_factorm.extent(2) < nev || work.extent(1) < npoints * nev ||
        work.extent(2) < 6) {
        out::print({"Error form_factors: arrays too small for npoints = ", npoints, " and nev = ", nev});
        stop();
    }
    const auto n = static_cast<std::size_t>(npoints);
    // Block j of each vector holds subband j.
    std::vector<double> psi_squaredv(n * static_cast<std::size_t>(nev), 0.0);
    std::vector<cplx> psi_hv(psi_squaredv.size(), 0.0);
    // Maps one-based point and subband to a zero-based offset: with 100 points, point 1 of subband
    // 2 sits at 100.
    const auto at = [n](int i, int j) {
        return static_cast<std::size_t>(j - 1) * n + static_cast<std::size_t>(i - 1);
    };

    for (int j = 1; j <= nev; ++j) {
        double nh = 0.0, np = 0.0;
        for (int i = 1; i <= npoints; ++i) {
            // The phases of the components matter in this sum but not in the squares: components 1
            // and -1 give 0 here and 2 there.
            cplx sum = 0.0;
            double squares = 0.0;
            for (int c = 1; c <= 6; ++c) {
                const cplx psi = eigenvectors(6 * (i - 1) + c, j);
                sum += psi;
                squares += std::norm(psi);
            }
            nh += at1(weights, i) * std::norm(sum);
            np += at1(weights, i) * squares;
        }
        // Written as a negated comparison so that a norm that is not a number stops the run as
        // well. N_h can vanish while N_p is positive, when the components cancel at every point.
        if (!(nh > 0.0) || !(np > 0.0)) {
            out::print({"Error form_factors: subband without norm, subband = ", j});
            out::print({"N_h = ", nh, " N_p = ", np});
            stop();
        }
        const double root_nh = std::sqrt(nh);
        for (int i = 1; i <= npoints; ++i)
            for (int c = 1; c <= 6; ++c) {
                const cplx psi = eigenvectors(6 * (i - 1) + c, j);
                // The six passes over c add up the complex sum, so its squared magnitude may be
                // taken only after this loop. Dividing by the root of N_h makes that square
                // integrate to one.
                psi_hv[at(i, j)] += psi / root_nh;
                psi_squaredv[at(i, j)] += std::norm(psi) / np;
                // The component is stored unscaled, with the points of one subband contiguous
                // within a column.
                work((j - 1) * npoints + i, c) = psi;
            }
    }

    array2<double> form_factor2m({nev, nev});
    // The overlap is symmetric in i and j, so one triangle is computed and mirrored into the
    // other.
    for (int i = 1; i <= nev; ++i)
        for (int j = 1; j <= i; ++j) {
            double incoherent = 0.0, coherent = 0.0;
            for (int z = 1; z <= npoints; ++z) {
                // The result is an inverse length: two uniform densities over the same 10 nm give
                // 10 * 0.1 * 0.1 = 0.1 per nm.
                incoherent += at1(weights, z) * psi_squaredv[at(z, i)] * psi_squaredv[at(z, j)];
                coherent += at1(weights, z) * std::norm(psi_hv[at(z, i)]) * std::norm(psi_hv[at(z, j)]);
            }
            form_factorm(i, j) = form_factorm(j, i) = incoherent;
            form_factor2m(i, j) = form_factor2m(j, i) = coherent;
        }

    const double l0 = mod_input_scaling::l0;
    {
        const file_pair env = names(directory, "envelope_functions");
        field_text::text_file plain(env.plain, routine), old(env.old, routine);
        for (auto* f : {&plain, &old}) {
            put_field(*f, "distance[nm]", 12);
            for (int j = 1; j <= nev; ++j)
                put_field(*f, std::to_string(j), 12);
            f->end_line();
        }
        for (int i = 1; i <= npoints; ++i) {
            // The distance belongs to the middle of the cell between two borders. Nodes count from
            // x_0, which is added before dividing by l0 to get nm.
            const double distance = ((at1(nodes, i) + at1(nodes, i + 1)) / 2.0 + gitter::x_0) / l0;
            put_value(plain, distance);
            put_value(old, distance);
            for (int j = 1; j <= nev; ++j) {
                // Multiplying by l0 turns a density per internal length into one per nm. The plain
                // value is first rounded to single precision, about seven digits, unlike the
                // "_old" one.
                put_value(plain, static_cast<double>(static_cast<float>(psi_squaredv[at(i, j)])) * l0);
                put_value(old, std::norm(psi_hv[at(i, j)]) * l0);
            }
            plain.end_line();
            old.end_line();
        }
        plain.close();
        old.close();
        out::print({"The file " + env.old + " has been written out."});
    }
    {
        const file_pair ff = names(directory, "form_factors");
        field_text::text_file plain(ff.plain, routine), old(ff.old, routine);
        // One blank plus 15 characters matches the 16 columns put_value fills, so headings,
        // indices and values line up.
        for (auto* f : {&plain, &old}) {
            for (std::string_view label : {"i", "j", "formfactor(i,j)"})
                put_field(*f, label, 15);
            f->end_line();
        }
        // The full square is written, nev * nev lines, so each pair of different subbands appears
        // in both orders.
        for (int i = 1; i <= nev; ++i)
            for (int j = 1; j <= nev; ++j) {
                for (auto* f : {&plain, &old}) {
                    put_field(*f, std::to_string(i), 15);
                    put_field(*f, std::to_string(j), 15);
                }
                put_value(plain, form_factorm(i, j) * l0);
                put_value(old, form_factor2m(i, j) * l0);
                plain.end_line();
                old.end_line();
            }
        plain.close();
        old.close();
        out::print({"The file " + ff.old + "       has been written out."});
    }
}

} // namespace sq3::mod_form_factors
