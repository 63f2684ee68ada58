#include "current_block/get_transport_on_halv.hpp"

#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "current_block/current.hpp"
#include "current_block/get_mobility_tensor.hpp"
#include "current_block/present_densities.hpp"
#include "densities/dopant_density.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/current_cluster/mod_current_cluster_grid_points.hpp"
#include "input_parser/current_cluster/mod_quant_recombination.hpp"
#include "input_parser/current_cluster/mod_transport_models.hpp"
#include "input_parser/grid/define_geometry.hpp"
#include "input_parser/text_util.hpp"
#include "poisson_block/poisson_control.hpp"
#include "store_data/potentials/potentials.hpp"

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace sq3::get_transport_on_halv {

namespace gi = gitter;

void get_transport_model(int i_material, std::string& modelC, int& cluster) {
    if (i_material < 1 || i_material > define_geometry::n_material_points) {
        out::print({"error get_transport_model: i_material out of range"});
        stop();
    }
    const auto& clusters = mod_belongs_to_current_cluster::belongs_to_current_cluster;
    if (clusters.empty()) {
        out::print({"no current clusters defined!"});
        stop();
    }
    cluster = at1(clusters, i_material);
    if (cluster == 0) {
        // A point of no current cluster carries no current.
        modelC = "no_transport";
    } else {
        const std::string_view name =
            input_parser::rtrim(at1(mod_current_model::current_model, cluster).transport_modelc);
        if (name == "simple-drift-model") {
            modelC = "DriftDiffAll";
        } else if (name == "deactivated") {
            modelC = "no_transport";
        } else {
            out::print({" transport model: ", name, "not implemented yet"});
            out::print({" ERROR in subroutine 'get_transport_model' "});
            out::print({"in module 'get_transport_on_halv'"});
            stop();
        }
    }
    // A point of a contact reports the contact.
    const cell_owner_map& contacts = current::current_contact_cells;
    if (contacts.several(i_material)) {
        out::print({"error get_transport_model: one point in more than   one current cluster!"});
        stop();
    }
    if (const int c = contacts.owner(i_material); c != 0) {
        cluster = c;
        modelC = "contact_bndC";
    }
}

namespace {

// The mobility of each cell and carrier while a reuse scope of the present
// densities lives (present_densities::reuse_epoch): the current rows of one
// evaluation and each block of its Jacobian ask for every cell's mobility
// at the same potential, and the Newton's evaluations at new potentials
// ask again. A cell keeps it under the scope's number with the bits of the
// field it was found at, which only a law that reads the field compares;
// the doping, the temperature and the model do not change within a scope.
struct kept_mobility {
    std::uint64_t epoch = 0, field = 0;
    double mobility = 0.0;
    bool reads_field = true;
};
std::vector<kept_mobility> mobilities;

const run_state::registrar registered{[] { mobilities.clear(); }};

} // namespace

void get_mobility_input(int i_material, std::string_view chargeC, double& mobility, double* velocity) {
    if (i_material < 1 || i_material > define_geometry::n_material_points)
        stop("Error get_mobility_input: i_material out of range.");
    if (chargeC != "el" && chargeC != "hl") stop("Error get_mobility_input: chargeC ill-defined.");
    // The address of the left node that belongs to this cell: the second one
    // at an interface node.
    const int left = gi::addressm(i_material, 1, 1) + (gi::pointinfom(i_material, 1, 1) != 0 ? 1 : 0);
    const int right = gi::addressm(i_material + 1, 1, 1);
    const auto& phi = potentials::phiv;
    const auto field_of = [&] { return std::abs((phi(right) - phi(left)) / gi::h_1v(i_material) * 0.01); };
    kept_mobility* kept = nullptr;
    if (const std::uint64_t epoch = present_densities::reuse_epoch(); epoch != 0) {
        const auto slots = 2 * static_cast<std::size_t>(define_geometry::n_material_points);
        if (mobilities.size() < slots) mobilities.resize(slots);
        kept = &mobilities[2 * static_cast<std::size_t>(i_material - 1) + (chargeC == "hl" ? 1U : 0U)];
        // A law without the field needs it for the velocity alone.
        if (kept->epoch == epoch && !kept->reads_field) {
            mobility = kept->mobility;
            if (velocity) *velocity = field_of() * mobility;
            return;
        }
        const double field = field_of();
        const auto bits = std::bit_cast<std::uint64_t>(field);
        if (kept->epoch == epoch && kept->field == bits) {
            mobility = kept->mobility;
            if (velocity) *velocity = field * mobility;
            return;
        }
        const bool reads_field =
            kept->epoch == epoch ? kept->reads_field : get_mobility::mobility_reads_field(i_material);
        *kept = {epoch, bits, 0.0, reads_field};
    }
    const double field = field_of();
    double n_left = 0, n_right = 0;
    mod_dopant_density::getdopingdensity(left, n_left);
    mod_dopant_density::getdopingdensity(right, n_right);
    const double doping = (n_left + n_right) * 0.5 * 1e-6;
    matrix3 tensor{};
    if (!get_mobility::get_mobility_tensor(i_material, chargeC, field, doping, tensor)) {
        out::line("Error get_mobility_input: No mobility defined.");
        stop();
    }
    mobility = tensor[0][0];
    if (kept) kept->mobility = mobility;
    if (velocity) *velocity = field * mobility;
}

mobility_walk::mobility_walk(std::string_view chargeC)
    : epoch_(present_densities::reuse_epoch()), hole_(chargeC == "hl"), chargec_(chargeC) {
    const auto slots = 2 * static_cast<std::size_t>(define_geometry::n_material_points);
    if (epoch_ != 0 && mobilities.size() < slots) mobilities.resize(slots);
}

double mobility_walk::operator()(int i_material) const {
    if (epoch_ != 0 && i_material >= 1 && i_material <= define_geometry::n_material_points &&
        (hole_ || chargec_ == "el")) {
        const kept_mobility& kept =
            mobilities[2 * static_cast<std::size_t>(i_material - 1) + (hole_ ? 1U : 0U)];
        if (kept.epoch == epoch_ && !kept.reads_field) return kept.mobility;
    }
    double mobility = 0.0;
    get_mobility_input(i_material, chargec_, mobility);
    return mobility;
}

bool quantum_generation_on() {
    return !poisson_control::classl && module_common_masks::domain_dimension == 1 &&
           mod_quant_recombination::number_of_rates > 0;
}

double get_quant_gen(std::string_view chargeC, int node) {
    namespace qr = mod_quant_recombination;
    double gen = 0.0;
    if (!quantum_generation_on()) return gen;
    const int c = gi::quantum_gridm(node, 1, 1);
    if (c == 0) return gen;
    const int k = gi::quantumreg_numm(node, 1, 1);
    const bool el = chargeC == "el", hl = chargeC == "hl";
    for (int r = 1; r <= qr::number_of_rates; ++r) {
        const quant_rec_type& q = at1(qr::quant_rec, r);
        if (q.quantum_region != c) continue;
        // A profile that no state selection has filled yet is zero.
        const array1<double>& profile = el ? q.profile_elv : q.profile_hlv;
        if ((el || hl) && profile.allocated()) gen -= q.netto_gen_rate * profile(k);
    }
    return gen;
}

} // namespace sq3::get_transport_on_halv
