/*
 * Takes k.p subband energies on a quadrant of the k-parallel plane to densities of states and text
 * files. getenergydispersion fills an energy table from raw files or from the stored eigenvalues,
 * gendos_driver turns such a table into a density per subband and a sum, and write_dos prints
 * these raw, normalized and weighted by occupation. The stages share no state of their own: the
 * caller carries the arrays from one to the next, and mismatched extents stop the run in
 * write_dos.
 */
#include "electronic_structure/brillouin_zone_integration/mod_gendos_driver.hpp"

#include "MonteCarlo/momen_energy.hpp"
#include "MonteCarlo/store_velocity.hpp"
#include "common/directoryfileexist.hpp"
#include "common/fortran_format.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "common/zero_padded_integer.hpp"
#include "control_routines/flow_control.hpp"
#include "electronic_structure/brillouin_zone_integration/mod_get_dim_2d_bz.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "in_out_unformatted/raw_records.hpp"
#include "numerical_library/dos/gendos_2d.hpp"
#include "numerical_library/fermi_functions/exponent_function.hpp"
#include "numerical_library/integration/generalmath.hpp"
#include "output/field_text.hpp"
#include "store_data/physical_data.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace sq3::mod_gendos_driver {

namespace {

using mod_store_velocity::require_extent;

// The name is built from carrier, model, cluster and subband, so each subband has its own file.
// The raw directory is put in front as it stands and must bring its own trailing separator.
std::string dispersion_file(std::string_view chargec, std::string_view kind_kpc, int num_qc, int iev) {
    return std::string(field_text::trim(flow_control::raw_directory_in)) + "kpar1D_disp_" +
           std::string(chargec) + "_" + std::string(kind_kpc) + "kp_qc" +
           zero_padded_integer::int_to_char999(num_qc) + "_ev" + zero_padded_integer::int_to_char999(iev) +
           "_2Dplot.raw";
}

void count_mismatch(std::string_view axis, int n, int n_in) {
    out::print(
        {"Error GetEnergyDispersion: 2*num" + std::string(axis) + " +1 /= num" + std::string(axis) + "_in"});
    out::print({"num" + std::string(axis) + "    = ", n});
    out::print({"num" + std::string(axis) + "_in = ", n_in});
}

// One subband from its raw file; the first (2 numkx + 1)(2 numky + 1)
// values of the third record, kx fastest.
void read_subband_file(const std::string& name, int iev, int numkx, int numky, array3<double>& energy_km) {
    directoryfileexist::fileexistread(name);
    raw_records::record_reader f(name, "getenergydispersion");
    const int numkx_in = f.int_record("numkx_in");
    const int numky_in = f.int_record("numky_in");
    if (numkx_in != 2 * numkx + 1) count_mismatch("kx", numkx, numkx_in);
    if (numky_in != 2 * numky + 1) count_mismatch("ky", numky, numky_in);
    const int nx = 2 * numkx + 1, ny = 2 * numky + 1;
    std::vector<double> dispersion(static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny));
    f.begin("dispersion");
    f.get_reals(dispersion);
    f.end();
    // The file covers both signs of kx and ky, but only the quadrant from 0 upwards is kept. With
    // numkx = 2 and numky = 1 there are 5 x 3 values, and kx = ky = 0 reads element 2 + 5 * 1 = 7,
    // the middle one of 0 to 14.
    for (int ky = 0; ky <= numky; ++ky)
        for (int kx = 0; kx <= numkx; ++kx)
            energy_km(iev, kx + 1, ky + 1) = dispersion[static_cast<std::size_t>(kx + numkx) +
                                                        static_cast<std::size_t>(nx) * (ky + numky)];
}

[[noreturn]] void no_k_point(int num_qc, int kx, int ky) {
    out::print({"Error GetEnergyDispersion: no k-parallel point at grid position (kx, ky) = ", kx, ky});
    out::print({"quantum cluster = ", num_qc});
    stop();
}

} // namespace

// numkx and numky count the steps beyond k = 0, so the table needs one more element along each
// axis; element (iev, 1, 1) is the energy at k = 0.
void getenergydispersion(std::string_view chargec, int num_qc, int num_subbands, int numkx, int numky,
                         std::string_view kind_kpc, bool readfromfilel, array3<double>& energy_km) {
    constexpr std::string_view routine = "GetEnergyDispersion";
    require_extent(routine, "energy_kM", energy_km, 1, num_subbands);
    require_extent(routine, "energy_kM", energy_km, 2, numkx + 1);
    require_extent(routine, "energy_kM", energy_km, 3, numky + 1);
    // Any carrier other than "hl" is looked up as electrons.
    const int carrier = chargec == "hl" ? 2 : 1;
    energy_km.fill(0.0);

    for (int iev = 1; iev <= num_subbands; ++iev) {
        if (readfromfilel) {
            read_subband_file(dispersion_file(chargec, kind_kpc, num_qc, iev), iev, numkx, numky, energy_km);
            continue;
        }
        const auto& clusters = at1(quantum_solutions::kpchargev, carrier).qcv;
        if (num_qc < 1 || num_qc > static_cast<int>(clusters.size())) {
            out::print({"Error GetEnergyDispersion: no k.p states of quantum cluster ", num_qc});
            stop();
        }
        const auto& kp = at1(clusters, num_qc);
        for (int ky = 0; ky <= numky; ++ky)
            for (int kx = 0; kx <= numkx; ++kx) {
                // Position 0 of the stored map lies behind the points of the negative side: with 4
                // points per side, kx = 0 reads index 5 and kx = 4 reads index 9.
                const int i = kx + kp.num_kpar_side1 + 1, j = ky + kp.num_kpar_side2 + 1;
                // The map must be tested before it is read, and the point number it yields before
                // the eigenvalues are read. An entry below 1 means that no sample belongs to this
                // position, which ends the run instead of leaving a zero energy in the table.
                if (i > kp.k_xy_im.extent(1) || j > kp.k_xy_im.extent(2)) no_k_point(num_qc, kx, ky);
                const int p = kp.k_xy_im(i, j);
                if (p < 1 || p > kp.eigenvaluesv.extent(4) || iev > kp.eigenvaluesv.extent(1))
                    no_k_point(num_qc, kx, ky);
                // Second and third index are fixed at 1, so just the first entry along those two
                // dimensions enters the dispersion.
                energy_km(iev, kx + 1, ky + 1) = kp.eigenvaluesv(iev, 1, 1, p);
            }
    }
    out::print({"numkx = ", numkx, " (used for E(k) dispersion)"});
    out::print({"numky = ", numky, " (used for E(k) dispersion)"});
}

// num_kx and num_ky count nodes here, k = 0 included, unlike the step counts of
// getenergydispersion: a table made with numkx = 10 is passed as num_kx = 11. Work proceeds band
// by band: the energies are laid out on the mesh of the lattice, handed to gen2ddos, and the
// resulting curve is stored and added to the sum.
void gendos_driver(int table_extent, int num_kx, int num_ky, int num_subbands, std::string_view lattice,
                   double deltak, const array3<double>& energy_km, const array4<double>& velocity_km,
                   double emin, double emax, int dos_points, array2<double>& sgdos_m, array2<double>& dos_m) {
    constexpr std::string_view routine = "gendos_driver";
    require_extent(routine, "energy_kM", energy_km, 1, num_subbands);
    require_extent(routine, "energy_kM", energy_km, 2, num_kx);
    require_extent(routine, "energy_kM", energy_km, 3, num_ky);
    require_extent(routine, "sgDOS_M", sgdos_m, 1, 2);
    require_extent(routine, "sgDOS_M", sgdos_m, 2, dos_points);
    require_extent(routine, "DOS_M", dos_m, 1, num_subbands);
    require_extent(routine, "DOS_M", dos_m, 2, dos_points);

    // Row 2 is accumulated over the bands, so it has to start from zero; dos_m is overwritten band
    // by band and needs no clearing.
    sgdos_m.fill(0.0);
    std::vector<double> xev(static_cast<std::size_t>(std::max(dos_points, 0)));
    std::vector<double> gdosv(xev.size());
    const auto extent = static_cast<std::size_t>(std::max(table_extent, 0));
    // Square table with the first index running fastest. The node indices below go up to num_ky -
    // 1 and are not range-checked, so table_extent must be at least num_ky.
    std::vector<double> energy_m(extent * extent);
    double de = 0.0;
    generalmath::setupgridarray(emin, emax, dos_points, de, xev);
    const std::string_view type = field_text::trim(lattice);
    const auto node = [&](int i, int j) -> double& {
        return energy_m[static_cast<std::size_t>(i) + extent * static_cast<std::size_t>(j)];
    };

    for (int iband = 1; iband <= num_subbands; ++iband) {
        int kind = 1;
        // Only nodes on one side of the diagonal are copied, which relies on energies that are
        // symmetric under exchange of kx and ky.
        if (type == "zb") {
            // The square tiling reads node (r, j) with r > j from (j, r).
            for (int j = 0; j < num_ky; ++j)
                for (int r = 0; r <= j; ++r)
                    node(r, j) = energy_km(iband, r + 1, j + 1);
        } else if (type == "wz") {
            kind = 3;
            constexpr double sqrt3 = 1.7320508075688772;
            for (int i = 0; i < num_ky; ++i)
                for (int j = 0; j <= i / 2; ++j) {
                    // The mesh is oblique: a step in i moves by (2/3, 0) deltak, a step in j by
                    // (1/3, 1/sqrt3) deltak. Both have length 2/3 deltak and enclose 60 degrees.
                    // Its nodes generally fall between those of the square table, hence the
                    // interpolation; i = 3, j = 0 lies at kx = 2 deltak.
                    const double xkx = deltak * (2 * i + j) / 3.0, xky = deltak * j / sqrt3;
                    const double x_ener = mod_momen_to_energy::momen_to_energy(
                        iband, num_kx, xkx, xky, deltak, energy_km, velocity_km);
                    // Energies are expected to rise away from k = 0. A band that dips below its
                    // value there stops the run, so hole energies must come in with a sign that
                    // makes them grow too.
                    if (energy_km(iband, 1, 1) > x_ener) {
                        out::print({"Error in gendos_driver:"});
                        out::print({"iband,xkx,xky,ikx,iky = ", iband, xkx, xky, i, j});
                        out::print({"x_ener, energy_kM = ", x_ener, energy_km(iband, i + 1, j + 1)});
                        stop();
                    }
                    node(i, j) = x_ener;
                }
        } else {
            out::print({"Error gendos_driver: Lattice type not supported."});
            out::print({"LatticeTypeC = ", std::string(lattice)});
            stop();
        }
        // One buffer serves all bands, so the previous band's curve is removed before the next is
        // computed.
        std::fill(gdosv.begin(), gdosv.end(), 0.0);
        // gen2ddos takes highest indices rather than counts, hence the - 1 on the mesh and table
        // sizes: 11 nodes are passed as 10.
        mod_gen2ddos::gen2ddos(kind, energy_m, {}, num_kx - 1, num_ky - 1, table_extent - 1, table_extent - 1,
                               emin, emax, de, dos_points, 0, gdosv);
        // The energy row is rewritten with the same values for each band. It is set only inside
        // the band loop, so with no subbands it stays at 0.
        for (int ie = 1; ie <= dos_points; ++ie) {
            sgdos_m(1, ie) = at1(xev, ie);
            sgdos_m(2, ie) += at1(gdosv, ie);
            dos_m(iband, ie) = at1(gdosv, ie);
        }
    }
}

} // namespace sq3::mod_gendos_driver

namespace sq3::mod_write_dos {

namespace {

constexpr int values_per_line = 1000;

// Numbers as one blank and an 18-character field (E18.6E3), at most 1000 to
// a line.
class number_line {
  public:
    explicit number_line(field_text::text_file& f) : f_(f) {}
    void add(double v) {
        // The break comes before the value that would overflow the line, not after the last that
        // fits, so exactly 1000 values followed by end() leave no empty line.
        if (count_ == values_per_line) {
            f_.end_line();
            count_ = 0;
        }
        f_.put(' ');
        f_.put(fortran_format::format_e(v, 18, 6, 3));
        ++count_;
    }
    void end() {
        f_.end_line();
        count_ = 0;
    }

  private:
    // Held by reference: the file has to outlive the number_line, which is why the writers below
    // declare the file first.
    field_text::text_file& f_;
    int count_ = 0;
};

// One blank and the 17-character cell right-aligned in 18.
void put_cell(field_text::text_file& f, std::string_view cell) {
    // Two blanks and a cell padded to 17 characters make 19, the width of one number with its
    // blank, so names stand above their columns. "DOS001[eV^-1m^-2]" fills the 17 exactly; a
    // longer cell is not cut and would shift the rest.
    f.put("  ");
    f.put(cell);
    f.put(std::string(17 - std::min<std::size_t>(cell.size(), 17), ' '));
}

// Breaks lines at the same count as number_line, so wrapped names still match wrapped values. The
// energy takes the first place: 999 subbands fit on the first line and the 1000th opens a second.
// count is reset here, so its value on entry does not matter.
void cell_header(field_text::text_file& f, int subbands, std::string_view unit, int& count) {
    put_cell(f, "energy[eV]");
    count = 1;
    for (int k = 1; k <= subbands; ++k) {
        if (count == values_per_line) {
            f.end_line();
            count = 0;
        }
        put_cell(f, "DOS" + zero_padded_integer::int_to_char999(k) + std::string(unit));
        ++count;
    }
    f.end_line();
}

} // namespace

// Writes five files: the summed and the per-subband density, both again with normalization, and
// the summed density times the occupation. The optional index only adds a suffix to the names, so
// that repeated calls need not overwrite each other.
void write_dos(std::string_view chargec, int dos_points, const array2<double>& sgdos_m,
               const array2<double>& dos_m, int num_subbands, double k_par_max, std::string_view directory,
               std::optional<int> file_index) {
    if (sgdos_m.extent(1) != 2) {
        out::print({"Error write_DOS: SIZE(sgDOS_M(:,1)) /= 2"});
        stop();
    }
    // The loops below run to dos_points over both arrays, so all three lengths must agree before a
    // file is opened.
    if (sgdos_m.extent(2) != dos_points || sgdos_m.extent(2) != dos_m.extent(2)) {
        out::print({"Error write_DOS: SIZE(sgDOS_M(1,:)) /= DOS_Points"});
        stop();
    }
    // Limits the columns to the subbands that dos_m holds when more are asked for.
    const int l = std::min(num_subbands, dos_m.extent(1));
    const std::string base = std::string(field_text::trim(directory));
    const std::string index = file_index ? "_ind" + zero_padded_integer::int_to_char999(*file_index) : "";
    const std::string dos_prefix = base + "DOS_" + std::string(chargec);
    constexpr std::string_view routine = "write_DOS";
    int cells = 0;

    {
        field_text::text_file f(dos_prefix + "_sum" + index + ".dat", routine);
        f.line(" energy[eV]           DOS");
        number_line n(f);
        for (int ie = 1; ie <= dos_points; ++ie) {
            n.add(sgdos_m(1, ie));
            n.add(sgdos_m(2, ie));
            n.end();
        }
    }
    {
        field_text::text_file f(dos_prefix + index + ".dat", routine);
        cell_header(f, l, "", cells);
        number_line n(f);
        for (int ie = 1; ie <= dos_points; ++ie) {
            n.add(sgdos_m(1, ie));
            for (int k = 1; k <= l; ++k)
                n.add(dos_m(k, ie));
            n.end();
        }
    }

    out::print({"k_par_max = ", k_par_max, " [Angstrom]"});
    const double area = mod_get_dim_2d_bz::getareasquarebrillouinzone(k_par_max);
    // The factor grows with the zone area from k_par_max, and 1e20 takes it from per square
    // Angstrom to the per square metre of the file headers.
    const double norm_factor = area / 39.47841760435743 * 1e20 * 0.5;
    const double beta = physical_data::beta_ev_v;
    std::vector<double> x(static_cast<std::size_t>(std::max(dos_points, 0)));
    // Energies enter as they stand, with no Fermi level subtracted. The sign is reversed for
    // holes, so a hole at -0.1 eV gets the same occupation as an electron at +0.1 eV.
    for (int ie = 1; ie <= dos_points; ++ie)
        at1(x, ie) = (chargec == "hl" ? -beta : beta) * sgdos_m(1, ie);
    std::vector<double> fermi(x.size());
    exponent_function::exponentv(x, exponent_function::expression::fermi, fermi);
    {
        field_text::text_file norm(dos_prefix + "_sum_norm" + index + ".dat", routine);
        field_text::text_file dens(base + "Density_at_energy_" + std::string(chargec) + index + ".dat",
                                   routine);
        norm.line(" energy[eV]           DOS[eV^-1m^-2]");
        dens.line(" energy[eV]           n(E)[eV^-1cm^-2]");
        number_line a(norm), b(dens);
        for (int ie = 1; ie <= dos_points; ++ie) {
            const double e = sgdos_m(1, ie);
            a.add(e);
            a.add(norm_factor * sgdos_m(2, ie));
            a.end();
            b.add(e);
            // Same normalized density as in the other file, times the occupation; 0.0001 converts
            // per square metre to per square centimetre, as the header of this file says.
            b.add(norm_factor * sgdos_m(2, ie) * at1(fermi, ie) * 0.0001);
            b.end();
        }
    }
    {
        field_text::text_file f(dos_prefix + "_norm" + index + ".dat", routine);
        cell_header(f, l, "[eV^-1m^-2]", cells);
        number_line n(f);
        for (int ie = 1; ie <= dos_points; ++ie) {
            n.add(sgdos_m(1, ie));
            // Each subband takes the same factor as the sum, so the columns still add up to the
            // normalized total when all subbands are written.
            for (int k = 1; k <= l; ++k)
                n.add(norm_factor * dos_m(k, ie));
            n.end();
        }
    }
}

} // namespace sq3::mod_write_dos
