#include "electronic_structure/TightBinding/tight_binding/get_control_cinchel.hpp"

#include "common/directoryfileexist.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "input_parser/block_entries.hpp"

#include <initializer_list>
#include <vector>

namespace sq3::mod_cinchel_control {

bool cinchell;
std::string cinchelmethodc;
bool call_rashba2cinchell;
bool call_cinchell;
std::string tightbindingmodelc;
std::string tightbindingdirectoryc;
std::string tightbindinginputdirectoryc;
std::string filenamematerialparametersc;
std::string filenamedistanceparametersc;
std::string filenamecinchelc;
std::string filename_k_vectorsc;
std::string filenamestatesc;
std::string calculateeigenvectorsc;
double tightbinding_scale_out;
int tbdebuglevel;
std::string k_vectors_sampletypec;
int number_of_k_points;
std::array<double, 3> k_vectorv;
double powerofdistancedependence;
double potentialenergyleft;
double potentialenergyright;
bool calculateonlylatticel;
std::string outputhamiltonianc;
std::string calculate_k_derivativesc;
int cincheloption;
int numberofbandfermienergy;
int numberofbandforpsi;
int numberofbandstoplot;
std::vector<type_ion_record> ionv;

void reset() {
    ionv.clear();
    cinchell = call_rashba2cinchell = call_cinchell = calculateonlylatticel = false;
    for (std::string* s :
         {&cinchelmethodc, &tightbindingmodelc, &tightbindingdirectoryc, &tightbindinginputdirectoryc,
          &filenamematerialparametersc, &filenamedistanceparametersc, &filenamecinchelc, &filename_k_vectorsc,
          &filenamestatesc, &calculateeigenvectorsc, &k_vectors_sampletypec, &outputhamiltonianc,
          &calculate_k_derivativesc})
        s->clear();
    tightbinding_scale_out = powerofdistancedependence = potentialenergyleft = potentialenergyright = 0.0;
    tbdebuglevel = number_of_k_points = cincheloption = 0;
    numberofbandfermienergy = numberofbandforpsi = numberofbandstoplot = 0;
    k_vectorv.fill(0.0);
}

namespace {
const run_state::registrar registered{reset};
const bool initialised = (reset(), true);
} // namespace

} // namespace sq3::mod_cinchel_control

namespace sq3::mod_get_control_cinchel {

namespace {

namespace cc = mod_cinchel_control;
using block_entries::entries;

[[noreturn]] void located_stop(const entries& e, std::initializer_list<std::string_view> message) {
    for (std::string_view m : message)
        out::print({m});
    block_entries::place_lines(e, block_entries::labels::compact);
    stop();
}

bool text(entries& e, std::string_view specifier, std::string& value, std::size_t width) {
    return block_entries::get_text(e, specifier, value, width);
}

// A yes/no flag; `absent` when the entry does not give it.
bool flag(entries& e, std::string_view specifier, bool absent) {
    std::string value;
    if (!text(e, specifier, value, cc::short_text_width)) return absent;
    const auto v = block_entries::yes_no(value);
    if (!v) located_stop(e, {"Input for this flag should be either 'yes' or 'no'."});
    return *v;
}

// A required file name of a program run: absent while the run is on stops.
std::string file_name(entries& e, std::string_view specifier) {
    std::string value;
    if (text(e, specifier, value, cc::path_width)) return value;
    if (cc::cinchell) located_stop(e, {"Input for this flag is missing. It should be a character string."});
    return {};
}

void method(entries& e) {
    std::string value = "rashba2cinchel-cinchel";
    text(e, "cinchel-method", value, cc::short_text_width);
    cc::cinchelmethodc = value;
    if (value == "rashba2cinchel") {
        cc::call_rashba2cinchell = true;
        cc::call_cinchell = false;
    } else if (value == "rashba2cinchel-cinchel") {
        cc::call_rashba2cinchell = cc::call_cinchell = true;
    } else if (value == "cinchel") {
        cc::call_rashba2cinchell = false;
        cc::call_cinchell = true;
    } else {
        out::print({"Input for this flag ill-defined."});
        block_entries::place_lines(e, block_entries::labels::compact);
        // The stored value in its 30-character field.
        value.resize(cc::short_text_width, ' ');
        out::write("(A,A)", {"CinchelMethodC = ", value});
        stop();
    }
}

void model(entries& e) {
    std::string value = "Scholz";
    text(e, "tight-binding-model", value, cc::short_text_width);
    if (value != "Scholz" && value != "Sarma")
        located_stop(e, {"Error get_control_cinchel: Tight-binding model not known.",
                         "Tight-binding models that are supported so far are: 'Scholz', 'Sarma'",
                         "You specified: " + value});
    cc::tightbindingmodelc = value;
}

void directories(entries& e) {
    std::string value;
    if (text(e, "destination-directory", value, cc::path_width)) {
        cc::tightbindingdirectoryc = directoryfileexist::getglobaldirectoryname(value);
        directoryfileexist::directoryexist(cc::tightbindingdirectoryc);
    } else {
        cc::tightbindingdirectoryc = directoryfileexist::getglobaldirectoryname("");
    }
    if (text(e, "input-directory", value, cc::path_width)) {
        cc::tightbindinginputdirectoryc = value;
        directoryfileexist::directoryexist(value);
    }
}

void k_vector(entries& e) {
    const std::vector<double>* v = nullptr;
    if (!e.get("k-vector", v)) {
        if (cc::cinchell)
            located_stop(e, {"Input for this flag is missing. It should be a double array of size 3."});
        return;
    }
    if (v->size() != 3) {
        out::print({"Input for this flag must be a double array of size 3."});
        block_entries::place_lines(e, block_entries::labels::compact);
        block_entries::values_line("your value: ", *v);
        out::print({"your size:  ", static_cast<int>(v->size())});
        stop();
    }
    std::copy(v->begin(), v->end(), cc::k_vectorv.begin());
    out::print({"cinchel: k-vector            = ", cc::k_vectorv[0], cc::k_vectorv[1], cc::k_vectorv[2],
                " [2pi/a]"});
}

// A real of a program run: given, it is stored and shown; absent while the
// run is on, the default is stored and shown as such.
void real_setting(entries& e, std::string_view specifier, std::string_view label, std::string_view unit,
                  double fallback, double& value) {
    double v = 0.0;
    const bool given = e.get(specifier, v);
    if (!given && !cc::cinchell) return;
    value = given ? v : fallback;
    const std::string note = std::string(unit) + (given ? "" : " (default)");
    if (note.empty())
        out::print({label, value});
    else
        out::print({label, value, note});
}

// One accepted value of a choice, the form it is stored in and its note.
struct choice {
    std::string_view value, stored, note;
};

// A choice between fixed values: the stored value (or the one the entry
// gives) decides; its note line is printed and its stored form kept.
void choose(entries& e, std::string_view specifier, std::string_view label, std::string& stored,
            std::initializer_list<choice> choices, std::initializer_list<std::string_view> error) {
    text(e, specifier, stored, cc::short_text_width);
    for (const choice& c : choices)
        if (stored == c.value) {
            out::write("(A,A,A)", {label, stored, c.note});
            stored = std::string(c.stored);
            return;
        }
    located_stop(e, error);
}

void output_hamiltonian(entries& e) {
    choose(e, "output-Hamiltonian", " output-Hamiltonian = ", cc::outputhamiltonianc,
           {{"yes", "full", ": Whole Hamilton matrix is written columnwise."},
            {"full", "full", ": Whole Hamilton matrix is written columnwise."},
            {"lower", "lower", ": Lower triangle of Hamiltonian matrix is written rowwise."},
            {"no", "none", ": Hamiltonian matrix is not written to file."},
            {"none", "none", ": Hamiltonian matrix is not written to file."}},
           {"Input for this flag should be either 'full', 'lower' or 'none'."});
}

void k_derivatives(entries& e) {
    choose(e, "calculate-k-derivatives", " calculate-k-derivatives = ", cc::calculate_k_derivativesc,
           {{"yes", "all", ": Calculate first and second derivatives with respect to k of H(k)."},
            {"all", "all", ": Calculate first and second derivatives with respect to k of H(k)."},
            {"first", "first", ": Calculate (d/dk) H(k)."},
            {"second", "second", ": Calculate (d2/dk_ik_j) H(k)."},
            {"no", "none", ": Do not calculate k-derivatives of H(k)."},
            {"none", "none", ": Do not calculate k-derivatives of H(k)."}},
           {});
}

void option(entries& e, std::string& option_text) {
    text(e, "cinchel-option", option_text, cc::short_text_width);
    static constexpr struct {
        std::string_view name;
        int code;
        std::string_view note;
    } options[] = {
        {"no-eigenvalues", 0, ": Eigenvalues are not calculated."},
        {"eigenvalues-only", 1, ": Calculate only eigenvalues."},
        {"eigenvectors-and-density", 2, ": Calculate eigenvectors and density of tight-binding Hamiltonian."},
        {"eigenvectors-and-g-factor", 3, ": Calculate eigenvectors and g-factor."},
    };
    for (const auto& o : options)
        if (option_text == o.name) {
            cc::cincheloption = o.code;
            out::write("(A,A,A)", {" cinchel-option = ", option_text, o.note});
            return;
        }
    located_stop(e, {"Input for this flag should be either 'no-eigenvalues', 'eigenvalues-only',",
                     "'eigenvectors-and-density' or 'eigenvectors-and-g-factor'."});
}

void read_entry(entries& e, std::string& option_text) {
    e.get("debug-level", cc::tbdebuglevel);
    method(e);
    model(e);
    directories(e);
    cc::filenamematerialparametersc = file_name(e, "filename-material-parameters");
    cc::filenamedistanceparametersc = file_name(e, "filename-distance-parameters");
    text(e, "filename-cinchel", cc::filenamecinchelc, cc::path_width);
    text(e, "filename-k-vectors", cc::filename_k_vectorsc, cc::path_width);
    cc::filenamestatesc = file_name(e, "filename-states");
    // The two flags keep an earlier occurrence's value when absent.
    const bool eigenvectors = flag(e, "calculate-eigenvectors", cc::calculateeigenvectorsc == "yes");
    cc::calculateeigenvectorsc = eigenvectors ? "yes" : "no";
    cc::tightbinding_scale_out = 1.0;
    e.get("scale", cc::tightbinding_scale_out);
    if (!text(e, "k-vectors-sample-type", cc::k_vectors_sampletypec, cc::sample_type_width))
        located_stop(e, {"Input for this flag must be specified (no default value implemented so far)."});
    e.get("number-of-k-points", cc::number_of_k_points);
    k_vector(e);
    real_setting(e, "power-of-distance-dependence", "cinchel: power-of-distance-dependence  = ", "", 2.0,
                 cc::powerofdistancedependence);
    real_setting(e, "potential-energy-left", "cinchel: potential-energy-left         = ", " [eV]", 0.0,
                 cc::potentialenergyleft);
    real_setting(e, "potential-energy-right", "cinchel: potential-energy-right        = ", " [eV]", 0.0,
                 cc::potentialenergyright);
    cc::calculateonlylatticel = flag(e, "calculate-only-lattice-geometry", cc::calculateonlylatticel);
    output_hamiltonian(e);
    k_derivatives(e);
    option(e, option_text);
    e.get("number-of-band-for-Fermi-energy", cc::numberofbandfermienergy);
    e.get("number-of-band-for-psi", cc::numberofbandforpsi);
    e.get("number-of-bands-to-plot", cc::numberofbandstoplot);
}

} // namespace

void get_control_cinchel() {
    cc::cinchell = false;
    cc::tightbindingmodelc = "Scholz";
    cc::tightbindinginputdirectoryc.clear();
    cc::filenamecinchelc = "cinchel.in";
    cc::filename_k_vectorsc = "k_vectors.in";
    cc::tbdebuglevel = 1;
    cc::calculateeigenvectorsc = "no";
    cc::tightbinding_scale_out = 1.0;
    cc::calculateonlylatticel = false;
    cc::outputhamiltonianc = "none";
    cc::calculate_k_derivativesc = "none";
    std::string option_text = "eigenvalues-only";
    cc::numberofbandforpsi = 1;
    cc::numberofbandstoplot = 4;
    cc::numberofbandfermienergy = 1;
    cc::number_of_k_points = 500;

    entries e("$cinchel");
    while (e.next()) {
        std::string value;
        if (!text(e, "calculate-tight-binding-cinchel", value, cc::short_text_width)) continue;
        const auto on = block_entries::yes_no(value);
        if (!on) located_stop(e, {"Input for this flag should be either 'yes' or 'no'."});
        cc::cinchell = *on;
        read_entry(e, option_text);
    }
}

} // namespace sq3::mod_get_control_cinchel
