#include "electronic_structure/setup_kp_hamiltonian/mod_setup_kp_mat.hpp"

#include "common/stop.hpp"
#include "electronic_structure/setup_and_storage_of_data/mod_setup_kp_parameters.hpp"
#include "grid_and_geometry/gitter.hpp"

#include <string>

namespace sq3::mod_setup_kp_mat {

kp_type_info get_kp_type_info(std::string_view band_kpC) {
    if (band_kpC == "1x1") return {1, 1, 1};
    if (band_kpC == "4x4") return {4, 3, 6};
    if (band_kpC == "6x6") return {6, 3, 8};
    if (band_kpC == "8x8") return {8, 1, 8};
    stop("Error get_kp_type_info: band_kpC ill-defined. band_kpC = " + std::string(band_kpC));
}

namespace {

// The cluster's model; stops when it has none.
std::string cluster_model(int num_qc) {
    int kp_flag = 0;
    std::string kp_size, carrier;
    mod_setup_kp_parameters::get_which_kp(num_qc, kp_flag, kp_size, carrier);
    if (kp_flag != 1) stop("Error Get_Dim_kp_Matrix: No k.p done in this region.");
    return kp_size;
}

} // namespace

int get_dim_kp_matrix(int num_qc) {
    const std::string model = cluster_model(num_qc);
    return get_kp_type_info(model).N * gitter::dim_qrv(num_qc);
}

int get_dim_kp_matrix(int num_qc, std::string_view jobC) {
    cluster_model(num_qc);
    // Compared after blank padding: trailing blanks do not count.
    const auto end = jobC.find_last_not_of(' ');
    if (jobC.substr(0, end == std::string_view::npos ? 0 : end + 1) != "opt")
        stop("Error Get_Dim_kp_Matrix: jobC ill-defined.");
    return 8 * gitter::dim_qrv(num_qc);
}

} // namespace sq3::mod_setup_kp_mat
