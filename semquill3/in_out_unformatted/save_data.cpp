/*
 * Holds the file stems and the flags of the stored potentials, and builds the full name of a raw
 * state file from them. The stems are kept blank-padded, so raw_filename trims them before it
 * appends the dimension tag, the sweep index and the extension.
 */
#include "in_out_unformatted/save_data.hpp"

#include "common/directoryfileexist.hpp"
#include "common/run_state.hpp"
#include "common/zero_padded_integer.hpp"
#include "control_routines/flow_control.hpp"

namespace sq3::save_data {

std::string potential_filec, fermi_filec, kp_states_filec, sg_filec, strain_filec, strain_file_epsc;
bool builtinpotential_cll, builtinpotentiall, phivl;

namespace {
std::string padded(std::string s, std::size_t width) {
    s.resize(width, ' ');
    return s;
}
// A text of blanks alone gives an empty string.
std::string trimmed(std::string_view s) {
    const auto e = s.find_last_not_of(' ');
    return std::string(e == std::string_view::npos ? std::string_view{} : s.substr(0, e + 1));
}
} // namespace

void reset() {
    potential_filec = padded("potentials_store", 22);
    fermi_filec = padded("fermi_store", 21);
    kp_states_filec = padded("kp_store", 14);
    sg_filec = padded("schroedinger_store", 24);
    strain_filec = padded("strain_store", 18);
    strain_file_epsc = padded("strain_store_eps", 22);
    builtinpotential_cll = builtinpotentiall = phivl = true;
}

namespace {
const run_state::registrar registered{reset};
// Runs reset once during static initialisation; the strings are defined above in this file and so
// already exist.
const int initialised = (reset(), 0);
} // namespace

std::string raw_filename(std::string_view directory, std::string_view stem, std::optional<int> index) {
    std::string name = trimmed(stem) + trimmed(dimension::dimensionc);
    if (index) name += "_ind" + zero_padded_integer::int_to_char999(*index);
    name += ".raw";
    std::string full = directoryfileexist::join_path(directory, name);
    // The cut falls at the end, so an overlong path loses its extension first.
    if (full.size() > directoryfileexist::path_length) full.resize(directoryfileexist::path_length);
    return full;
}

} // namespace sq3::save_data
