/*
 * Gives access by number to the ion table and the electrolyte table, both counted from 1. Every
 * accessor goes through the record function of its namespace, which checks the number, reports an
 * illegal one and then falls back to a blank record. Most accessors return a value or a read-only
 * reference; a few hand out writable references into the table itself.
 */
#include "bio/ion_inquiry_funcs.hpp"

#include "bio/electrolyte_data.hpp"
#include "bio/mod_ion_content.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/interfaces/reader_trouble.hpp"

#include <string_view>

namespace sq3::mod_ion_inquiry_funcs {

namespace {

using mod_ion_content::type_of_ion;

// The record of ion n, or a blank record after the report of the illegal
// call. The blank record is renewed on every such call, so a value written
// through it is never read back.
type_of_ion& record(int n) {
    // With three ions, n = 1 to 3 reach the table, while n = 0 or 4 go to the error report; on an
    // empty table every n does.
    auto& t = mod_params_ion::params_ion;
    if (n >= 1 && n <= static_cast<int>(t.size())) return at1(t, n);
    error(1, n);
    // Static because callers receive references to its members, which must outlive this call. All
    // illegal calls share this one object.
    static type_of_ion blank;
    blank = {};
    return blank;
}

} // namespace

void error(int code, int n) {
    reader_trouble::unknown_record("ion", code, n);
}

int number_of_all_ions() {
    return static_cast<int>(mod_params_ion::params_ion.size());
}
int number_of_ion(int n) {
    return record(n).number;
}
const std::string& name_of_ion(int n) {
    return record(n).name;
}
// Assigning through the returned reference changes the ion table directly. The reference holds
// only as long as the table is not cleared or resized.
double& concentration_of_ion(int n) {
    return record(n).concentration;
}
double& valency_of_ion(int n) {
    return record(n).valency;
}
const std::vector<double>& region_of_ion(int n) {
    return record(n).region;
}
std::vector<double>& pmf_of_ion(int n) {
    return record(n).pmf;
}

} // namespace sq3::mod_ion_inquiry_funcs

namespace sq3::mod_electrolyteinquiryfuncs {

namespace {

using mod_electrolytecontent::type_of_electrolyte;

// Same scheme as for the ions, with a separate blank record whose numbers are zero, flags false
// and vectors empty.
type_of_electrolyte& record(int n) {
    auto& t = mod_params_electrolyte::params_electrolyte;
    if (n >= 1 && n <= static_cast<int>(t.size())) return at1(t, n);
    error(1, n);
    static type_of_electrolyte blank;
    blank = {};
    return blank;
}

} // namespace

void error(int code, int n) {
    reader_trouble::unknown_record("electrolyte", code, n);
}

int number_of_all_electrolytes() {
    return static_cast<int>(mod_params_electrolyte::params_electrolyte.size());
}
const std::vector<double>& electrolyteregionofions(int n) {
    return record(n).regionv;
}
const std::string& electrolytedirectoryc(int n) {
    return record(n).directoryc;
}
// Returns a copy, so changing the result leaves the record as it was; new potentials have to go
// through setelectrolytephiinfinity.
std::array<double, 2> electrolytephiinfinity(int n) {
    return record(n).phiinfinityv;
}
void setelectrolytephiinfinity(int n, const std::array<double, 2>& values) {
    // For an illegal n the values land in the blank record and are lost at the next illegal call.
    record(n).phiinfinityv = values;
}
double electrolyte_ph_value(int n) {
    return record(n).ph;
}
double electrolyte_conc_ions(int n) {
    return record(n).concions;
}
bool phsweepactive(int n) {
    return record(n).phsweepactivel;
}
double phsweepstepsize(int n) {
    return record(n).phsweepstep;
}
int phsweepnumberofsteps(int n) {
    return record(n).phsweepsteps;
}
const std::string& name_of_electrolyteequation(int n) {
    return record(n).equation;
}
bool usepmf(int n) {
    return record(n).usepmfl;
}
const std::string& localdielectricconstant(int n) {
    return record(n).localdielectricconstantc;
}
double localdielectricconstantminmax(int n, std::string_view which) {
    // The selector is compared exactly, so "Min" is rejected too. Checking it before the lookup
    // means the choice below has just two cases left.
    if (which != "min" && which != "max") {
        out::print({"Error LocalDielectricConstantMinMax: MinMaxC ill-defined. MinMaxC = ", which});
        stop();
    }
    const auto& r = record(n);
    return which == "min" ? r.eps_min : r.eps_max;
}
bool includebuffer(int n) {
    return record(n).includebufferl;
}
const std::string& name_of_buffer(int n) {
    return record(n).buffername;
}
double concentration_of_buffer(int n) {
    return record(n).bufferconcentration;
}
int number_of_all_bufferions(int n) {
    // This is the stored count, not the length of the name or valency vectors.
    return record(n).numberofbufferions;
}
const std::vector<double>& valency_of_bufferions(int n) {
    return record(n).bufferionvalency;
}
const std::vector<std::string>& name_of_bufferions(int n) {
    return record(n).bufferionname;
}
const std::vector<double>& get_pka_values(int n) {
    // A reference to the record's own vector, without a copy; it is empty for an illegal n, so
    // check its size before indexing.
    return record(n).pka;
}
const std::vector<double>& get_dpka_dt_values(int n) {
    return record(n).dpka_dt;
}
const std::vector<double>& get_z_acid_values(int n) {
    return record(n).z_acid;
}
bool pka_temperaturedependence(int n) {
    return record(n).pkatemperaturedependence;
}
bool pka_ionicstrengthdependence(int n) {
    return record(n).pkaionicstrengthdependence;
}
bool pka_spatialdependence(int n) {
    return record(n).pkaspatialdependence;
}

} // namespace sq3::mod_electrolyteinquiryfuncs
