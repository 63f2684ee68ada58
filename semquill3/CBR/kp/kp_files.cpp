/*
 * Creates the text output of a run and writes the density and density-of-states results.
 * open_output empties the files and writes their headers; the lead routines then add lines through
 * append_line, which opens the file anew for each call. No stream stays open in between, so calls
 * for different leads and energies need no shared handle, but open_output has to come first or it
 * would erase their lines. The density part combines the closed-device eigenvectors with the
 * density matrix.
 */
#include "CBR/kp/kp_files.hpp"

#include "CBR/cbr_data.hpp"
#include "CBR/device_setup_routines_cbr.hpp"
#include "CBR/kp/kp_constants.hpp"
#include "CBR/kp/kp_matrices.hpp"
#include "common/directoryfileexist.hpp"
#include "common/fortran_format.hpp"
#include "common/fortran_text.hpp"
#include "common/output.hpp"
#include "common/result_stream.hpp"
#include "common/stop.hpp"
#include "common/zero_padded_integer.hpp"

#include <cblas.h>

#include <complex>
#include <fstream>
#include <numbers>

namespace sq3::cbr_kp::common_routines {

std::string getfilename(int lead, std::string_view directoryc, std::string_view labelc) {
    // No separator is inserted, so the directory must already end in one: "out/" and
    // "k_dispersion" for lead 2 give "out/k_dispersion_lead2_kp.dat".
    return std::string(fortran_text::trim(directoryc)) + std::string(fortran_text::trim(labelc)) + "_lead" +
           zero_padded_integer::int_to_char9(lead) + "_kp.dat";
}

void append_line(const std::string& filename, const std::string& line) {
    result_stream f(directoryfileexist::native_path(filename), std::ios::app);
    f << line << '\n';
    if (!f) stop("Error: cannot write the file '" + filename + "'.");
}

namespace {

namespace cc = control_cbr;

std::string in_directory(std::string_view name) {
    return std::string(fortran_text::trim(cc::cbr_directoryc)) + std::string(name);
}

// Creates (or empties) the file and writes its first line.
void start_file(const std::string& filename, const std::string& header) {
    result_stream f(directoryfileexist::native_path(filename), std::ios::trunc);
    f << header << '\n';
    if (!f) stop("Error: cannot write the file '" + filename + "'.");
}

} // namespace

void open_output() {
    // This file is started before the lead count is checked, so it exists even when the run stops
    // below.
    start_file(in_directory(std::string(fortran_text::trim(constants::labelstatesc)) + ".dat"),
               fortran_format::free_format({"energy[eV] forw_prop forw_evan backw_prop backw_evan"}));
    std::string header;
    // The columns list the pairs with the lower lead number first, in the order T12, T13, ...,
    // T34.
    switch (cc::num_leads) {
    case 2:
        header = "Energy       T12";
        break;
    case 3:
        header = "Energy       T12             T13             T23";
        break;
    case 4:
        header = "Energy       T12             T13             T14             T23             T24           "
                 "  T34";
        break;
    default:
        out::print({"NUM_LEADS = ", cc::num_leads, " ill-defined."});
        out::print({"Error in 'open_output': Define more leads."});
        stop();
    }
    start_file(in_directory("transmission_kp.dat"), fortran_format::free_format({header}));
    for (int l = 1; l <= cc::num_leads; ++l) {
        const std::string k = getfilename(l, cc::cbr_directoryc, constants::labeldispersionc);
        // The unit numbers appear only in the message; start_file closes its stream again before
        // it returns.
        out::write("(A,A,A,I5)", {" Open ", k, " on unit = ", 10 + l});
        start_file(k, fortran_format::free_format({"energy[eV] k_out[1/Angstrom]"}));
        const std::string v = getfilename(l, cc::cbr_directoryc, constants::labelgroupvelocityc);
        out::write("(A,A,A,I5)", {" Open ", v, " on unit = ", 20 + l});
        start_file(v, fortran_format::free_format({"energy[eV] vg_out[units?]"}));
    }
}

void close_output() {
    for (int l = 1; l <= cc::num_leads; ++l) {
        // Messages only: there is no open stream to close here.
        out::write("(A,I5)", {" Close file on unit = ", 10 + l});
        out::write("(A,I5)", {" Close file on unit = ", 20 + l});
    }
}

void density_output(bool calculatedensityl, int size_of_hamiltonian, const array1<double>& dos_v) {
    using cplx = std::complex<double>;
    constexpr double two_pi = 2.0 * std::numbers::pi;
    if (calculatedensityl) {
        const int dim = size_of_hamiltonian, m = constants::max_num_ev, nx = constants::nx,
                  ny = constants::ny;
        // Used with leading dimension m below, so its order must equal max_num_ev.
        const auto& d = matrices::densitymatrixm;
        // dens(i) = Re sum_a conj(psi_a(i)) sum_b D(a, b) psi_b(i): X = Psi D^T
        // by one product (zero elements of D add nothing), then the row sums.
        array2<cplx> x({dim, m});
        const cplx one{1.0, 0.0}, zero{};
        // The plain transpose, without conjugation, yields x(i, a) = sum_b psi_b(i) D(a, b). Only
        // the first slab of the eigenvector array enters, with dim rows and m columns.
        cblas_zgemm(CblasColMajor, CblasNoTrans, CblasTrans, dim, m, m, &one,
                    cbr_mod::main_eigenvectors_cm.data(), dim, d.data(), m, &zero, x.data(), dim);
        std::vector<double> dens(static_cast<std::size_t>(dim), 0.0);
        // The eigenvector number is the outer loop so that both arrays are walked down their
        // columns.
        for (int a = 1; a <= m; ++a)
            for (int i = 1; i <= dim; ++i)
                at1(dens, i) += (std::conj(cbr_mod::main_eigenvectors_cm(i, a, 1)) * x(i, a)).real();
        x.deallocate();
        array2<double> modulus({m, m});
        // The matrix is complex while the output takes real values, so the modulus is written.
        for (int b = 1; b <= m; ++b)
            for (int a = 1; a <= m; ++a)
                modulus(a, b) = std::abs(d(a, b));
        device_setup_routines_cbr::output2ddata(m, m, 1e-9, 1e-9, modulus, cc::cbr_directoryc,
                                                "DensityMatrix_kp");
        // The spacing is in Angstrom and 1 Angstrom^2 = 1e-16 cm^2, so the first factor is one
        // over the cell area in cm^2. A spacing of 2.5 gives 1.6e15 / (2 pi), about 2.55e14.
        const double dens_scale = 1.0 / (constants::delta_x * constants::delta_x * 1e-16) / two_pi;
        out::write("(A,EN22.9)", {" Scale density to [1/cm^2]: dens_scale = ", dens_scale});
        array2<double> densityforoutputm({nx, ny});
        for (int ix = 1; ix <= nx; ++ix)
            for (int iy = 1; iy <= ny; ++iy) {
                const int i = iy + ny * (ix - 1);
                // Sums the four bands of one grid point, which are adjacent in the vector: grid
                // point 24 owns elements 93 .. 96. This requires size_of_hamiltonian = 4 nx ny.
                densityforoutputm(ix, iy) =
                    (at1(dens, 4 * i - 3) + at1(dens, 4 * i - 2) + at1(dens, 4 * i - 1) + at1(dens, 4 * i)) *
                    dens_scale;
            }
        device_setup_routines_cbr::output2ddata(nx, ny, constants::delta_x_m, constants::delta_x_m,
                                                densityforoutputm, cc::cbr_directoryc, "2D_density_kp");
    }
    // Written whether or not the density was requested. The file is emptied first, so a repeated
    // call replaces the earlier table.
    const std::string name = in_directory("DOS_kp.dat");
    start_file(name, " energy[eV] DOS[units?] ");
    result_stream f(directoryfileexist::native_path(name), std::ios::app);
    // Both energygridv and dos_v need at least num_energy_gridpoints elements.
    for (int i = 1; i <= cc::num_energy_gridpoints; ++i)
        f << ' ' << fortran_format::format_e(cbr_mod::energygridv(i), 14, 6) << ' '
          << fortran_format::format_e(dos_v(i) / two_pi, 14, 6) << '\n';
    if (!f) stop("Error: cannot write the file '" + name + "'.");
}

} // namespace sq3::cbr_kp::common_routines
