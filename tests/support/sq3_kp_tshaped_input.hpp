// Inputs for the built-in T-shaped devices of the four-band k.p CBR mode
// (flow-schemes 92 and 93). The mode builds its own device, potential and
// leads; the input gives the number of leads, the closed-device states used,
// the energy grid and the density switch. The quantum regions only have to
// satisfy the "$CBR-current" reader: the device region holds at least as
// many nodes as states are asked (the reader caps the count there), and each
// lead region is two nodes deep, adjacent to the device and within its cross
// section, with Neumann conditions along its propagation direction.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace sq3_kp_tshaped {

struct run_setup {
    int flow_scheme = 92; // 92: "Tshaped21", 93: "Tshaped41"
    int leads = 2;        // lead regions written: left, right and (3) top
    int states = 1764;    // "num-eigenvectors-used"
    double e_min = 0.0025, e_max = 0.1005;
    int steps = 49; // "num-energy-steps": steps + 1 energies
    bool density = true;
};

// The input text of the run `s` (0.5 nm cells, zero potential outside the
// mode, GaAs, one thread).
inline std::string input(const run_setup& s) {
    // The device region: nd x nd nodes from x = 1 nm and y = 0.
    const int nd = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(s.states))));
    const double dx = 0.5, x_hi = 1.0 + dx * (nd - 1), y_hi = dx * (nd - 1);
    const double domain_x = x_hi + 1.5, domain_y = y_hi + 1.5;
    auto num = [](double v) {
        char b[32];
        std::snprintf(b, sizeof b, "%.2fd0", v);
        return std::string(b);
    };
    auto rect = [&](int n, double x0, double x1, double y0, double y1) {
        return std::string(" region-number = ") + std::to_string(n) +
               "  region-priority = 1  base-geometry = rectangle  x-coordinates = " + num(x0) + " " +
               num(x1) + "  y-coordinates = " + num(y0) + " " + num(y1) + "\n";
    };
    const int inner_x = static_cast<int>(std::lround((domain_x + 0.5) / dx)) - 1;
    const int inner_y = static_cast<int>(std::lround((domain_y + 0.5) / dx)) - 1;
    std::string in;
    in += "$global-settings\n output-directory = output/\n debug-level = 0\n number-of-parallel-threads = 1\n"
          "$end_global-settings\n"
          "$simulation-dimension\n dimension = 2\n orientation = 1 1 0\n$end_simulation-dimension\n";
    in += "$domain-coordinates\n x-coordinates = -0.50d0 " + num(domain_x) + "\n y-coordinates = -0.50d0 " +
          num(domain_y) + "\n pseudomorphic-on = GaAs\n$end_domain-coordinates\n";
    in += "$regions\n" + rect(1, -0.5, domain_x, -0.5, domain_y) + "$end_regions\n";
    in += "$grid-specification\n x-grid-lines = -0.50d0 " + num(domain_x) +
          "\n x-nodes = " + std::to_string(inner_x) + "\n x-grid-factors = 1d0\n y-grid-lines = -0.50d0 " +
          num(domain_y) + "\n y-nodes = " + std::to_string(inner_y) +
          "\n y-grid-factors = 1d0\n$end_grid-specification\n";
    in += "$region-cluster\n cluster-number = 1  region-numbers = 1 2\n$end_region-cluster\n"
          "$material\n material-number = 1  material-name = GaAs  cluster-numbers = 1\n$end_material\n"
          "$global-parameters\n lattice-temperature = 300.0d0\n$end_global-parameters\n";
    in += "$simulation-flow-control\n flow-scheme = " + std::to_string(s.flow_scheme) +
          "\n strain-calculation = zero-strain-amorphous\n$end_simulation-flow-control\n";
    in += "$numeric-control\n simulation-dimension = 2\n zero-potential = yes\n"
          " schroedinger-masses-anisotropic = box\n schroedinger-1band-ev-solv = laband\n"
          " schroedinger-kp-ev-solv = lapack\n$end_numeric-control\n";
    in += "$quantum-regions\n" + rect(1, 1.0, x_hi, 0.0, y_hi) + rect(2, 0.0, 0.5, 0.0, y_hi) +
          rect(3, x_hi + 0.5, x_hi + 1.0, 0.0, y_hi);
    if (s.leads >= 3) in += rect(4, 1.0, x_hi, y_hi + 0.5, y_hi + 1.0);
    in += "$end_quantum-regions\n$quantum-cluster\n";
    for (int c = 1; c <= 1 + std::max(2, std::min(s.leads, 3)); ++c)
        in += " cluster-number = " + std::to_string(c) + "  region-numbers = " + std::to_string(c) + "\n";
    in += "$end_quantum-cluster\n";
    auto model = [&](int n, const std::string& clusters, int ev, const char* bc100, const char* bc010) {
        return std::string(" model-number = ") + std::to_string(n) + "  cluster-numbers = " + clusters +
               "  model-name = effective-mass\n conduction-band-numbers = 1\n"
               " number-of-eigenvalues-per-band = " +
               std::to_string(ev) + "\n separation-model = eigenvalue\n boundary-condition-100 = " + bc100 +
               "\n boundary-condition-010 = " + bc010 + "\n";
    };
    in += "$quantum-model-electrons\n" + model(1, "1", s.states, "Dirichlet", "Dirichlet") +
          model(2, "2 3", 41, "Neumann", "Dirichlet");
    if (s.leads >= 3) in += model(3, "4", 41, "Dirichlet", "Neumann");
    in += "$end_quantum-model-electrons\n";
    std::string qr = " lead-qr-numbers = 2 3", dir = " propagation-direction = 1 1",
                modes = " num-modes-per-lead = 41 41";
    if (s.leads == 1)
        qr = " lead-qr-numbers = 2", dir = " propagation-direction = 1", modes = " num-modes-per-lead = 41";
    if (s.leads >= 3) qr += " 4", dir += " 2", modes += " 41";
    in +=
        "$CBR-current\n destination-directory = CBR/\n calculate-CBR = yes\n main-qr-num = 1\n num-leads = " +
        std::to_string(s.leads) + "\n" + qr + "\n" + dir + "\n" + modes +
        "\n num-eigenvectors-used = " + std::to_string(s.states) + "\n E-min = " + std::to_string(s.e_min) +
        "d0\n E-max = " + std::to_string(s.e_max) + "d0\n num-energy-steps = " + std::to_string(s.steps) +
        "\n calculate-CBR-DOS = " + (s.density ? "yes" : "no") + "\n$end_CBR-current\n";
    return in;
}

} // namespace sq3_kp_tshaped
