#include "optics/mod_generate_optics1d.hpp"

#include "common/directoryfileexist.hpp"
#include "common/fortran_text.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "common/zero_padded_integer.hpp"
#include "control_routines/control_optics.hpp"
#include "electronic_structure/setup_and_storage_of_data/getboundarycondschroed.hpp"
#include "electronic_structure/setup_and_storage_of_data/mod_setup_kp_parameters.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <string>

namespace sq3::optics1d {

int numberofthreadsforoutput = 0;
std::string kind_kp_opticsc;
int num_k_points1d = 0;
double k_max_optics = 0.0;
int max_num_el1d = 0;
int max_num_hl1d = 0;

void reset() {
    numberofthreadsforoutput = 0;
    kind_kp_opticsc.clear();
    num_k_points1d = 0;
    k_max_optics = 0.0;
    max_num_el1d = max_num_hl1d = 0;
}

namespace {
const run_state::registrar registered{reset};
}

} // namespace sq3::optics1d

namespace sq3::mod_generate_optics1d {

namespace co = control_optics;
namespace o1 = optics1d;

namespace {

// One record after another of a specification file; each value is the first
// item of its record, as a list-directed read takes it.
class spec_reader {
  public:
    explicit spec_reader(std::string filename) : filename_(std::move(filename)), in_(filename_) {
        if (!in_) fail("the file cannot be opened", "");
    }

    int integer(std::string_view what) {
        const std::string v = next(what);
        int x = 0;
        const auto r = std::from_chars(v.data(), v.data() + v.size(), x);
        if (r.ec != std::errc() || r.ptr != v.data() + v.size()) fail(what, v);
        return x;
    }

    double real(std::string_view what) {
        std::string v = next(what);
        for (char& c : v)
            if (c == 'd' || c == 'D') c = 'E'; // Fortran double exponent
        double x = 0.0;
        const auto r = std::from_chars(v.data(), v.data() + v.size(), x);
        if (r.ec != std::errc() || r.ptr != v.data() + v.size()) fail(what, v);
        return x;
    }

    std::string text(std::string_view what) {
        std::string v = next(what);
        if (v.size() >= 2 && (v.front() == '\'' || v.front() == '"') && v.back() == v.front())
            v = v.substr(1, v.size() - 2);
        return v;
    }

    // Stops naming the file, the current record, what it holds and its value.
    [[noreturn]] void fail(std::string_view what, std::string_view value) {
        out::print({"Error read_specifications1D: cannot read the optics state specification."});
        out::print({"file  = ", filename_});
        out::print({"line  = ", line_});
        out::print({"entry = ", std::string(what)});
        out::print({"value = ", std::string(value)});
        stop();
    }

  private:
    std::string filename_;
    std::ifstream in_;
    int line_ = 0;

    // The first blank- or comma-separated item of the next record.
    std::string next(std::string_view what) {
        std::string record;
        ++line_;
        if (!std::getline(in_, record)) fail(what, "(end of file)");
        const std::string_view s = fortran_text::trim_both(record);
        const auto end = s.find_first_of(" ,\t\r");
        return std::string(s.substr(0, end));
    }
};

// The cluster number of a file must name a cluster of the state store.
void check_cluster(spec_reader& r, int num_qc) {
    const auto& el = quantum_solutions::kpchargev[0].qcv;
    const auto& hl = quantum_solutions::kpchargev[1].qcv;
    const int n = static_cast<int>(std::max(el.size(), hl.size()));
    if (num_qc < 1 || num_qc > n)
        r.fail("quantum cluster number (clusters with k.p states: " + std::to_string(n) + ")",
               std::to_string(num_qc));
}

// The store learns the number of eigenvalues of a carrier whose k.p states
// it holds for the cluster (a 6-band hole cluster has no electron k.p states).
void set_number_of_eigenvalues(std::string_view carrier, int num_ev) {
    const auto& qcv = quantum_solutions::kpchargev[carrier == "el" ? 0 : 1].qcv;
    if (static_cast<std::size_t>(co::num_quantum_cluster) <= qcv.size())
        updatequantumsolutions::updatenumberofmaxeigenvalue(carrier, co::num_quantum_cluster, num_ev);
}

// Records 1 to 7 of an open specification file.
void readindata(spec_reader& r) {
    o1::numberofthreadsforoutput = r.integer("number of spinor files");
    co::num_quantum_cluster = r.integer("quantum cluster number");
    check_cluster(r, co::num_quantum_cluster);
    o1::kind_kp_opticsc = r.text("k.p model");
    o1::num_k_points1d = r.integer("number of k-parallel points");
    o1::k_max_optics = r.real("largest k-parallel");
    co::e_min_state = r.real("lower end of the state energy window");
    co::e_max_state = r.real("upper end of the state energy window");
}

void check_dimension() {
    const int d = module_common_masks::domain_dimension;
    if (d == 1) return;
    if (d == 2)
        out::print({"Error CheckOptics: Optics for 2D still under construction."});
    else if (d == 3)
        out::print({"Error CheckOptics: Optics for 3D still under construction."});
    else
        out::print({"Error CheckOptics: domain_dimension ill-defined."});
    stop();
}

// The directory name without trailing blanks, followed by the file name.
std::string in_directory(std::string_view directory, std::string_view name) {
    return std::string(fortran_text::trim(directory)) + std::string(name);
}

} // namespace

std::string spinor_file_name(std::string_view carrier, int thread) {
    return "optics_out_spinor_" + std::string(carrier) + "1D_thread_id" +
           zero_padded_integer::int_to_char999(thread) + ".raw";
}

void read_specifications1d(std::string_view directory) {
    const std::string el_name = in_directory(directory, eigenvalues_el_file);
    const std::string hl_name = in_directory(directory, eigenvalues_hl_file);
    {
        spec_reader r(el_name);
        readindata(r);
        o1::max_num_el1d = r.integer("number of electron eigenvalues per k point");
        set_number_of_eigenvalues("el", o1::max_num_el1d);
    }
    {
        spec_reader r(hl_name);
        readindata(r);
        o1::max_num_hl1d = r.integer("number of hole eigenvalues per k point");
        set_number_of_eigenvalues("hl", o1::max_num_hl1d);
    }
    const std::string stars(49, '*');
    out::print({stars});
    out::print({"Specifications of optics data files:"});
    out::print({el_name});
    out::print({hl_name});
    out::print({"NumberOfThreadsForOutput = ", o1::numberofthreadsforoutput});
    out::print({"NUM_QUANTUM_CLUSTER      = ", co::num_quantum_cluster});
    out::print({"kind_kp_OpticsC          = ", o1::kind_kp_opticsc});
    out::print({"NUM_K_POINTS             = ", o1::num_k_points1d});
    out::print({"K_MAX                    = ", o1::k_max_optics});
    out::print({"E_MIN_STATE              = ", co::e_min_state});
    out::print({"E_MAX_STATE              = ", co::e_max_state});
    out::print({"MAX_NUM_EL               = ", o1::max_num_el1d});
    out::print({"MAX_NUM_HL               = ", o1::max_num_hl1d});
    out::print({stars});
}

void checkoptics() {
    if (!co::calculateopticsl) return;

    if (co::readindataforopticsl) {
        check_dimension();
        namespace dfe = directoryfileexist;
        dfe::directoryfileexistread(co::opticsdirectoryc, eigenvalues_hl_file);
        dfe::directoryfileexistread(co::opticsdirectoryc, eigenvalues_el_file);
        read_specifications1d(co::opticsdirectoryc);
        for (int t = 0; t < o1::numberofthreadsforoutput; ++t) {
            if (o1::kind_kp_opticsc == "8x8")
                dfe::directoryfileexistread(co::opticsdirectoryc, spinor_file_name("el", t));
            if (o1::kind_kp_opticsc == "6x6" || o1::kind_kp_opticsc == "8x8")
                dfe::directoryfileexistread(co::opticsdirectoryc, spinor_file_name("hl", t));
        }
    }
    check_dimension();

    int kp_flag = 0;
    std::string kp_size, carrier;
    mod_setup_kp_parameters::get_which_kp(co::num_quantum_cluster, kp_flag, kp_size, carrier);
    o1::kind_kp_opticsc = kp_size.substr(0, 3);

    if (kp_flag != 1) {
        out::print({"******************* ERROR ********************"});
        out::print({"Optical calculations can only be performed if "});
        out::print({"correct quantum model is specified."});
        out::print({"Please use quantum model '6x6kp' (hl) or '8x8kp' (el/hl) for "});
        out::print({"quantum cluster number: ", co::num_quantum_cluster});
        stop();
    }
    if (o1::kind_kp_opticsc == "6x6" && co::kindabsorptionc != "in_vb") {
        out::print({"**************** ERROR ***************************"});
        out::print({" kind-of-kp = '6x6' only possible for "});
        out::print({" kind-of-absorption = 'intra-vb-only'."});
        stop();
    }
}

} // namespace sq3::mod_generate_optics1d
