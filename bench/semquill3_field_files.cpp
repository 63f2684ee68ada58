// Writing a three-dimensional double field of n^3 points (default n = 100,
// 10^6 points) as a field file, in text and in binary double precision: the
// header, the coordinate file and the data file, each written once.
// Usage: bench_semquill3_field_files [n] [directory]
#include "common/output.hpp"
#include "output/control_output.hpp"
#include "output/out_avs.hpp"
#include "unique_scratch_dir.hpp"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    using clock = std::chrono::steady_clock;
    const int n = argc > 1 ? std::atoi(argv[1]) : 100;
    const std::filesystem::path dir =
        argc > 2 ? std::filesystem::path(argv[2]) : bench_support::unique_scratch_dir("bench_field_files");
    std::filesystem::create_directories(dir);

    std::vector<double> x(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        x[static_cast<std::size_t>(i)] = 0.5 * (i + 1);
    sq3::array3<double> field({n, n, n});
    std::size_t p = 0;
    for (double& v : field)
        v = std::sin(0.001 * static_cast<double>(p++)) * 1.0e3;

    const auto write = [&](const std::string& format, const std::string& name) {
        sq3::control_output::output_format3d_c = format;
        const auto t0 = clock::now();
        sq3::out_avs::writematrixavs_r(x, x, x, field, "f", name, dir.string());
        const double s = std::chrono::duration<double>(clock::now() - t0).count();
        const auto bytes = std::filesystem::file_size(dir / (name + ".dat"));
        sq3::out::write("(1x,A,A,F9.4,A,I12,A)",
                        {format, ": ", s, " s, data file ", static_cast<long long>(bytes), " bytes"});
        return s;
    };
    sq3::out::print({"field of", n * n * n, "points in ", dir.string()});
    write("AVS_ASCII", "field_text");
    write("AVS_binary_double", "field_binary");
    write("AVS_binary_single", "field_single");
    std::filesystem::remove_all(dir);
    return 0;
}
