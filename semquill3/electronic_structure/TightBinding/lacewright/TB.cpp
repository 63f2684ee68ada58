// The engine driver: its stages in their fixed order.
#include "electronic_structure/TightBinding/lacewright/TB.hpp"

#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "electronic_structure/TightBinding/lacewright/input_data.hpp"
#include "electronic_structure/TightBinding/lacewright/input_output.hpp"
#include "electronic_structure/TightBinding/lacewright/latt_fun.hpp"
#include "electronic_structure/TightBinding/lacewright/mod_states_and_couplings.hpp"
#include "numerical_library/dos/gendos_2d.hpp"

#include <cmath>
#include <fstream>

namespace sq3::lacewright {

namespace {

namespace ctb = control_tight_binding;

int open_result_file(const file_name_text& name, std::string_view title) {
    parameter.file_name = std::string(parameter.path.trimmed()) + std::string(name.trimmed());
    stage_title(title);
    return open_file(parameter.file_name.str(), "write", true);
}

// The band edges of one k vector: valence then conduction edge, or with
// several realisations each mean followed by its standard deviation.
void write_band_edges(std::ostream& f, const std::vector<double>& valence,
                      const std::vector<double>& conduction) {
    const int n = static_cast<int>(valence.size());
    if (n < 2) {
        f << out::sformat("(2F10.6)", {n == 1 ? at1(valence, 1) : 0.0, n == 1 ? at1(conduction, 1) : 0.0})
          << '\n';
        return;
    }
    auto mean_deviation = [n](const std::vector<double>& v) {
        double sum = 0.0;
        for (const double x : v)
            sum += x;
        const double mean = sum / n;
        double squares = 0.0;
        for (const double x : v)
            squares += (x - mean) * (x - mean);
        return std::array<double, 2>{mean, std::sqrt(squares / n)};
    };
    const std::array<double, 2> vb = mean_deviation(valence);
    const std::array<double, 2> cb = mean_deviation(conduction);
    f << out::sformat("(4F10.6)", {at1(vb, 1), at1(vb, 2), at1(cb, 1), at1(cb, 2)}) << '\n';
}

} // namespace

void lacewright(tbstruc::tb_record& /*record*/, const vec3<double>& constants,
                const std::string& lattice_type, const orientation& o, int n_obj,
                matrix_view<const double> displacement, std::span<const double> grid) {
    // Every run starts from the reset engine state, so a sweep can run the
    // engine once per step.
    reset();
    reset_input_data();
    parameter.ioutput_flag = ctb::screen_output;
    parameter.path = ctb::input_directoryc;
    parameter.parse_file = ctb::input_parsec;
    parameter.state_file = ctb::cinchel_state_filenamec;
    parameter.emach = mod_gen2ddos::macheps();
    lattice_vectors();
    if (n_obj < 1) {
        out::line("");
        out::write("(A,I0,A)",
                   {"ERROR lacewright : the structure has ", n_obj, " materials; it needs at least one."});
        out::line("");
        stop();
    }
    read_data(lattice_type, n_obj);
    const std::vector<vec3<double>> k_vectors = read_k_vectors();
    read_reference_names(n_obj);
    super_cell(constants, lattice_type, o, displacement, grid);
    if (parameter.ioutput_flag > 0) lattice_output();
    if (parameter.potential_flag) read_potential();
    assign_objects(n_obj);
    const int n = parameter.n_basis;
    parameter.n_st.assign(static_cast<std::size_t>(n), 0);
    int states = 0;
    for (int i = 1; i <= n; ++i) {
        at1(parameter.n_st, i) = number_states_atom(i);
        states += at1(parameter.n_st, i);
    }
    parameter.n_spin = parameter.relat ? 2 : 1;
    parameter.n_ham = parameter.n_spin * (states + parameter.n_dg_bond);
    if (!(parameter.alloy_flag && parameter.alloy_random)) parameter.n_alloy = 1;
    std::vector<double> energy_valence(static_cast<std::size_t>(std::max(parameter.n_alloy, 0)), 0.0);
    std::vector<double> energy_conduction(energy_valence.size(), 0.0);

    const int eigenvalues = open_result_file(parameter.eigenvalues_file, "OPEN THE EIGENVALUES FILE");
    if (parameter.eigenstates_flag) {
        const int eigenstates = open_result_file(parameter.eigenstates_file, "OPEN THE EIGENSTATES FILE");
        close_file(eigenstates);
    }
    const int nk = static_cast<int>(k_vectors.size());
    for (int ik = 1; ik <= nk; ++ik) {
        parameter.veck = at1(k_vectors, ik);
        for (int ia = 1; ia <= parameter.n_alloy; ++ia) {
            parameter.n_spin = parameter.relat ? 2 : 1;
            parameter.n_ham = parameter.n_spin * (states + parameter.n_dg_bond);
            for (int obj = 1; obj <= n_obj; ++obj)
                if (at1(parameter.is_alloy, obj) && parameter.alloy_random) not_available("random_alloy");
            if (parameter.basis_flag > 5) basis_output();
            if (!parameter.diag_flag) {
                // The results written so far are complete on disk.
                close_file(eigenvalues);
                stop_normal();
            }
            not_available("sparse_ham");
        }
        write_band_edges(unit_stream(eigenvalues), energy_valence, energy_conduction);
    }
    close_file(eigenvalues);
    parameter.basis = ion_basis{};
    parameter.n_st.clear();
    parameter.is_alloy.clear();
}

} // namespace sq3::lacewright
