// Mobility models and recombination over a 1D line of Si material grid
// points (default 10^6), every point in one current cluster of one
// simple-drift model whose parameters are read from the shipped database
// by the current-model reader. Per model family: the time of one
// get_mobility_tensor evaluation (dopings from 1e14 to 1e20 cm^-3, fields
// up to 1e4 V/cm, the 2D inputs where the model reads them); then one
// get_recombination (SRH, Auger and direct on) and one
// get_deriv_recombination per point. Prints ns per evaluation (best of three)
// and a checksum of the results.
// Usage: bench_semquill3_mobility_recombination [points]
#include "common/output.hpp"
#include "common/stop.hpp"
#include "current_block/get_mobility_tensor.hpp"
#include "current_block/recombination_models/recombination.hpp"
#include "input_parser/current_cluster/current_model_tables.hpp"
#include "input_parser/current_cluster/mod_current_cluster_grid_points.hpp"
#include "input_parser/current_cluster/mod_transport_models.hpp"
#include "sq3_one_material.hpp"
#include "store_data/physical_data.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using clock_type = std::chrono::steady_clock;

// Best of three runs of `body`, in ns per point.
template <class Body> double best_ns(int n, Body&& body) {
    double best = 1e300;
    for (int rep = 0; rep < 3; ++rep) {
        const auto t0 = clock_type::now();
        body();
        best = std::min(best, std::chrono::duration<double>(clock_type::now() - t0).count());
    }
    return 1e9 * best / n;
}

// The simple-drift record of Si with `mobility_model`, its parameters read
// from the database; all three recombination kinds on.
void install_model(const std::string& mobility_model) {
    sq3::simple_drift_type r;
    r.num_materials = 1;
    r.material_namesv = {"Si"};
    r.is_alloyv = {false};
    r.end_binariesv = {{0, 0}};
    r.mobility_modelc = mobility_model;
    r.srh_recombinationl = r.auger_recombinationl = r.direct_recombinationl = true;
    sq3::mod_get_current_models::read_mobility_parameters(r);
    sq3::mod_get_current_models::read_recombination_parameters(r);
    sq3::mod_transport_models::simple_drift = {r};
}

} // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const auto dir = bench_support::enter_scratch_dir("bench_semquill3_mobility_recombination",
                                                      {"keywords.in", "db_keys.in", "database.in"});
    std::vector<double> doping(static_cast<std::size_t>(n)), field(doping.size());
    for (std::size_t i = 0; i < doping.size(); ++i) {
        doping[i] = std::pow(10.0, 14.0 + 6.0 * static_cast<double>(i % 1000) / 999.0);
        field[i] = 1e4 * static_cast<double>(i % 317) / 316.0;
    }
    const auto figure = [](const char* what, double ns, double sum) {
        sq3::out::write("(1x,A25,F10.1,A,ES16.8)", {what, ns, " ns/point  checksum", sum});
    };
    std::string log;
    try {
        {
            sq3::out::capture quiet; // the reading of the database
            bench_support::install_one_material("Si");
            bench_support::install_material_line(n);
            sq3::physical_data::temperaturev = 350.0;
            sq3::mod_belongs_to_current_cluster::belongs_to_current_cluster.assign(
                static_cast<std::size_t>(n), 1);
            sq3::mod_current_model::current_model = {{"simple-drift-model", 1}};
            log = quiet.str();
        }
        sq3::out::print({"Si material grid points:", n, " T = 350 K"});
        struct family {
            const char* model;
            bool inputs_2d;
        };
        const family families[] = {
            {"mobility-model-constant", false}, {"mobility-model-arora", false},
            {"mobility-model-masetti", false},  {"mobility-model-minimos", false},
            {"mobility-model-simba-2", false},  {"mobility-model-simba-4e", true},
            {"mobility-model-lom", true},       {"mobility-model-dar", true},
        };
        for (const family& f : families) {
            install_model(f.model);
            double sum = 0;
            const double ns = best_ns(n, [&] {
                sum = 0;
                sq3::matrix3 t{};
                for (int c = 1; c <= n; ++c) {
                    const auto u = static_cast<std::size_t>(c - 1);
                    sq3::get_mobility::mobility_inputs in;
                    if (f.inputs_2d) in = {1e5, doping[u], 1.5 * doping[u], 0.5 * doping[u], 0.5 * doping[u]};
                    sq3::get_mobility::get_mobility_tensor(c, "el", field[u], doping[u], t, in);
                    sum += t[0][0];
                }
            });
            figure(f.model, ns, sum);
        }
        // Recombination of a forward-biased junction: p = 1e20 m^-3, n the doping.
        install_model("mobility-model-constant");
        const double ni = 1e16;
        double sum = 0;
        const double ns_rate = best_ns(n, [&] {
            sum = 0;
            for (int c = 1; c <= n; ++c) {
                const double nd = 1e6 * doping[static_cast<std::size_t>(c - 1)];
                sum += sq3::mod_recombination::get_recombination(c, nd, nd, 1e20, ni);
            }
        });
        figure("get_recombination", ns_rate, sum);
        const double ns_deriv = best_ns(n, [&] {
            sum = 0;
            for (int c = 1; c <= n; ++c) {
                const double nd = 1e6 * doping[static_cast<std::size_t>(c - 1)];
                sum += sq3::mod_recombination::get_deriv_recombination(c, nd, nd, 1e20, 1e17, -1e15, ni);
            }
        });
        figure("get_deriv_recombination", ns_deriv, sum);
    } catch (const sq3::stop_exception& e) {
        sq3::out::line(log);
        sq3::out::print({"stopped:", e.message()});
        return 1;
    }
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(dir);
    return 0;
}
