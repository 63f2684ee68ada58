// A semquill run of the quantum benchmarks: the input text is written to a scratch folder and run through the
// simulation object from set-up to the step's output, its log kept apart; the wall time of the run, the
// time of its quantum solutions and the spectrum files it wrote are what the benchmark reads.
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "driver/file_names.hpp"
#include "driver/simulator.hpp"
#include "unique_scratch_dir.hpp"

namespace bench_support {

struct QuantumRun {
    double seconds = 0;        // the whole run
    double quantumSeconds = 0; // its quantum solutions (process clock)
    std::string log;
    std::filesystem::path folder; // the output folder
    bool converged = true;

    // The energies (eV) of a spectrum file, in its order.
    std::vector<double> spectrum(const std::string& solver) const {
        std::ifstream in(folder / ("wf_spectrum_" + solver + ".dat"));
        std::string line;
        std::getline(in, line);
        std::vector<double> energies;
        int n = 0;
        double E = 0;
        while (in >> n >> E) {
            energies.push_back(E);
            std::getline(in, line);
        }
        return energies;
    }
    // The number after the first occurrence of label in the log.
    double logged(const std::string& label) const {
        const auto at = log.find(label);
        return at == std::string::npos ? 0 : std::stod(log.substr(at + label.size()));
    }
};

inline QuantumRun runQuantum(const char* name, const std::string& text) {
    const std::filesystem::path dir = unique_scratch_dir(name);
    std::ofstream(dir / "run.in") << text;
    QuantumRun run;
    std::ostringstream captured;
    std::streambuf* saved = std::cout.rdbuf(captured.rdbuf());
    {
        semquill::Simulator simulator(false, false);
        simulator.load((dir / "run.in").string(), semquill::Path(SEMQUILL_DATA_DIR "/semquill").toString());
        const auto start = std::chrono::steady_clock::now();
        simulator.run(3);
        run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        run.quantumSeconds = simulator.quantum.timer.elapsed();
        run.converged = simulator.unconvergedSteps.empty();
    }
    std::cout.rdbuf(saved);
    run.log = captured.str();
    run.folder = dir / "out";
    return run;
}

} // namespace bench_support
