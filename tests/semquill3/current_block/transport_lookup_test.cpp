// The transport model and current cluster of a material grid point, with the
// contacts of the current equations taking precedence, and the stops.
#include "current_block/current.hpp"
#include "current_block/get_transport_on_halv.hpp"

#include "transport_fixture.hpp"

using transport_test::TransportDevice;
namespace tr = sq3::get_transport_on_halv;

TEST_F(TransportDevice, TransportModelOfAPoint) {
    device({4});
    auto& models = sq3::mod_current_model::current_model;
    auto& clusters = sq3::mod_belongs_to_current_cluster::belongs_to_current_cluster;
    // Current clusters count from 1, so this entry becomes cluster 2, next to the simple-drift
    // cluster 1 that device() sets up.
    models.push_back({"deactivated", 0});
    // Cells 1 to 4 in order. Cell 1 lies in cluster 1 and cell 4 in none (0), yet both are contact
    // cells, so their expected results below can come only from the contacts.
    clusters = {1, 2, 2, 0};
    // Contact 1 holds cell 4, contact 2 cell 1.
    sq3::current::current_clusterm.resize(2);
    sq3::current::current_clusterm[0].grid_pointsv = {4};
    sq3::current::current_clusterm[1].grid_pointsv = {1};
    sq3::current::num_current_clusters = 2;
    // Runs after the contacts' cell lists and their count are set; a later change to a list needs
    // another call, as the fourth stop case makes.
    sq3::current::map_current_contacts();
    const struct {
        int point;
        const char* model;
        int cluster;
    } cases[] = {
        {1, "contact_bndC", 2},
        {2, "no_transport", 2},
        {4, "contact_bndC", 1},
        {3, "no_transport", 2},
    };
    for (const auto& c : cases) {
        std::string model;
        // No case expects -1, so a lookup that leaves the cluster unset fails.
        int cluster = -1;
        tr::get_transport_model(c.point, model, cluster);
        EXPECT_EQ(model, c.model) << c.point;
        EXPECT_EQ(cluster, c.cluster) << c.point;
    }
    models[1].transport_modelc = "simple-drift-model  "; // trailing blanks do not count
    std::string model;
    int cluster = 0;
    tr::get_transport_model(2, model, cluster);
    EXPECT_EQ(model, "DriftDiffAll");
    EXPECT_EQ(cluster, 2);

    const struct {
        std::function<void()> prepare;
        int point;
        std::string out;
    } stops[] = {
        {[] {}, 0, " error get_transport_model: i_material out of range\n"},
        {[] {}, 5, " error get_transport_model: i_material out of range\n"},
        {[&] { models[1].transport_modelc = "simple-drift-model2"; }, 2,
         "  transport model: simple-drift-model2not implemented yet\n"
         "  ERROR in subroutine 'get_transport_model' \n"
         " in module 'get_transport_on_halv'\n"},
        {[] {
             sq3::current::current_clusterm[0].grid_pointsv = {4, 1};
             sq3::current::map_current_contacts();
         },
         1, " error get_transport_model: one point in more than   one current cluster!\n"},
        {[&] { clusters.clear(); }, 1, " no current clusters defined!\n"},
    };
    // The cases share state and run in order, each on what the earlier ones left. Clearing the
    // clusters comes last: point 1 then still lies in both contacts, but the expected message is
    // the one for missing clusters, so that check must come before the one for duplicate contacts.
    for (const auto& s : stops) {
        s.prepare();
        const auto r = run([&] { tr::get_transport_model(s.point, model, cluster); });
        EXPECT_EQ(r.status, 1) << s.out;
        EXPECT_EQ(r.out, s.out);
    }
}
