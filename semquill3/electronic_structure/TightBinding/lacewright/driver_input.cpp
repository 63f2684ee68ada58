// The k vectors, the reference names, the potential and the object
// assignment of an engine run.
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "electronic_structure/TightBinding/lacewright/TB.hpp"
#include "electronic_structure/TightBinding/lacewright/input_output.hpp"
#include "electronic_structure/TightBinding/lacewright/mod_states_and_couplings.hpp"

#include <string>

namespace sq3::lacewright {

namespace {

// The argument must not be negative, because the conversion would wrap it to a huge size.
std::size_t u(int i) {
    return static_cast<std::size_t>(i);
}

// No separator is put between the two parts, so the directory text has to end with its own.
std::string joined(const file_name_text& directory, const file_name_text& name) {
    return std::string(directory.trimmed()) + std::string(name.trimmed());
}

// Opens an input file of the driver with its stage title and the
// "Reading data from the <what> file ..." line.
void open_stage_file(const file_name_text& name, std::string_view title, std::string_view what) {
    // The name and the unit go into the shared parameter fields, from which the caller reads and
    // closes the file. The next stage overwrites them, so one stage has to be closed before
    // another is opened.
    parameter.file_name = joined(parameter.path, name);
    stage_title(title);
    parameter.file_num = open_file(parameter.file_name.str(), "read", true);
    out::line("");
    out::write("(3A)", {"Reading data from the ", what, " file ..."});
    out::line("");
}

// A list that was never set gives an empty result, so callers need no test of their own.
template <std::size_t N>
std::vector<std::string> as_strings(const std::optional<std::vector<fixed_text<N>>>& v) {
    std::vector<std::string> s;
    if (v)
        for (const fixed_text<N>& t : *v)
            s.push_back(t.str());
    return s;
}

} // namespace

// Returns one vector per record in file order; a count of zero gives an empty list.
std::vector<vec3<double>> read_k_vectors() {
    open_stage_file(parameter.k_file, "READ THE k VECTORS", "k-vector");
    const std::string_view file = parameter.file_name.trimmed();
    free_read count(parameter.file_num, file, "number of k vectors", 1);
    const int nk = count.integer();
    // Tested before the list is sized, since u(nk) would turn a negative count into a huge one.
    if (nk < 0) {
        out::line("");
        out::write("(3A)", {"DATA ERROR in file '", file, "' :"});
        out::write("(A,I0,A)", {"the number of k vectors ", nk, " is negative."});
        out::line("");
        stop();
    }
    count.finish();
    std::vector<vec3<double>> k(u(nk));
    // The line number is handed from each finished read to the next, so every k vector starts
    // where the one before it ended and a message can point to the right line.
    int line = count.line();
    for (int i = 1; i <= nk; ++i) {
        free_read r(parameter.file_num, file, "k vector " + std::to_string(i), line);
        r.real(); // the leading value is not used
        for (int c = 1; c <= 3; ++c)
            at1(at1(k, i), c) = r.real();
        r.finish();
        line = r.line();
    }
    close_file(parameter.file_num);
    return k;
}

// Needs the ion and pair tables that read_data fills. There each ind_ref is set to zeros; here it
// is replaced by what check_names returns for the object's names against the reference lists.
void read_reference_names(int n_obj) {
    open_stage_file(parameter.state_file, "READ THE REFERENCE STATE AND COUPLING", "states");
    const std::string_view file = parameter.file_name.trimmed();
    const std::vector<std::string> ref_states =
        read_reference_list(parameter.file_num, file, "states number");
    const std::vector<std::string> ref_couplings =
        read_reference_list(parameter.file_num, file, "couplings number");
    parameter.err = 0;
    // Object 1 is the matrix, so the indices are set for the matrix and for each embedded object.
    for (int obj = 1; obj <= n_obj; ++obj) {
        for (ion_orbit& ion : at1(parameter.ion_data, obj).ion)
            ion.ind_ref = check_names(as_strings(ion.state), ref_states);
        for (pair_coupling& pair : at1(parameter.pair_data, obj).pair)
            pair.ind_ref = check_names(as_strings(pair.coupling), ref_couplings);
    }
    close_file(parameter.file_num);
}

// The file is looked up in strain_path, not in path as the other driver inputs are, and it holds
// one value per atom in the order of the basis.
void read_potential() {
    // Sizes the list for the at1 writes below and drops the values of an earlier read.
    parameter.pot_data.assign(u(parameter.n_basis), 0.0);
    parameter.file_name = joined(parameter.strain_path, parameter.potential_file);
    parameter.file_num = open_file(parameter.file_name.str(), "read", true, false);
    const std::string_view file = parameter.file_name.trimmed();
    int line = 1;
    for (int i = 1; i <= parameter.n_basis; ++i) {
        free_read r(parameter.file_num, file, "potential of atom " + std::to_string(i), line);
        at1(parameter.pot_data, i) = r.real();
        r.finish();
        line = r.line();
    }
    close_file(parameter.file_num);
}

// Starting from the matrix, each embedded object claims atoms by their height z and then gives
// them its own ion names. Objects are handled in rising order, so an atom that two of them cover
// ends with the number of the later one.
void assign_objects(int n_obj) {
    const int n = parameter.n_basis;
    // The third coordinate is a fraction of the third primitive vector, so its length turns it
    // into a height above the start of the matrix. With a start of 10, a length of 50 and a
    // coordinate of 0.2, z is 20.
    const double a3 = norm(at1(parameter.prim, 3));
    std::vector<double> z(u(n));
    for (int j = 1; j <= n; ++j)
        at1(z, j) = at1(parameter.matrix_start, 3) + a3 * at1(at1(parameter.basis.coord, j), 3);
    const std::vector<ion_orbit>& matrix_ions = at1(parameter.ion_data, 1).ion;
    const int n_ions = static_cast<int>(matrix_ions.size());
    for (int obj = 2; obj <= n_obj; ++obj) {
        const std::vector<ion_orbit>& ions = at1(parameter.ion_data, obj).ion;
        // Ion k of the matrix becomes ion k of the object, so the object
        // needs at least as many ions.
        if (static_cast<int>(ions.size()) < n_ions) {
            out::line("");
            out::write("(A,I0,A,I0,A,I0,A)",
                       {"ERROR in the material data of object ", obj - 1, " : it has ",
                        static_cast<int>(ions.size()), " ions, the matrix ", n_ions, "."});
            out::line(
                "An embedded object needs at least as many ions as the matrix, which it replaces in order.");
            out::line("");
            stop();
        }
        // A well is a plain layer between two heights, both ends included, and needs no file.
        // Other objects take separate limits for each atom from their shape file.
        if (at1(parameter.well_flag, obj)) {
            for (int j = 1; j <= n; ++j)
                if (at1(parameter.QW_start, obj) <= at1(z, j) && at1(z, j) <= at1(parameter.QW_end, obj))
                    at1(parameter.basis.object, j) = obj;
        } else {
            parameter.file_name = joined(parameter.path, at1(parameter.shape_file, obj));
            parameter.file_num = open_file(parameter.file_name.str(), "read", true);
            const std::string_view file = parameter.file_name.trimmed();
            int line = 1;
            // Record j belongs to atom j of the basis, so the file needs a record for each atom,
            // also for those outside the object.
            for (int j = 1; j <= n; ++j) {
                free_read r(parameter.file_num, file, "shape of atom " + std::to_string(j), line);
                r.real(); // r1 is not used
                const double r2 = r.real();
                const double r3 = r.real();
                r.finish();
                line = r.line();
                // The lower limit belongs to the object and the upper one does not: with limits 20
                // and 30 an atom at 20 is taken and one at 30 is left.
                if (r2 <= at1(z, j) && at1(z, j) < r3) at1(parameter.basis.object, j) = obj;
            }
            close_file(parameter.file_num);
        }
        // Runs after the atoms are assigned, because it picks them by object number. An atom whose
        // name is not that of matrix ion k is passed over in step k.
        for (int k = 1; k <= n_ions; ++k) {
            const element_name& from = at1(matrix_ions, k).name;
            const element_name& to = at1(ions, k).name;
            for (int j = 1; j <= n; ++j)
                if (at1(parameter.basis.object, j) == obj && at1(parameter.basis.name, j) == from)
                    at1(parameter.basis.name, j) = to;
        }
    }
}

} // namespace sq3::lacewright
