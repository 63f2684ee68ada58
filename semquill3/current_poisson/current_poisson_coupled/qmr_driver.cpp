#include "current_poisson/current_poisson_coupled/qmr_driver.hpp"

#include "common/directoryfileexist.hpp"
#include "common/output.hpp"
#include "common/result_stream.hpp"
#include "common/stop.hpp"
#include "current_poisson/current_poisson_coupled/setup/functionals_coupled.hpp"
#include "numerical_library/matrix_view.hpp"
#include "numerical_library/templates/qmr_ducpl.hpp"

#include <algorithm>
#include <fstream>
#include <new>
#include <string>

namespace sq3::mod_qmr_driver {

namespace {

constexpr double fixed_tolerance = 1e-4;
constexpr int block_limit = 10;
constexpr int slot_count = 22;
constexpr int vector_slots = 20;

// The solver's work array of rows x cols values; a failed allocation names
// the array and stops the run.
template <class T> matrix<T> work_array(const char* name, int rows, int cols) {
    try {
        return matrix<T>(rows, cols, T{});
    } catch (const std::bad_alloc&) {
        out::print({std::string("Error qmr_driver: Allocation of ") + name + " failed."});
        stop();
    }
}

// A file of the working directory for writing; one that cannot be opened
// stops the run with its name.
result_stream output_file(const std::string& name) {
    directoryfileexist::fileexistwrite(name);
    result_stream f(directoryfileexist::native_path(name));
    if (!f) {
        out::print({"Error qmr_driver: Unable to open file " + name});
        stop();
    }
    return f;
}

// The words of each result code of the solver.
struct result_words {
    int code;
    const char* words;
};
constexpr result_words results[] = {
    {0, "The residual norm has converged."},
    {1, "Invalid reverse communication call."},
    {2, "Invalid inputs encountered."},
    {4, "The algorithm did not converge."},
    {8, "The last block could not be closed."},
    {16, "An A-invariant subspace has been found."},
    {32, "An A^T-invariant subspace has been found."},
    {48, "Both invariant subspaces have been found."},
    {64, "Insufficient memory allocated."},
    {128, "Cannot convert regular to inner."},
};

void print_result(int code) {
    for (const result_words& r : results)
        if (r.code == code) {
            out::print({r.words});
            return;
        }
    out::print({code < 0 ? "Error encountered in the DSVDC routine: " : "Unknown INFO code: ", code});
}

} // namespace

void qmr_driver(int n, std::span<double> x, int& iterations, double& tolerance, std::array<int, 4>& info,
                std::span<const double> rhs, std::string_view preconditioner) {
    const product jacobian = [](bool transposed, std::span<const double> v, std::span<double> y) {
        if (transposed)
            functionals_coupled::tmatvec_df(1.0, v, 0.0, y);
        else
            functionals_coupled::matvec_df(1.0, v, 0.0, y);
    };
    qmr_driver(jacobian, n, x, iterations, tolerance, info, rhs, preconditioner);
}

void qmr_driver(const product& a, int n, std::span<double> x, int& iterations, double& tolerance,
                std::array<int, 4>& info, std::span<const double> rhs, std::string_view preconditioner) {
    if (preconditioner != "none") {
        out::print({"Error qmr_driver: The specified preconditioner is not valid for QMRducpl: " +
                    std::string(preconditioner)});
        stop();
    }
    matrix<double> dwk = work_array<double>("DWK", slot_count, 8 * slot_count + 18);
    // A step limit or a system size below 1 is the solver's to refuse (code 2);
    // the arrays keep a size of at least one step and one row for the call.
    matrix<int> idx = work_array<int>("IDX", 6, std::max(iterations, 0) + 2);
    matrix<int> iwk = work_array<int>("IWK", slot_count, 13);
    matrix<double> vecs = work_array<double>("VECS", std::max(n, 1), 5 * vector_slots + 3);
    tolerance = fixed_tolerance;
    std::array<double, 2> norm_est{1.0, 1.0};
    int pq_limit = block_limit, vw_limit = block_limit;
    info[1] = 0;
    const auto column = [&](int c) {
        return std::span<double>(&vecs(1, c), static_cast<std::size_t>(std::max(n, 0)));
    };
    std::copy(rhs.begin(), rhs.begin() + std::max(n, 0), column(2).begin());

    {
        result_stream history = output_file("qmr_res.txt");
        result_stream trace = output_file("qmr_messages.txt");
        // The solver's channels name the two files until the solve is left,
        // however it is left (a stop included), before the files close.
        struct channels_attached {
            channels_attached(std::ostream& h, std::ostream& t) {
                qmr_ducpl::open_channel(11, h);
                qmr_ducpl::open_channel(12, t);
            }
            ~channels_attached() {
                qmr_ducpl::close_channel(11);
                qmr_ducpl::close_channel(12);
            }
        } attached(history, trace);
        for (;;) {
            qmr_ducpl::ducpl(n, n, iterations, pq_limit, vw_limit, slot_count, vector_slots, norm_est,
                             dwk.view(), idx.view(), iwk.view(), vecs.view(), tolerance, info);
            if (info[1] != 1 && info[1] != 2) break;
            a(info[1] == 2, column(info[2]), column(info[3]));
        }
    }
    print_result(info[0]);
    std::copy(column(1).begin(), column(1).end(), x.begin());
    result_stream solution = output_file("qmr_x.dat");
    for (int i = 0; i < n; ++i)
        solution << out::sformat("(E25.17)", {x[static_cast<std::size_t>(i)]}) << '\n';
    solution.close();
    if (!solution) {
        out::print({"Error qmr_driver: Unable to write file qmr_x.dat"});
        stop();
    }
}

} // namespace sq3::mod_qmr_driver
