/*
 * Samples the carrier ensemble at one field value and turns the samples into one line in each of
 * five result files. The sums live in the caller's averages object: initialize_average clears it,
 * outputmc adds a sample per call, and write_outputmc divides the sums in place. The object must
 * therefore be cleared before the next field value, or finished averages would mix with new sums.
 * The set of opened paths outlives a field value and decides whether a file is started afresh or
 * extended.
 */
#include "MonteCarlo/ensemble_averages.hpp"

#include "MonteCarlo/free_flight.hpp"
#include "common/fortran_format.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/result_stream.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "output/field_text.hpp"

#include <cmath>
#include <fstream>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace sq3::mod_outputmc {

namespace {

namespace pc = mod_physical_constants;

// The result files written so far in this run: later lines append.
std::set<std::string> opened;
// Forgetting the paths makes the next run truncate its files on the first line instead of
// extending earlier results.
void reset() {
    opened.clear();
}
const run_state::registrar registered{reset};

// No separator is put between directory and name, so the directory must already end in one. Values
// beyond the 300th are dropped.
void append_line(std::string_view directory, std::string_view name, const std::vector<double>& values) {
    const std::string path = std::string(field_text::trim(directory)) + std::string(name);
    const bool first = opened.insert(path).second;
    result_stream f(path, first ? std::ios::out | std::ios::trunc : std::ios::out | std::ios::app);
    std::string line;
    for (std::size_t k = 0; k < values.size() && k < 300; ++k)
        line += "  " + fortran_format::format_e(values[k], 14, 6);
    f << line << '\n';
    if (!f) {
        out::print({"Error write_outputmc: cannot write the file ", path});
        stop();
    }
}

} // namespace

void initialize_average(averages& a) {
    a = averages{};
}

void outputmc(const mod_carrier_ensemble::ensemble& s, const mod_carrier_ensemble::band_data& b, averages& a,
              int iter, double timestep, double temperature) {
    ++a.number_of_averages;
    const double l0 = mod_input_scaling::l0;
    double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
    for (int i = 1; i <= s.melectron; ++i) {
        const int v = at1(s.main.valley, i);
        const double w = at1(s.main.weight, i), e = at1(s.main.energy, i);
        const double kx = at1(s.main.kx, i), ky = at1(s.main.ky, i);
        double vx = 0.0, vy = 0.0;
        if (v >= 7 && b.c.ifullband == 1) {
            const auto u = mod_free_flight::band_velocity(b, v, kx, ky, 0.0);
            vx = u[0];
            vy = u[1];
        } else {
            // With E (1 + alpha E) = c k^2, the root sqrt(1 + 4 alpha c k^2) of band_velocity
            // equals 1 + 2 alpha E, so the stored energy spares the root: alpha 0.5 and E 0.1 give
            // 1.1 both ways. The energy must belong to the same wave vector.
            const double d = 1.0 + 2.0 * b.t.alpha(v) * e;
            vx = b.t.momentum_to_velocity(v) * kx / d;
            vy = b.t.momentum_to_velocity(v) * ky / d;
        }
        // Bands 1 to 3 leave here and so enter neither the gas sums nor the position moments.
        if (v <= 3) {
            a.valleys.add(w, e, vx, vy);
            at1(a.band, v).add(w, e, vx, vy);
            continue;
        }
        a.gas.add(w, e, vx, vy);
        if (v <= 6)
            at1(a.band, v).add(w, e, vx, vy);
        else
            at1(a.subband, v - 6).add(w, e, vx, vy);
        const double x = at1(s.main.x, i) * l0, y = at1(s.main.y, i) * l0;
        x1 += w * x;
        y1 += w * y;
        x2 += w * x * x;
        y2 += w * y * y;
    }
    const double n = s.melectron;
    const double var_x = x2 / n - (x1 / n) * (x1 / n), var_y = y2 / n - (y1 / n) * (y1 / n);
    if (iter % 20 == 0) {
        const double e0 = std::abs(pc::electron_charge);
        out::print({"convergence of mobility: timestep-iteration = ", iter});
        out::print({"(iter) * t0 * timestep = ", iter * 1e-15 * timestep});
        out::print({var_x, var_y, e0 * var_x / (pc::boltzmann_constant * temperature) / 1e-15 / iter});
    }
    // D = var / (2 t) with t = iter * timestep, so neither may be zero. A variance of 2e-14 m^2
    // after 1000 steps of 1 fs adds 1e-17 m^2/fs.
    a.diffusion_sum += 0.5 * var_x / iter / timestep;
}

void write_outputmc(averages& a, const std::array<double, 2>& field, double temperature, int nsub,
                    std::string_view directory) {
    const double y =
        a.number_of_averages < 1 ? std::numeric_limits<double>::quiet_NaN() : 1.0 / a.number_of_averages;
    auto& g = a.gas;
    if (g.weight > 0.0) {
        g.energy /= g.weight;
        g.velocity_x /= g.weight;
        g.velocity_y /= g.weight;
    }
    for (auto& sb : a.subband) {
        // Without a sample every density is not a number, also where no
        // carrier came.
        if (sb.weight > 1e-30) {
            // The summed weight is the divisor, so it is rescaled last, to the mean per sample:
            // 300 over 3 samples becomes 100.
            sb.energy /= sb.weight;
            sb.velocity_x /= sb.weight;
            sb.velocity_y /= sb.weight;
            sb.weight *= y;
        } else if (a.number_of_averages < 1) {
            sb.weight = y;
        }
    }
    const double f1 = field[0], fabs = std::hypot(field[0], field[1]);
    const double vabs = std::hypot(g.velocity_x, g.velocity_y);
    // Einstein relation mu = e D / (k T), taken from 1/fs to 1/s and from m^2 to cm^2: a mean D of
    // 1e-17 m^2/fs at 300 K gives about 3870 cm^2/Vs.
    const double diffusion = std::abs(pc::electron_charge) * (y * a.diffusion_sum) /
                             (pc::boltzmann_constant * temperature) / 1e-15 * 10000.0;
    // Written in kV/cm, cm/s and cm^2/Vs: a stored velocity of 2 at 1e5 V/m becomes 1 kV/cm, 2e6
    // cm/s and 2000 cm^2/Vs. This file keeps the signed x components, the next one the magnitudes.
    append_line(directory, "mobility10.dat",
                {f1 * 1e-5, g.velocity_x * 1e6, g.energy, g.velocity_x / f1 * 1e8, diffusion});
    append_line(directory, "mobility11.dat", {fabs * 1e-5, vabs * 1e6, g.energy, vabs / fabs * 1e8});
    std::vector<double> energy{f1 * 1e-5}, velocity{f1 * 1e-5}, density{f1 * 1e-5};
    for (int j = 1; j <= nsub && j <= max_subbands; ++j) {
        energy.push_back(at1(a.subband, j).energy);
        velocity.push_back(at1(a.subband, j).velocity_x * 1e6);
        density.push_back(at1(a.subband, j).weight);
    }
    append_line(directory, "subband_energy.dat", energy);
    append_line(directory, "subband_velocity_x.dat", velocity);
    append_line(directory, "subband_density.dat", density);
}

} // namespace sq3::mod_outputmc
