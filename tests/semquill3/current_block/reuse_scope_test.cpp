// What a reuse scope of the present densities keeps: the densities and their
// derivatives, the recombination rates, the rates over a node's box and their
// derivatives, each taken again at an input it is keyed on once that input
// changed within the scope, against the same value computed afresh without a
// scope; the octants of the nodes and the derivatives of several options at
// once against one option at a time.
#include "current_block/present_densities.hpp"
#include "current_block/recombination_models/recombination.hpp"
#include "store_data/fermi_level.hpp"
#include "store_data/physical_data.hpp"
#include "store_data/potentials/potentials.hpp"

#include "transport_fixture.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using transport_test::material_entry;
using transport_test::named_values;
using transport_test::TransportDevice;
namespace pds = sq3::present_densities;
namespace rc = sq3::mod_recombination;

namespace {

material_entry silicon_srh(const std::string& name = "Si") {
    material_entry si(name, "Si");
    si.srh = named_values{};
    return si;
}

class ReuseScope : public TransportDevice {
  protected:
    void SetUp() override {
        TransportDevice::SetUp();
        device({4}, 1.3225, 0.1);
        model("mobility-model-constant", {silicon_srh()});
        // An intrinsic density not far below the densities, so that its
        // change shows in the rates.
        sq3::physical_data::intrinsicdensityv.allocate({5}, density_test::q * 1e21);
        for (int a = 1; a <= 5; ++a)
            donors(a, 1e22);
    }
};

// One input of address 2 changed.
struct change {
    const char* name;
    std::function<void()> apply;
};

const std::vector<change>& changes() {
    static const std::vector<change> all = {
        {"potential", [] { sq3::potentials::phiv(2) += 0.01; }},
        {"electron level", [] { sq3::fermi_level::fermi_nv(2) += 0.01 * density_test::q; }},
        {"hole level", [] { sq3::fermi_level::fermi_pv(2) -= 0.01 * density_test::q; }},
        {"intrinsic density", [] { sq3::physical_data::intrinsicdensityv(2) *= 3.0; }},
    };
    return all;
}

} // namespace

// Each quantity follows, within one scope, every input of the changes it
// names; the others leave it as it was. A memo that drops a part of its key
// keeps the value of before the change.
TEST_F(ReuseScope, KeptValuesFollowEveryInputTheyAreComputedFrom) {
    struct quantity {
        const char* name;
        std::function<double()> value;
        std::vector<std::string> follows;
    };
    const std::vector<quantity> quantities = {
        {"electron density", [] { return pds::density_at(2, "el"); }, {"potential", "electron level"}},
        {"hole density", [] { return pds::density_at(2, "hl"); }, {"potential", "hole level"}},
        {"unshifted hole density",
         [] { return pds::unshifted_density_at(2, "hl"); },
         {"potential", "hole level"}},
        {"electron density of a pass",
         [] { return pds::unshifted_pass().at(2, false); },
         {"potential", "electron level"}},
        {"hole density of a pass",
         [] { return pds::unshifted_pass().at(2, true); },
         {"potential", "hole level"}},
        {"electron derivative",
         [] { return pds::deriv_density_at(2, "el"); },
         {"potential", "electron level"}},
        {"hole derivative", [] { return pds::deriv_density_at(2, "hl"); }, {"potential", "hole level"}},
        {"rate",
         [] { return rc::getrecombinationrate(2, "total"); },
         {"potential", "electron level", "hole level", "intrinsic density"}},
        {"SRH rate",
         [] { return rc::getrecombinationrate(2, "SRH"); },
         {"potential", "electron level", "hole level", "intrinsic density"}},
        {"rate of a pass over every address",
         [] {
             std::vector<double> totals(5);
             rc::total_rates(totals);
             return totals[1];
         },
         {"potential", "electron level", "hole level", "intrinsic density"}},
        {"net rate over the box",
         [] { return rc::getintegratednetrate(2, 1, 1, "hl"); },
         {"potential", "electron level", "hole level", "intrinsic density"}},
        {"derivative of the rate over the box",
         [] { return rc::getintegratedrecombination_derivative(2, 1, 1, 1); },
         {"potential", "electron level", "hole level", "intrinsic density"}},
    };
    const auto phi = sq3::potentials::phiv;
    const auto fn = sq3::fermi_level::fermi_nv, fp = sq3::fermi_level::fermi_pv;
    const auto ni = sq3::physical_data::intrinsicdensityv;
    const auto restore = [&] {
        sq3::potentials::phiv = phi;
        sq3::fermi_level::fermi_nv = fn;
        sq3::fermi_level::fermi_pv = fp;
        sq3::physical_data::intrinsicdensityv = ni;
    };
    for (const quantity& q : quantities)
        for (const change& c : changes()) {
            restore();
            double before = 0.0, kept = 0.0;
            {
                const pds::reuse_scope scope;
                before = q.value();
                ASSERT_EQ(q.value(), before) << q.name;
                c.apply();
                kept = q.value();
            }
            const double fresh = q.value();
            const bool follows = std::find(q.follows.begin(), q.follows.end(), c.name) != q.follows.end();
            EXPECT_EQ(kept, fresh) << q.name << " after a change of the " << c.name;
            if (follows)
                EXPECT_GT(std::abs(fresh - before), 1e-6 * std::abs(before))
                    << q.name << " does not show a change of the " << c.name;
            else
                EXPECT_EQ(fresh, before) << q.name << " after a change of the " << c.name;
        }
    restore();
}

// At one quasi-Fermi level for both carriers each carrier keeps its own
// density and derivative within a scope, and a pass over the addresses
// reads and fills the values of each carrier's own.
TEST_F(ReuseScope, ElectronsAndHolesAtOneLevelKeepTheirOwnValues) {
    device({4}, 0.7, 0.7);
    using kept_value = double (*)(int, std::string_view);
    const kept_value values[] = {pds::density_at, pds::deriv_density_at, pds::unshifted_density_at};
    std::vector<double> outside;
    for (const kept_value v : values)
        for (const char* carrier : {"el", "hl"})
            outside.push_back(v(2, carrier));
    ASSERT_NE(std::abs(outside[0]), std::abs(outside[1]));
    const double el_3 = pds::unshifted_density_at(3, "el"), hl_3 = pds::unshifted_density_at(3, "hl");
    const pds::reuse_scope scope;
    for (int pass = 1; pass <= 2; ++pass) {
        std::size_t k = 0;
        for (const kept_value v : values)
            for (const char* carrier : {"el", "hl"})
                EXPECT_EQ(v(2, carrier), outside[k++]) << carrier << " pass " << pass;
    }
    // Address 2 kept by the calls above, address 3 computed by the pass.
    const pds::unshifted_pass pass;
    EXPECT_EQ(pass.at(2, false), outside[4]);
    EXPECT_EQ(pass.at(2, true), outside[5]);
    EXPECT_EQ(pass.at(3, false), el_3);
    EXPECT_EQ(pass.at(3, true), hl_3);
    EXPECT_EQ(pds::unshifted_density_at(3, "el"), el_3);
    EXPECT_EQ(pds::unshifted_density_at(3, "hl"), hl_3);
}

// Within a scope the rates over the nodes' boxes (their octants kept) and
// the derivatives of several options at once are those of the calls
// outside a scope, one option at a time, at every node of a device with a
// material interface (two addresses at node 3).
TEST_F(ReuseScope, OctantsAndOptionsAtOnceGiveTheValuesOfSingleCalls) {
    device({4}, 1.3225, 0.1, {1, 1, 2, 2});
    model("mobility-model-constant", {silicon_srh(), silicon_srh("Material2")});
    sq3::physical_data::intrinsicdensityv.allocate({6}, density_test::q * 1e16);
    for (int a = 1; a <= 6; ++a) {
        donors(a, 1e22 * a);
        sq3::potentials::phiv(a) = 0.01 * a;
    }
    struct node_values {
        double net_el = 0.0, net_hl = 0.0, rate = 0.0;
        std::array<double, 3> derivatives{};
    };
    const auto single = [](int node) {
        node_values v;
        v.net_el = rc::getintegratednetrate(node, 1, 1, "el");
        v.net_hl = rc::getintegratednetrate(node, 1, 1, "hl");
        v.rate = rc::getintegratedrecombination(node, 1, 1);
        for (int option = 1; option <= 3; ++option)
            v.derivatives[static_cast<std::size_t>(option - 1)] =
                rc::getintegratedrecombination_derivative(node, 1, 1, option);
        return v;
    };
    std::vector<node_values> outside;
    for (int node = 1; node <= 5; ++node)
        outside.push_back(single(node));
    const std::vector<std::vector<int>> option_sets = {{1, 2, 3}, {3, 1}, {2}};
    const pds::reuse_scope scope;
    for (int pass = 1; pass <= 2; ++pass)
        for (int node = 1; node <= 5; ++node) {
            const node_values& want = outside[static_cast<std::size_t>(node - 1)];
            const node_values got = single(node);
            EXPECT_EQ(got.net_el, want.net_el) << node;
            EXPECT_EQ(got.net_hl, want.net_hl) << node;
            EXPECT_EQ(got.rate, want.rate) << node;
            for (const auto& options : option_sets) {
                std::vector<double> values(options.size());
                rc::getintegratedrecombination_derivatives(node, 1, 1, options, values);
                for (std::size_t m = 0; m < options.size(); ++m)
                    EXPECT_EQ(values[m], want.derivatives[static_cast<std::size_t>(options[m] - 1)])
                        << "node " << node << " option " << options[m] << " of " << options.size();
            }
        }
    // The three options differ: each carrier's change alone, and both.
    const auto& d = outside[1].derivatives;
    EXPECT_NE(d[1], d[2]);
    EXPECT_NEAR(d[0], d[1] + d[2], 1e-12 * (std::abs(d[1]) + std::abs(d[2])));
}
