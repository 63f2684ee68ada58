/*
 * Dumps the prepared CBR state to a raw binary file and loads it back into the arrays of cbr_mod.
 * Both directions walk the same fixed sequence: the contact map, five records per lead, then the
 * equation maps, the per-lead scalars and the eigenvalues. The format carries no tags, so a change
 * to the order or content of the writer must be made in the reader too. Loading fills arrays that
 * are already held, and their sizes set the record lengths expected.
 */
#include "CBR/cbr_data_files.hpp"

#include "CBR/cbr_data.hpp"
#include "common/directoryfileexist.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "common/zero_padded_integer.hpp"
#include "control_routines/flow_control.hpp"
#include "in_out_unformatted/raw_records.hpp"

#include <cstdint>
#include <span>
#include <vector>

namespace sq3::calc_cbr_states_mod {

namespace {

namespace cm = cbr_mod;
using raw_records::record_reader;
using raw_records::record_writer;

// The views below reinterpret int storage as 32-bit integers without copying, which works only if
// both have the same size.
static_assert(sizeof(int) == sizeof(std::int32_t));

std::span<const std::int32_t> ints(const auto& a) {
    return {reinterpret_cast<const std::int32_t*>(a.data()), a.size()};
}
std::span<std::int32_t> ints(auto& a) {
    return {reinterpret_cast<std::int32_t*>(a.data()), a.size()};
}

void write_ints(record_writer& w, std::span<const std::int32_t> v) {
    w.begin(4 * v.size());
    w.put_ints(v);
    w.end();
}

// The expected length comes from the destination, so v must already have its final size.
void read_ints(record_reader& r, const std::string& what, std::span<std::int32_t> v) {
    r.begin(what, 4 * v.size());
    r.get_ints(v);
    r.end();
}

// The number is the kind of record, not its position in the file: with 2 leads, kinds 2 to 6 occur
// twice and the file holds 1 + 2*5 + 6 = 17 records.
std::string of_lead(int record, std::string_view name, int lead) {
    return "record " + std::to_string(record) + " (" + std::string(name) + " of lead " +
           std::to_string(lead) + ")";
}
std::string named(int record, std::string_view name) {
    return "record " + std::to_string(record) + " (" + std::string(name) + ")";
}

} // namespace

std::string cbr_data_filename(std::optional<int> data_set) {
    std::string name = control_cbr::cbr_directoryc + "Save_CBR_data" + dimension::dimensionc;
    if (data_set) {
        name += '_';
        name += zero_padded_integer::int_to_char999(*data_set);
    }
    name += ".raw";
    return name;
}

void save_cbr_data(std::optional<int> data_set) {
    const std::string name = cbr_data_filename(data_set);
    record_writer w(name, "Save_CBR_data", [&] {
        out::write("(A,A)", {" Unable to open file: ", name});
        out::write("(A)", {" See if directory exists."});
        stop();
    });
    write_ints(w, ints(cm::grid_to_contact));
    for (const auto& l : cm::cbr_leadv) {
        write_ints(w, ints(l.contact_to_leadv));
        write_ints(w, ints(l.contact_to_devicev));
        w.reals_record(l.effective_massv.flat());
        w.reals_record(l.mode_energiesm.flat());
        w.reals_record(l.projectionsm.flat());
    }
    w.int_record(cm::total_num_sg);
    write_ints(w, ints(cm::total_to_sgv));
    write_ints(w, ints(cm::total_to_degv));
    // Contact counts and spacings are scalars of each lead, so they are gathered into one record
    // each, with one entry per lead in table order.
    std::vector<std::int32_t> points;
    std::vector<double> spacings;
    for (const auto& l : cm::cbr_leadv) {
        points.push_back(l.num_contact_points);
        spacings.push_back(l.contact_spacing);
    }
    write_ints(w, points);
    w.reals_record(spacings);
    w.reals_record(cm::main_eigenvaluesm.flat());
    w.close();
}

void read_cbr_data(std::optional<int> data_set) {
    const std::string name = cbr_data_filename(data_set);
    directoryfileexist::fileexistread(name);
    record_reader r(name, "Read_CBR_data", [&] {
        out::print({"unable to open file: ", name});
        out::print({"Check if directory exists."});
        stop();
    });
    read_ints(r, named(1, "grid_to_contact"), ints(cm::grid_to_contact));
    int l = 0;
    for (auto& lead : cm::cbr_leadv) {
        ++l;
        read_ints(r, of_lead(2, "contact_to_leadV", l), ints(lead.contact_to_leadv));
        read_ints(r, of_lead(3, "contact_to_deviceV", l), ints(lead.contact_to_devicev));
        r.reals_record(of_lead(4, "effective_massV", l), lead.effective_massv.flat());
        r.reals_record(of_lead(5, "mode_energiesM", l), lead.mode_energiesm.flat());
        r.reals_record(of_lead(6, "projectionsM", l), lead.projectionsm.flat());
    }
    // This replaces the equation count in memory but resizes nothing; the two maps that follow are
    // read at the extents they already have.
    cm::total_num_sg = r.int_record(named(7, "total_num_sg"));
    read_ints(r, named(8, "total_to_sgV"), ints(cm::total_to_sgv));
    read_ints(r, named(9, "total_to_degV"), ints(cm::total_to_degv));
    std::vector<std::int32_t> points(cm::cbr_leadv.size());
    std::vector<double> spacings(cm::cbr_leadv.size());
    read_ints(r, named(10, "num_contact_points"), points);
    r.reals_record(named(11, "contact_spacing"), spacings);
    r.reals_record(named(12, "main_eigenvaluesM"), cm::main_eigenvaluesm.flat());
    // Reading ends exactly after the eigenvalues; surplus records mean that the file belongs to a
    // different layout.
    if (!r.at_end())
        stop("Error Read_CBR_data: file '" + name + "' holds more records than the 12 of this input.");
    // The scalars are copied into the leads only after the end check, whereas the arrays above
    // were filled in place as they were read.
    for (std::size_t i = 0; i < cm::cbr_leadv.size(); ++i) {
        cm::cbr_leadv[i].num_contact_points = points[i];
        cm::cbr_leadv[i].contact_spacing = spacings[i];
    }
}

} // namespace sq3::calc_cbr_states_mod
