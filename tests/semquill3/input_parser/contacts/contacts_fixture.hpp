// Runs the geometry readers and then the contact reader (and, where asked,
// the voltage-sweep reader) on a one-dimensional device of three region
// clusters: cluster 1 is material point 1, cluster 2 point 5, cluster 3
// points 2 to 4.
#pragma once

#include "input_parser/contacts/mod_poisson_regions.hpp"
#include "input_parser/contacts/module_get_poisson_clusters.hpp"
#include "input_parser/contacts/voltage_sweep.hpp"

#include "sq3_geometry_fixture.hpp"

#include <string>

class ContactsTest : public GeometryTest {
  protected:
    // The keyword definitions of the contact blocks; a test may change them.
    std::string contact_keywords = keyword_blocks("$poisson-boundary-conditions", "$voltage-sweep");

    static device three_clusters() {
        device dev;
        dev.regions =
            "$regions region-number = 1 base-geometry = line region-priority = 1 x-coordinates = 0d0 2d0\n"
            " region-number = 2 base-geometry = line region-priority = 1 x-coordinates = 8d0 10d0\n"
            "$end_regions\n";
        dev.clusters = "$region-cluster cluster-number = 1 region-numbers = 1\n"
                       " cluster-number = 2 region-numbers = 2\n"
                       " cluster-number = 3 region-numbers = 3 $end_region-cluster\n";
        dev.materials = "$material material-number = 1 material-name = GaAs cluster-numbers = 1 2 3\n"
                        "$end_material\n";
        return dev;
    }

    // Reads `contacts` (the "$poisson-boundary-conditions" entries) and
    // `sweeps` (the "$voltage-sweep" entries, read only when given) on the
    // three-cluster device; the output holds the contact readers' lines only.
    outcome read(const std::string& contacts, const std::string& sweeps = "") {
        device dev = three_clusters();
        if (!contacts.empty())
            dev.extra += "$poisson-boundary-conditions\n" + contacts + "\n$end_poisson-boundary-conditions\n";
        if (!sweeps.empty()) dev.extra += "$voltage-sweep\n" + sweeps + "\n$end_voltage-sweep\n";
        write_inputs(geometry_keywords() + "\n" + contact_keywords, dev.text());
        outcome r;
        sq3::out::capture cap;
        std::size_t parsed = 0;
        try {
            parse_inputs();
            run_stages(stage::materials);
            parsed = cap.str().size();
            sq3::module_get_poisson_clusters::get_poisson_clusters();
            if (!sweeps.empty()) sq3::voltage_sweep::get_voltage_sweep();
        } catch (const sq3::stop_exception& e) {
            r.stopped = true;
            r.stop = e.message();
        }
        r.out = cap.str().substr(parsed);
        return r;
    }
};

namespace contacts_test {
inline const sq3::pois_info& contact(int k) {
    return sq3::mod_poisson_regions::region(k);
}
} // namespace contacts_test
