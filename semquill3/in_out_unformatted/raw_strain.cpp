// The raw strain files: displacements and results of the newer strain
// scheme, or the strain entries of the older one.
#include "common/directoryfileexist.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "control_routines/control_numeric.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "in_out_unformatted/raw_records.hpp"
#include "in_out_unformatted/save_data.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/grid/define_geometry.hpp"
#include "input_parser/strain_and_substrate/strain_info.hpp"
#include "store_data/strain/strain_data.hpp"
#include "strain/new_strain.hpp"
#include "strain/strain_tensor_access.hpp"
#include "strain/voigt.hpp"

namespace sq3 {

namespace {

namespace sd = save_data;
namespace st = strain_data;
namespace ns = new_strain;
using raw_records::record_reader;
using raw_records::record_writer;

// The raw-strain explanation of a missing file.
constexpr int raw_strain_message = 1;

// Picks the one-record-per-point layout, and only for saving; read_strain tests the scheme flag
// and the dimension separately, so a change to this condition must be matched there.
bool older_scheme_1d() {
    return module_common_masks::domain_dimension == 1 && !control_numeric::newstrainroutinel;
}

// The item list must fit the format: the indexed form passes five items, with the index in a field
// five wide, the other form three.
void print_reading(std::string_view what, const std::string& name, std::optional<int> index) {
    if (index)
        out::write("(A,I5,A,A,A)", {" Reading in " + std::string(what) + " for raw-sweep-index = ", *index,
                                    " from file '", name, "' ..."});
    else
        out::write("(A,A,A)", {" Reading in " + std::string(what) + " from file '", name, "' ..."});
}

// Flattens the matrix with the first index running fastest, so entry [1][2] lands in f[1 + 3 * 2]
// = f[7]. read_strain undoes exactly this order.
std::array<double, 9> off_diagonal_flat() {
    std::array<double, 9> f{};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            f[static_cast<std::size_t>(i + 3 * j)] =
                ns::eps_off_diag_resm[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
    return f;
}

} // namespace

namespace save_data_unformatted {

// Tries the layouts in a fixed order: 1D older scheme, newer scheme, then older scheme in 2D and
// 3D. Both older layouts share one stem and differ only in the dimension tag, as in
// "strain_store_eps2D_ind007.raw" for index 7.
void save_strain(std::string_view directory, std::optional<int> index) {
    const int npoints = define_geometry::n_material_points;
    if (older_scheme_1d()) {
        const std::string name = sd::raw_filename(directory, sd::strain_file_epsc, index);
        directoryfileexist::fileexistwrite(name);
        record_writer w(name, "save_strain");
        // Each point gets its own record; read_strain expects exactly 6 reals in it, which makes
        // 48 bytes of payload and 56 with the two length fields.
        for (int i = 1; i <= npoints; ++i) {
            voigt::voigt_vector v{};
            voigt::convert_tensor_to_voigt(getstraintensor_cxyz(i), v);
            w.reals_record(v);
        }
        w.close();
        return;
    }
    // Stands after the 1D branch, so the older scheme in 1D writes its file whatever this flag
    // says, while the other layouts write nothing when it is false.
    if (!strain_info::strain_calcl) return;
    if (control_numeric::newstrainroutinel) {
        // Checked before the writer is created, because creating it replaces a file of the same
        // name.
        if (!st::um.allocated()) stop("Error save_strain: uM not associated.");
        const std::string name = sd::raw_filename(directory, sd::strain_filec, index);
        directoryfileexist::fileexistwrite(name);
        record_writer w(name, "save_strain");
        // The records carry no tags, so their order is the format: displacements, lattice
        // constants, off-diagonal strain. read_strain must read them in the same order.
        w.reals_record(st::um.flat());
        w.reals_record(ns::latticeconstantsresultv);
        // The temporary array lives until the call returns, so the span made from it stays valid
        // while the record is written.
        w.reals_record(off_diagonal_flat());
        w.close();
        return;
    }
    if (!st::eps_gridm.allocated()) stop("Error save_strain: eps_gridM not associated.");
    const std::string name = sd::raw_filename(directory, sd::strain_file_epsc, index);
    directoryfileexist::fileexistwrite(name);
    record_writer w(name, "save_strain");
    // Here the whole array goes into a single record, unlike the 1D file.
    w.reals_record(st::eps_gridm.flat());
    w.close();
}

} // namespace save_data_unformatted

namespace read_in_unformatted {

// Allocates the target array first and then reads straight into it, so the array sizes of the
// current run decide which record lengths are accepted. With readl false nothing is touched.
void read_strain(std::string_view directory, bool readl, std::optional<int> index) {
    if (!readl) return;
    if (control_numeric::newstrainroutinel) {
        if (st::um.allocated()) stop("Error read_strain: uM already associated before reading in values.");
        // Three components per grid point: a grid of 10 x 1 x 1 gives 30 reals, and the first
        // record must then hold exactly 240 bytes.
        st::um.allocate({3, gitter::n_1, gitter::n_2, gitter::n_3});
        const std::string name = sd::raw_filename(directory, sd::strain_filec, index);
        print_reading("dislocation vector", name, index);
        directoryfileexist::fileexistread(name, raw_strain_message);
        {
            record_reader r(name, "read_strain");
            r.reals_record("displacements uM", st::um.flat());
            r.reals_record("lattice constants", ns::latticeconstantsresultv);
            std::array<double, 9> f{};
            r.reals_record("off-diagonal strain", f);
            // The inverse of off_diagonal_flat: f[7] goes back to entry [1][2].
            for (int j = 0; j < 3; ++j)
                for (int i = 0; i < 3; ++i)
                    ns::eps_off_diag_resm[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] =
                        f[static_cast<std::size_t>(i + 3 * j)];
        }
        // These calls come after all three records are in place, so they see the restored
        // displacements and results, not earlier values.
        new_strain::init_rotm();
        new_strain::init_air_cluster();
        new_strain::make_wz_lat_constants();
        return;
    }
    if (st::eps_gridm.allocated())
        stop("Error read_strain: eps_gridM already allocated before reading in values.");
    const int npoints = define_geometry::n_material_points;
    // Six entries for each material point, the same count as in a 1D record.
    st::eps_gridm.allocate({6, npoints});
    const std::string name = sd::raw_filename(directory, sd::strain_file_epsc, index);
    print_reading("strain", name, index);
    directoryfileexist::fileexistread(name, raw_strain_message);
    record_reader r(name, "read_strain");
    // The dimension alone tells the two older layouts apart here, since the newer scheme has
    // already returned. It must agree with the choice made in save_strain.
    if (module_common_masks::domain_dimension == 1) {
        // Point i fills the six elements from 6 * (i - 1) on; point 3 fills elements 12 to 17.
        for (int i = 1; i <= npoints; ++i)
            r.reals_record("strain of material point " + std::to_string(i),
                           st::eps_gridm.flat().subspan(6 * static_cast<std::size_t>(i - 1), 6));
    } else {
        r.reals_record("strain entries eps_gridM", st::eps_gridm.flat());
    }
}

} // namespace read_in_unformatted

} // namespace sq3
