// What the current-Poisson iteration of a run has spent: the wall time of
// assembling the current matrices (with their contact rows and scaling),
// of the conjugate-gradient current solves and of the Poisson solves of
// the block-iterative loop, the iterations of every current solve, how
// many of them did not converge and how many complete factors of the band
// their preconditioner tried. Nothing is printed; benchmarks read it after a run,
// the current-Poisson iteration after each of its iterations.
#pragma once

#include <chrono>
#include <vector>

namespace sq3::current_work {

struct totals {
    double assembly_seconds = 0.0, cg_seconds = 0.0, poisson_seconds = 0.0;
    std::vector<int> cg_iterations; // one entry per conjugate-gradient solve, in order
    int unconverged_cg_solves = 0;  // of those, the ones that ended above their tolerance
    int band_factors = 0;           // complete factors of the band tried for their preconditioner
};

extern totals spent;

void reset();

// Adds the wall time from its construction to its end to a total.
class timer {
  public:
    explicit timer(double& total) : total_(total), start_(std::chrono::steady_clock::now()) {}
    ~timer() { total_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count(); }
    timer(const timer&) = delete;
    timer& operator=(const timer&) = delete;

  private:
    double& total_;
    std::chrono::steady_clock::time_point start_;
};

} // namespace sq3::current_work
