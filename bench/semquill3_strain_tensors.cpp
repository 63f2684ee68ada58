// The strain accessor on a pseudomorphic In(0.2)Ga(0.8)As point grown on
// GaAs along [111] (10^6 calls by default): times getstraintensor_cxyz with
// the closed form in crystal axes and with the solve in simulation axes
// ("homogeneous-strain-sim-system"), and counts the heap allocations made
// by the calls (operator new is counted in this program).
// Usage: bench_semquill3_strain_tensors [calls]
#include "common/output.hpp"
#include "common/stop.hpp"
#include "control_routines/flow_control.hpp"
#include "input_parser/alloy/alloy_records.hpp"
#include "input_parser/region_cluster/module_type_material_info.hpp"
#include "numerical_library/parallel/mod_parallel.hpp"
#include "strain/strain_tensor_access.hpp"

#include "sq3_one_material.hpp"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <sstream>
#include <time.h>

namespace {
std::atomic<long> allocations{0};
}

void* operator new(std::size_t n) {
    ++allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

// x = [111], y = [1-10], z = [11-2] as rows in crystal coordinates.
sq3::matrix3 orientation_111() {
    const double a = 1 / std::sqrt(3.0), b = 1 / std::sqrt(2.0), c = 1 / std::sqrt(6.0);
    return {{{a, a, a}, {b, -b, 0}, {c, c, -2 * c}}};
}

// CPU time of the calling thread: the calls alone, whatever else runs.
double thread_cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

struct timing {
    double seconds = 0;
    double cpu = 0;
    long allocations = 0;
    double e_xy = 0;
};

timing measure(int n) {
    using clock = std::chrono::steady_clock;
    double sum = 0;
    const long before = allocations.load();
    const auto t0 = clock::now();
    const double c0 = thread_cpu_seconds();
    for (int i = 0; i < n; ++i)
        sum += sq3::getstraintensor_cxyz(1)[0][1];
    const double c1 = thread_cpu_seconds();
    const auto t1 = clock::now();
    return {std::chrono::duration<double>(t1 - t0).count(), c1 - c0, allocations.load() - before, sum / n};
}

} // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 1000000;
    sq3::mod_parallel::use_one_blas_thread(); // as the program runs
    bench_support::enter_scratch_dir("bench_semquill3_strain_tensors", {"db_keys.in", "database.in"});
    std::ostringstream log;
    sq3::out::set_stream(&log);
    try {
        bench_support::install_one_material("In(x)Ga(1-x)As");
        auto& m = sq3::module_type_material_info::material_info[0];
        m.material_model_number = 2;
        sq3::alloc_mat_models();
        bench_support::install_material_line(1);
        sq3::mod_para_constant::para_constant.assign(1, {});
        sq3::mod_para_constant::para_constant[0].xalloy = 0.2;
        m.alloy_function_number = 7; // constant
        m.alloy_function_instance = 1;
        m.transform_cxyz_to_xyz = orientation_111();
        m.interface_vector_in_cxyz = orientation_111()[0];
        m.substrate_lattice_constants = {0.565325, 0.565325, 0.565325};
        sq3::define_geometry::material_gridv = {1};
        sq3::module_common_masks::mask_domain_to_xyz = {1};
        sq3::dimension::dimensionc = "1D";
        sq3::flow_control::homogeneous_strain = true;

        sq3::getstraintensor_cxyz(1); // the first call outside the timing
        const timing crystal = measure(n);
        sq3::control_numeric::homogeneousstrainsimsysteml = true;
        sq3::getstraintensor_cxyz(1);
        const timing simulation = measure(n);
        sq3::out::set_stream(nullptr);
        std::printf("calls                   : %d\n", n);
        const auto report = [n](const char* what, const timing& t) {
            std::printf("%s: %.3f s wall, %.3f s CPU (%.3f us per call), %ld allocations, e_xy %.8f\n", what,
                        t.seconds, t.cpu, 1e6 * t.seconds / n, t.allocations, t.e_xy);
        };
        report("crystal axes           ", crystal);
        report("simulation axes (solve)", simulation);
    } catch (const sq3::stop_exception& s) {
        sq3::out::set_stream(nullptr);
        std::printf("stopped: %s\n%s\n", s.what(), log.str().c_str());
        return 1;
    }
    return 0;
}
