// The box-integrated single-band Hamiltonian of a 2D quantum cluster of
// 300 x 300 points (GaAs from the database, its Gamma band, nodes 1 nm
// apart): times setup_sg_matrix as a sparse matrix ("iterat") and as a LAPACK
// band matrix ("laband"), each with one pass (element list) and with two
// passes (count, then store). Report lines go to a discarded stream.
// Usage: bench_semquill3_sg_box_matrix [points per axis]
#include "common/output.hpp"
#include "common/stop.hpp"
#include "control_routines/control_numeric.hpp"
#include "control_routines/flow_control.hpp"
#include "electronic_structure/schroedinger_equation/mod_setup_sg_mat.hpp"
#include "electronic_structure/setup_and_storage_of_data/allocate_quantum_states_sg.hpp"
#include "grid_and_geometry/generate_mesh.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/quantumregionsetup.hpp"
#include "input_parser/quantum_cluster/mod_qm_cluster_grid_points.hpp"
#include "input_parser/quantum_cluster/mod_qm_models.hpp"
#include "model_solid_theory/mod_new_band_struc.hpp"
#include "numerical_library/sparse_matrices/linkedlist_matrixelements.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix_rout.hpp"

#include "sq3_one_material.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

// The timed calls take most of their input from module globals, so main fills these first and in a
// fixed sequence: material, grid and cluster cells, then mesh, cluster maps, band structure, model
// and state store. Each setup_sg_matrix call then builds the matrix of equation 1 from that state,
// and its result is released before the next call. Report text collects in a local stream, whose
// end is printed if a stop_exception ends the run.
int main(int argc, char** argv) {
    using clock = std::chrono::steady_clock;
    const int n = argc > 1 ? std::atoi(argv[1]) : 300;
    bench_support::enter_scratch_dir("bench_semquill3_sg_box_matrix", {"db_keys.in", "database.in"});
    std::ostringstream log;
    // The output module keeps a pointer to this local stream, so both ways out set it back to
    // nullptr before main returns. The stream is declared outside the try block so that the
    // handler can still read it.
    sq3::out::set_stream(&log);
    try {
        bench_support::install_one_material("GaAs");
        // n + 1 cells per axis; the cells along the grid's border stay outside
        // the cluster, whose n x n points then lie inside the grid.
        const int side = n + 1, cells = side * side;
        bench_support::install_material_line(cells);
        namespace mcm = sq3::module_common_masks;
        mcm::domain_dimension = 2;
        mcm::mask_domain_to_xyz = {1, 2};
        sq3::module_common_grid_conversion::grid_size = {side, side};
        sq3::grid_type axis;
        // Coordinates are cell centres: 0.5, 1.5 and so on, up to 300.5 by default. The faces
        // between cells thus fall on whole numbers, 1 apart.
        for (int p = 0; p < side; ++p)
            axis.coordinates.push_back(p + 0.5);
        sq3::mod_grid_planes::grid_planes = {axis, axis};
        sq3::mod_grid_planes::x_min = {};
        sq3::define_geometry::material_gridv.assign(static_cast<std::size_t>(cells), 1);
        // Static because quantum_halvardv stores only its address: the vector has to outlive this
        // block.
        static std::vector<int> membership(static_cast<std::size_t>(cells), 0);
        // Indices i and j count from 1 with i running fastest, so cell (2, 2) on a side of 301 is
        // entry 302. Cells 2 to side - 1 belong to the cluster: for n = 300 that is 299 cells per
        // axis, which have 300 corner points per axis.
        for (int j = 2; j < side; ++j)
            for (int i = 2; i < side; ++i)
                membership[static_cast<std::size_t>((j - 1) * side + i - 1)] = 1;
        sq3::define_geometry::quantum_halvardv = &membership;
        sq3::define_geometry::iquantumregions = 1;
        sq3::mod_qm_cluster_grid_points::cluster_active = {true};
        sq3::dimension::dimensionc = "2D";
        sq3::generate_mesh_module::generate_mesh();
        sq3::quantumregionsetup::build_quantum_cluster_maps();
        sq3::mod_new_band_struc::gen_new_band_struc();
        sq3::type_qm_model model;
        model.cluster_number = 1;
        model.carrier = 1;
        model.model_type = 1;
        model.bands = {1};
        model.num_bands = 1;
        // The two axes of the grid are flagged; the third, which the 2D domain lacks, is not.
        model.dirs = {1, 1, 0};
        model.bcon = {1, 1, 1};
        model.eigv = 4;
        sq3::mod_qm_models::qm_models = {model};
        sq3::allocate_quantum_states::allocate_quantum_states_sg();
        sq3::control_numeric::boxintegrationl = true;
        sq3::control_numeric::schroedinger1bandevsolv2d = "arpack";
        sq3::sparse_matrix::allocatesparse(1, 1);
        sq3::linkedlist_matrixelements::allocatelinkedlist(1, 1);
        // Zero potential at every entry, with the length taken from the mesh, so it can be sized
        // only after generate_mesh.
        const std::vector<double> phi(static_cast<std::size_t>(sq3::gitter::lengvecv), 0.0);
        // Comes from the cluster maps and not from n * n; the report prints both, and they should
        // agree (90000 by default).
        const int rows = sq3::gitter::dim_qrv(1);
        std::vector<double> diag(static_cast<std::size_t>(rows));
        const std::vector<std::string> words{"dir", "dir"};
        struct figure {
            std::string form;
            bool once;
            double seconds;
        };
        std::vector<figure> figures;
        for (const char* form : {"iterat", "laband"})
            for (const bool once : {true, false}) {
                // True stores from an element list in one pass, false counts first and then
                // stores. The four runs come out as iterat once, iterat twice, laband once, laband
                // twice.
                sq3::control_numeric::discretize_only_oncel = once;
                double reference = 0;
                // Only setup_sg_matrix lies between the two clock readings; recording the figure
                // and freeing the matrix are not timed.
                const auto t0 = clock::now();
                sq3::mod_setup_sg_mat::setup_sg_matrix(1, 1, 1, 1, "el", phi, 0, 0, 0, words, form, false,
                                                       diag, reference);
                const auto t1 = clock::now();
                figures.push_back({form, once, std::chrono::duration<double>(t1 - t0).count()});
                // Each form leaves its matrix in a different store, so each needs its own release.
                // Without it the next run would start with the previous matrix still held.
                if (std::string(form) == "iterat")
                    sq3::sparse_matrix_rout::deallocate_sparse_matrix(1);
                else
                    sq3::lapack_mat::lapack_fullm = {};
            }
        sq3::out::set_stream(nullptr);
        std::printf("cluster points              : %d x %d = %d\n", n, n, rows);
        for (const auto& f : figures)
            std::printf("setup_sg_matrix %s, %s : %.3f s\n", f.form.c_str(),
                        f.once ? "one pass  " : "two passes", f.seconds);
    } catch (const sq3::stop_exception& s) {
        sq3::out::set_stream(nullptr);
        // Prints the last 3000 characters, where the reports nearest the stop are: a log of 5000
        // starts at 2000. The size test is needed because the subtraction is unsigned and would
        // wrap for a shorter log, making substr throw.
        std::printf("stopped: %s\n%s\n", s.what(),
                    log.str().substr(log.str().size() > 3000 ? log.str().size() - 3000 : 0).c_str());
        return 1;
    }
    return 0;
}
