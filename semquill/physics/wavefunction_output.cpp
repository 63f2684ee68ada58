// The result files of a quantum solver: the energy spectrum with occupations, the dispersion and the
// k-resolved density of the k grid, the band curves of "calculate_dispersion", the exchange-correlation
// potential, wave functions as probability densities or amplitudes, and the decomposition of the states into
// conduction-band, heavy-hole, light-hole and split-off components with spin along a quantization axis.
//
// Column files go into the current step's folder; one that cannot be created is named in a warning and left
// out. Energies are written in eV, wave vectors in 1/Angstrom, occupations per cm^(d-3) (d the simulation's
// dimension), k densities per 1e12 cm^-2.
#include <algorithm>
#include <cmath>
#include <complex>
#include <fstream>
#include <iomanip>
#include <string>
#include <vector>

#include "driver/fatal.hpp"
#include "driver/file_names.hpp"
#include "driver/output.hpp"
#include "numerics/boundary_layers_and_formats.hpp"
#include "numerics/units.hpp"
#include "output/field_output.hpp"
#include "physics/global.hpp"
#include "physics/grid_neighbors.hpp"
#include "physics/quantum_solver.hpp"

namespace semquill {

namespace {

// A column file of the step's folder, replacing an older one; a file that cannot be created is named in a
// warning and its stream stays closed. The name holds the solver's name, a label of the input: no
// separator in it leads out of the folder.
class ColumnFile {
  public:
    ColumnFile(Global& global, const std::string& fileName) {
        name_ = QualifiedName(global.output.createPath(), labelInFileName(fileName)).str();
        if (!namesNothingHere(name_)) stream.open(nativeFileName(name_), std::ios::out | std::ios::trunc);
        if (!stream.is_open()) {
            out::line("WARNING: Could not open file '" + name_ + "'!");
            out::unwrittenFile(name_);
        }
    }
    ~ColumnFile() {
        if (!stream.is_open()) return;
        stream.close();
        if (!stream.fail()) return;
        out::line("WARNING: Could not write file '" + name_ + "'!");
        out::unwrittenFile(name_);
    }
    bool good() const { return stream.is_open(); }
    // Ends the line and flushes it.
    void end() { stream << '\n' << std::flush; }

    std::ofstream stream;

  private:
    std::string name_;
};

// General notation with 14 significant digits.
void general(std::ostream& os) {
    os.unsetf(std::ios::floatfield);
    os << std::setprecision(14);
}

// The AVS UCD text mesh of a plane of k points: a header (node count, cell count, node and cell components,
// no model data), the W x H nodes k = (first1 + c) b1 + (first2 + r) b2 in 1/Angstrom (rows r outer, columns
// c inner, numbered from 0), the quadrilateral cells between them, then the component count of the data with
// one value each and a label line per component.
void ucdMesh(ColumnFile& file, int W, int H, int first1, int first2, const KVector& b1, const KVector& b2,
             int nodeComponents, int cellComponents, const std::string& label, const std::string& unit) {
    std::ostream& os = file.stream;
    const double A = Units::Angstrom;
    os << W * H << ' ' << (W - 1) * (H - 1) << ' ' << nodeComponents << ' ' << cellComponents << " 0";
    file.end();
    int node = 0;
    for (int r = 0; r < H; ++r)
        for (int c = 0; c < W; ++c) {
            os << node++;
            for (int a = 0; a < 3; ++a)
                os << ' ' << ((first1 + c) * b1[std::size_t(a)] + (first2 + r) * b2[std::size_t(a)]) * A;
            file.end();
        }
    int cell = 0;
    for (int r = 0; r <= H - 2; ++r)
        for (int c = 0; c <= W - 2; ++c) {
            const int p = r * W + c;
            os << cell++ << " 0 quad " << p << ' ' << p + 1 << ' ' << p + W + 1 << ' ' << p + W;
            file.end();
        }
    const int S = std::max(nodeComponents, cellComponents);
    os << S;
    for (int m = 0; m < S; ++m)
        os << " 1";
    file.end();
    for (int m = 0; m < S; ++m) {
        os << label << m << ", " << unit;
        file.end();
    }
}

const char* const PROBABILITY_UNITS[3] = {"(1e6 cm^-1)", "(1e12 cm^-2)", "(1e18 cm^-3)"};
const char* const AMPLITUDE_UNITS[3] = {"(1e3 cm^-1/2)", "(1e6 cm^-1)", "(1e9 cm^-3/2)"};

} // namespace

void QuantumSolver::output(const OutputOptions& wavefunctions, const OutputOptions& spin,
                           const OutputOptions& xc) {
    if (kPoints.empty()) return;
    outputSpectrum(spin.enabled);
    outputDispersion();
    outputKDensity();
    outputExchangeCorrelation(xc.enabled);
    outputWavefunctions(wavefunctions);
    outputComponents(wavefunctions);
}

void QuantumSolver::outputSpectrum(bool spin) {
    ColumnFile file(*global, "wf_spectrum_" + name + ".dat");
    if (!file.good()) return;
    std::ostream& os = file.stream;
    const double unit = std::pow(Units::cm, global->nDim - 3);
    os << "no. " << std::left << std::setw(15) << " energy(eV)"
       << " occupation";
    file.end();
    const int c = nConverged.empty() ? 0 : nConverged[0];
    for (int n = 1; n <= c; ++n) {
        const int s = stateInOrder(n, c);
        os << std::left << std::setw(3) << n << ' ' << std::right << std::fixed << std::setprecision(12)
           << std::setw(15) << getEigenvalue(s, 0) / Units::eV << ' ' << std::scientific
           << stateCharge(s) / unit;
        if (spin) os << ' ' << stateSpin(s) / unit;
        file.end();
    }
}

void QuantumSolver::outputDispersion() {
    const int d = global->nDim, N = kCount;
    if (subgrid->dimensionChanged || d == 3 || N == 1) return;
    ColumnFile file(*global, "wf_dispersion_" + name + (d == 1 ? ".inp" : ".dat"));
    if (!file.good()) return;
    std::ostream& os = file.stream;
    general(os);
    const int S = *std::min_element(nConverged.begin(), nConverged.end());
    const double A = Units::Angstrom;
    auto energies = [&](int p) {
        for (int n = 1; n <= S; ++n)
            os << ' ' << getEigenvalue(stateInOrder(n, nConverged[std::size_t(p)]), p) / Units::eV;
    };
    if (d == 2) {
        for (int j = 1 - N; j <= N - 1; ++j) {
            os << j * kStep1[2] * A;
            energies(kMap(j, 0));
            file.end();
        }
        return;
    }
    const int D = 2 * N - 1;
    ucdMesh(file, D, D, 1 - N, 1 - N, kStep1, kStep2, S, 0, "energy", "eV");
    int node = 0;
    for (int i = 1 - N; i <= N - 1; ++i)
        for (int j = 1 - N; j <= N - 1; ++j) {
            os << node++;
            energies(kMap(j, i));
            file.end();
        }
}

void QuantumSolver::outputKDensity() {
    const int d = global->nDim, N = kCount;
    if (subgrid->dimensionChanged || d == 3 || N == 1) return;
    ColumnFile file(*global, "wf_k_density_" + name + (d == 1 ? ".inp" : ".dat"));
    if (!file.good()) return;
    std::ostream& os = file.stream;
    general(os);
    const int S = *std::min_element(nConverged.begin(), nConverged.end());
    const double A = Units::Angstrom, unit = 1e12 / Units::cm2;
    auto v = [&](int p, int q, int s) { return cellWeight * kDensity(p, q, s) / unit; };
    if (d == 2) {
        for (int p = cellStart1; p < cellEnd1; ++p)
            for (int e = 0; e <= 1; ++e) {
                os << (p + e) * kStep1[2] * A;
                for (int s = 1; s <= S; ++s)
                    os << ' ' << v(p, 0, s);
                file.end();
            }
        return;
    }
    const int W = cellEnd1 - cellStart1 + 1, H = cellEnd2 - cellStart2 + 1;
    ucdMesh(file, W, H, cellStart1, cellStart2, kStep1, kStep2, 0, S, "k_density", "log(rho/1e12/cm^2)");
    int cell = 0;
    for (int q = cellStart2; q < cellEnd2; ++q)
        for (int p = cellStart1; p < cellEnd1; ++p) {
            os << cell++;
            for (int s = 1; s <= S; ++s)
                os << ' ' << std::log10(v(p, q, s));
            file.end();
        }
}

void QuantumSolver::calculateDispersion(const Database& database, const Structure& structure,
                                        const Array<double>& potential, int debugLevel, int points,
                                        double relative) {
    if (subgrid->dimensionChanged || points == 1) return;
    const int d = global->nDim;
    Array<double> E(1, numStates);
    std::ostream& console = out::stream();
    static const char* const LETTERS[3] = {"x", "y", "z"};
    for (int t = 1; t <= 3; ++t) {
        if (t <= d && subgrid->boundary[t - 1] != 3) continue;
        double K = 0, g = 1;
        if (t > d) {
            K = 2 * std::acos(-1.0) / global->substrate.latticeConstants[0];
            g = relative;
        } else {
            const std::vector<double> lines = subgrid->grid[std::size_t(subgrid->axisMap[t - 1])].values();
            K = std::acos(-1.0) / (lines.back() - lines.front());
        }
        ColumnFile file(*global, formatString("wf_dispersion_%i_%s.dat", t, name.c_str()));
        console << LETTERS[t - 1] << "-direction: solving " << points << " exact " << bandCount
                << "-band Schroedinger equation(s)..." << '\n';
        out::flush();
        std::ostream& os = file.stream;
        general(os);
        for (int j = 0; j < points; ++j) {
            const double f = g * j / (points - 1);
            KVector k{0, 0, 0};
            k[std::size_t(t - 1)] = K * f;
            eigenvaluesAtK(database, structure, k, potential, E, debugLevel - 1);
            if (!file.good()) continue;
            os << f;
            for (int m = 1; m <= numStates; ++m)
                os << ' ' << E(carrierKind == 1 ? numStates - m + 1 : m) / Units::eV;
            file.end();
        }
    }
    console << '\n';
    out::flush();
    E.undefine();
}

namespace {

// A field of the quantum solver over the subgrid, its values at the grid points.
struct SubgridField {
    FieldOutput field;
    SubgridField(Global& global, const Subgrid& subgrid, const std::string& file, const std::string& title,
                 const std::string& label, double unit)
        : field(global.output.createPath(), labelInFileName(file), global.output.silent) {
        field.describe(title, label, global.output);
        field.unit = unit;
        field.setGridCoordinates(subgrid.grid, subgrid.grid, subgrid.grid, 0);
    }
};

} // namespace

void QuantumSolver::outputExchangeCorrelation(bool enabled) {
    if (!enabled || !xcPotential.hasData()) return;
    for (int c = xcPotential.lower(4); c <= xcPotential.upper(4); ++c) {
        Array<double> spin;
        spin.pointsTo(xcPotential, c);
        {
            SubgridField f(*global, *subgrid, formatString("xc_potential_%s_%i", name.c_str(), c),
                           "XC Potential", "XC Potential (eV)", Units::eV);
            f.field.appendComponents(spin, 1, 1);
            f.field.plotAll(global->output.sections, true);
        }
        spin.undefine();
    }
}

void QuantumSolver::writeProbability(const Array<double>& values, const std::string& filePart,
                                     const std::string& titlePart) {
    const int d = global->nDim;
    SubgridField f(*global, *subgrid, "wf_probability_" + filePart, "Wavefunction Probability " + titlePart,
                   std::string("Probability ") + PROBABILITY_UNITS[d - 1], std::pow(1e6 / Units::cm, d));
    f.field.appendComponents(values, 1, 1);
    f.field.plotAll(global->output.sections, true);
}

void QuantumSolver::writeAmplitude(const Array<complex8>& values, const std::string& filePart,
                                   const std::string& titlePart, bool withImaginary) {
    const int d = global->nDim;
    const double unit = std::pow(1e6 / Units::cm, d / 2.0);
    const std::string units = AMPLITUDE_UNITS[d - 1];
    {
        SubgridField f(*global, *subgrid, "wf_amplitude_real_" + filePart,
                       "Wavefunction Amplitude Real Part " + titlePart, "Amplitude Real Part " + units, unit);
        f.field.output.setComplexSelector([](double re, double) { return re; });
        f.field.appendComponents(values, 1, 1);
        f.field.plotAll(global->output.sections, true);
    }
    if (!withImaginary) return;
    SubgridField f(*global, *subgrid, "wf_amplitude_imag_" + filePart,
                   "Wavefunction Amplitude Imaginary Part " + titlePart, "Amplitude Imaginary Part " + units,
                   unit);
    f.field.output.setComplexSelector([](double, double im) { return im; });
    f.field.appendComponents(values, 1, 1);
    f.field.plotAll(global->output.sections, true);
}

void QuantumSolver::outputWavefunctions(const OutputOptions& options) {
    if (!options.enabled) return;
    const std::string band = bandTypeName(bandType);
    const int P = options.all_k_points ? int(std::min<std::size_t>(kPoints.size(), 10000)) : 1;
    for (int p = 0; p < P; ++p) {
        const double A = Units::Angstrom;
        const double k[3] = {kPoints[std::size_t(p)][0] * A, kPoints[std::size_t(p)][1] * A,
                             kPoints[std::size_t(p)][2] * A};
        const int c = nConverged[std::size_t(p)];
        const int M = options.max_num >= 1 ? std::min(c, options.max_num) : c;
        for (int n = 1; n <= M; ++n) {
            const int s = stateInOrder(n, c);
            if (options.amplitudes) {
                Array<complex8> psi;
                psi.allocate(subgrid->pointRange, 1, componentCount);
                getWavefunction(psi, s, p);
                for (int comp = 1; comp <= componentCount; ++comp) {
                    Array<complex8> view;
                    view.pointsTo(psi, comp);
                    writeAmplitude(view, formatString("%s_%i_%04i_%04i", name.c_str(), comp, p, n),
                                   formatString("%i, %s Band, Valley %i, Component %i, k = (%f,%f,%f)", n,
                                                band.c_str(), valleyIndex, comp, k[0], k[1], k[2]),
                                   complexAmplitudes);
                    view.undefine();
                }
                psi.undefine();
            }
            if (options.probabilities) {
                setProbabilityFunction(0);
                Array<double> density;
                density.allocate(subgrid->pointRange);
                getProbabilityDensity(density, s, p);
                writeProbability(density, formatString("%s_%04i_%04i", name.c_str(), p, n),
                                 formatString("%i, %s Band, Valley %i, k = (%f,%f,%f)", n, band.c_str(),
                                              valleyIndex, k[0], k[1], k[2]));
                density.undefine();
            }
        }
    }
}

namespace {

using Square = std::vector<complex8>; // R x R, row-major

// The spinor rotation exp(-i a n.sigma / 2) of the active rotation M (by a about n), from its quaternion; the
// overall sign is left open, which no weight sees.
void spinorOf(const double M[3][3], complex8 S[2][2]) {
    double w = 0, x = 0, y = 0, z = 0;
    const double trace = M[0][0] + M[1][1] + M[2][2];
    if (trace > 0) {
        const double r = 2 * std::sqrt(1 + trace);
        w = r / 4;
        x = (M[2][1] - M[1][2]) / r;
        y = (M[0][2] - M[2][0]) / r;
        z = (M[1][0] - M[0][1]) / r;
    } else if (M[0][0] >= M[1][1] && M[0][0] >= M[2][2]) {
        const double r = 2 * std::sqrt(1 + M[0][0] - M[1][1] - M[2][2]);
        w = (M[2][1] - M[1][2]) / r;
        x = r / 4;
        y = (M[0][1] + M[1][0]) / r;
        z = (M[0][2] + M[2][0]) / r;
    } else if (M[1][1] >= M[2][2]) {
        const double r = 2 * std::sqrt(1 + M[1][1] - M[0][0] - M[2][2]);
        w = (M[0][2] - M[2][0]) / r;
        x = (M[0][1] + M[1][0]) / r;
        y = r / 4;
        z = (M[1][2] + M[2][1]) / r;
    } else {
        const double r = 2 * std::sqrt(1 + M[2][2] - M[0][0] - M[1][1]);
        w = (M[1][0] - M[0][1]) / r;
        x = (M[0][2] + M[2][0]) / r;
        y = (M[1][2] + M[2][1]) / r;
        z = r / 4;
    }
    S[0][0] = {w, -z};
    S[0][1] = {-y, -x};
    S[1][0] = {y, -x};
    S[1][1] = {w, z};
}

// The projection of a state on cb+, cb- (2 and 8 components) and hh+, lh+, lh-, hh-, so+, so- (6 and 8
// components) quantized along the unit vector u (region axes): U Q, with U the projection for spin and
// orbitals along z (rows the conjugate states in the basis S up, S down, X up, Y up, Z up, X down, Y down,
// Z down; 6 bands the last six; 2 bands spin up, spin down) and Q the rotation that carries u to z, on the
// orbitals (region axes) and on the spin. The spin of the k.p basis is quantized along the crystal z axis,
// so its rotation also turns the crystal axes into the region axes (toCrystal maps region to crystal
// coordinates); the spin of a single band lies in the region axes.
Square projection(int R, const double u[3], const double toCrystal[3][3]) {
    Square U(std::size_t(R * R), 0.0);
    auto at = [&](Square& M, int r, int c) -> complex8& { return M[std::size_t((r - 1) * R + c - 1)]; };
    if (R != 6) at(U, 1, 1) = at(U, 2, 2) = 1;
    if (R != 2) {
        const int o = R - 6;
        const double s2 = std::sqrt(2.0) / 2, s6 = std::sqrt(6.0) / 6, t6 = std::sqrt(6.0) / 3,
                     s3 = std::sqrt(3.0) / 3;
        const complex8 i(0, 1);
        const complex8 rows[6][6] = {{-s2, i * s2, 0, 0, 0, 0},  {0, 0, t6, -s6, i * s6, 0},
                                     {s6, i * s6, 0, 0, 0, t6},  {0, 0, 0, s2, i * s2, 0},
                                     {0, 0, s3, s3, -i * s3, 0}, {s3, i * s3, 0, 0, 0, -s3}};
        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < 6; ++c)
                at(U, o + r + 1, o + c + 1) = rows[r][c];
    }
    const double theta = std::acos(std::clamp(u[2], -1.0, 1.0));
    // Along -z the azimuth has no value; phi = 0 turns z into -z about the y axis.
    const double radial = std::sqrt(u[0] * u[0] + u[1] * u[1]);
    double phi = radial > 1e-10 ? std::acos(std::clamp(u[0] / radial, -1.0, 1.0)) : 0;
    if (u[1] < 0) phi = -phi;
    // The rows of O are the rotated axes in region coordinates, the third one u.
    const double O[3][3] = {
        {std::cos(theta) * std::cos(phi), std::cos(theta) * std::sin(phi), -std::sin(theta)},
        {-std::sin(phi), std::cos(phi), 0},
        {std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)}};
    // The active rotation that carries the spin's axes onto the rotated ones: O^T, after the crystal axes
    // were turned into the region axes for the k.p basis.
    double M[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            double sum = 0;
            for (int m = 0; m < 3; ++m)
                sum += (R == 2 ? (r == m ? 1.0 : 0.0) : toCrystal[r][m]) * O[c][m];
            M[r][c] = sum;
        }
    complex8 S[2][2], D[2][2];
    spinorOf(M, S);
    for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 2; ++b)
            D[a][b] = std::conj(S[b][a]);
    Square Q(std::size_t(R * R), 0.0);
    if (R != 6)
        for (int a = 1; a <= 2; ++a)
            for (int b = 1; b <= 2; ++b)
                at(Q, a, b) = D[a - 1][b - 1];
    if (R != 2) {
        const int o = R - 6;
        for (int a = 1; a <= 2; ++a)
            for (int b = 1; b <= 2; ++b)
                for (int p = 1; p <= 3; ++p)
                    for (int q = 1; q <= 3; ++q)
                        at(Q, o + 3 * (a - 1) + p, o + 3 * (b - 1) + q) = D[a - 1][b - 1] * O[p - 1][q - 1];
    }
    Square product(std::size_t(R * R), 0.0);
    for (int r = 1; r <= R; ++r)
        for (int c = 1; c <= R; ++c) {
            complex8 sum = 0;
            for (int m = 1; m <= R; ++m)
                sum += at(U, r, m) * at(Q, m, c);
            at(product, r, c) = sum;
        }
    return product;
}

} // namespace

template <class F> void QuantumSolver::forComponents(int state, F&& perComponent) const {
    const int R = componentCount;
    const Global& G = *global;
    const int d = G.nDim;
    double axis[3] = {d == 1 ? 1.0 : 0.0, 0.0, d == 1 ? 0.0 : 1.0};
    const double* B = G.magneticField;
    const double length = G.magneticFieldGiven ? std::sqrt(B[0] * B[0] + B[1] * B[1] + B[2] * B[2]) : 0;
    if (length > 0)
        for (int a = 0; a < 3; ++a)
            axis[a] = B[a] / length;
    // The axis in the region's axes (column k of the subgrid's axes is its axis k in simulation axes).
    double u[3];
    for (int k = 0; k < 3; ++k)
        u[k] = subgrid->axes[0][k] * axis[0] + subgrid->axes[1][k] * axis[1] + subgrid->axes[2][k] * axis[2];
    double toCrystal[3][3];
    rotateVectors(toCrystal, subgrid->axes, G.rotation);
    const Square U = projection(R, u, toCrystal);
    int offset[3];
    for (int k = 0; k < 3; ++k)
        offset[subgrid->axisMap[k]] = subgrid->offsets[k];
    const int n1 = subgrid->pointRange.extent(1), n2 = subgrid->pointRange.extent(2),
              n3 = subgrid->pointRange.extent(3);
    Array<complex8> psi;
    Array<double> rho;
    psi.allocate(subgrid->pointRange, 1, R);
    rho.allocate(subgrid->pointRange);
    getWavefunction(psi, state, 0);
    for (int l = 1; l <= R; ++l) {
        double weight = 0;
        for (int z = 1; z <= n3; ++z)
            for (int y = 1; y <= n2; ++y)
                for (int x = 1; x <= n1; ++x) {
                    complex8 phi = 0;
                    for (int m = 1; m <= R; ++m)
                        phi += U[std::size_t((l - 1) * R + m - 1)] * psi(x, y, z, m);
                    rho(x, y, z) = std::norm(phi);
                    weight += rho(x, y, z) / G.invBoxVol(x + offset[0], y + offset[1], z + offset[2]);
                }
        perComponent(l, rho, weight);
    }
    psi.undefine();
    rho.undefine();
}

std::vector<double> QuantumSolver::componentWeights(int state) const {
    std::vector<double> weights;
    forComponents(state, [&](int, const Array<double>&, double weight) { weights.push_back(weight); });
    return weights;
}

void QuantumSolver::outputComponents(const OutputOptions& options) {
    const int R = componentCount;
    if (!options.enabled || R == 1) return;
    const int N = nConverged.empty() ? 0 : nConverged[0];
    const int M = options.max_num >= 1 ? std::min(N, options.max_num) : N;
    std::vector<double> W(std::size_t(R) * std::size_t(std::max(N, 1)), 0.0);
    const std::string band = bandTypeName(bandType);
    const double A = Units::Angstrom;
    for (int n = 1; n <= M; ++n)
        forComponents(stateInOrder(n, N), [&](int l, const Array<double>& rho, double weight) {
            W[std::size_t((n - 1) * R + l - 1)] = weight;
            if (options.amplitudes)
                writeProbability(rho, formatString("%s_%i_%04i_%04i", name.c_str(), l, 0, n),
                                 formatString("%i, %s Band, Valley %i, Component %i, k = (%f,%f,%f)", n,
                                              band.c_str(), valleyIndex, l, kPoints[0][0] * A,
                                              kPoints[0][1] * A, kPoints[0][2] * A));
        });
    ColumnFile file(*global, "wf_components_" + name + ".dat");
    if (!file.good()) return;
    std::ostream& os = file.stream;
    os << "no. ";
    std::vector<const char*> labels;
    if (R != 6) labels = {"cb+", "cb-"};
    if (R != 2)
        for (const char* l : {"hh+", "lh+", "lh-", "hh-", "so+", "so-"})
            labels.push_back(l);
    for (const char* l : labels)
        os << std::left << std::setw(15) << l;
    file.end();
    for (int n = 1; n <= N; ++n) {
        os << std::left << std::setw(3) << n << ' ' << std::fixed << std::setprecision(12);
        for (int l = 1; l <= R; ++l)
            os << W[std::size_t((n - 1) * R + l - 1)] << ' ';
        file.end();
    }
}

} // namespace semquill
