// The parse file and the material data files of the engine.
#include "electronic_structure/TightBinding/lacewright/input_data.hpp"

#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "electronic_structure/TightBinding/lacewright/errors.hpp"
#include "electronic_structure/TightBinding/lacewright/input_output.hpp"
#include "electronic_structure/TightBinding/lacewright/lists.hpp"
#include "electronic_structure/TightBinding/lacewright/mod_states_and_couplings.hpp"
#include "electronic_structure/TightBinding/lacewright/read_tight_binding_params.hpp"

#include <string>

namespace sq3::lacewright {

// Holds the parent file names and the disorder parameters between read_parse, which fills them,
// and read_data, which uses them.
input_data_state input_data;

// Replaces the whole state by a fresh one. This matters for a repeated read, because
// allocate_object_table stops the run when a table still has entries.
void reset_input_data() {
    input_data = input_data_state{};
}

namespace {

// Constructing this object hands the reset function to the run-state registry, so nothing has to
// call it by name.
const run_state::registrar registered{reset_input_data};

namespace ctb = control_tight_binding;

// Only for counts that are known not to be negative; a negative one would wrap to a huge size.
std::size_t u(int i) {
    return static_cast<std::size_t>(i);
}

// The digits without padding, because the result is set into labels such as "pair 3 =" that have
// to match the text of the file.
std::string number(int n) {
    return std::string(fortran_text::trim(int_to_char(n)));
}

// The file that messages name: the parse file or the current data file.
std::string_view current_file() {
    // For the parse file this includes the directory. For a material file it is the bare name,
    // since read_data keeps the full one in long_file_name.
    return parameter.file_name.trimmed();
}

// Finds `label` (read_format); a missing label stops the run. With
// same_line the value follows the label on its line, else on the next one.
void find(const std::string& label, bool same_line) {
    // The label is kept in read_format because reader() names it in its messages, so each reader()
    // call has to follow the find() it belongs to.
    parameter.read_format = label;
    parameter.error = label_in_file(parameter.file_num, label, same_line ? "no" : "");
    if (parameter.error) read_errors("missing", current_file(), label);
}

// The free-format read that starts where find() left the file.
free_read reader(bool same_line) {
    const int line = label_line(parameter.file_num) + (same_line ? 0 : 1);
    return free_read(parameter.file_num, current_file(), parameter.read_format.trimmed(), line);
}

// Takes one number behind the label, or from the next line when same_line is false. A missing
// label ends the run in find().
double real_after(const std::string& label, bool same_line = true) {
    find(label, same_line);
    return reader(same_line).real();
}

// A count that may not be negative.
int count_in_file(const std::string& label) {
    // Callers size their lists with the result, so a negative count stops here. Zero is accepted
    // and leaves those lists empty.
    const int n = int_in_file(current_file(), parameter.file_num, label);
    if (n < 0) {
        out::line("");
        out::write("(3A)", {"DATA ERROR in file '", current_file(), "' :"});
        out::write("(3A,I0,A)", {"data '", label, "' : the count ", n, " is negative."});
        out::line("");
        stop();
    }
    return n;
}

// A text value behind `label`; an unreadable one is a `kind` error.
std::string text_after(const std::string& label, std::size_t width, std::string_view kind) {
    // The error call does not return, so the result is a value that was read.
    find(label, true);
    std::string value;
    if (!reader(true).try_text(value, width)) read_errors(kind, current_file(), label);
    return value;
}

// n lists of `count` empty elements each, stopping when the list is still set.
template <class T> void allocate_object_table(std::vector<T>& v, int n, std::string_view name) {
    // Entries left from an earlier read are reported as an allocation error instead of being
    // overwritten. Otherwise the table gets one default element per object, with element 1 for the
    // matrix.
    if (!v.empty()) alloc_error("input_data", "read_parse", name);
    v.assign(u(n), T{});
}

// Moves the keyword settings into the engine's parameters. Settings that depend on a switch are
// copied only when the switch is on; otherwise the engine's field keeps the value it had.
void copy_settings() {
    parameter.relat = ctb::relativisticl;
    parameter.max_near = ctb::nearest_neighbors_order;
    parameter.alloy_flag = false;
    // One alloy among the matrix and the objects is enough to set the flag for the run, so
    // is_alloy has to be filled before this function is called.
    for (const bool a : parameter.is_alloy)
        parameter.alloy_flag = parameter.alloy_flag || a;
    if (parameter.alloy_flag) {
        // The random treatment is looked at only when there is an alloy, and the number of steps
        // only when that treatment is on.
        parameter.alloy_random = ctb::random_alloyl;
        if (parameter.alloy_random) parameter.n_alloy = ctb::number_of_alloy_loops;
    }
    parameter.periodic_bc = ctb::periodic_boundariesc;
    parameter.fuzzy = ctb::floating_distancel;
    parameter.accur = ctb::nearest_distance_accuracy;
    parameter.k_file = ctb::k_vector_filenamec;
    parameter.sparse_format = ctb::sparse_matrix_formatc;
    parameter.index_file = ctb::sparse_matrix_index_filec;
    parameter.ham_file = ctb::sparse_matrix_values_filec;
    parameter.basis_flag = ctb::basis_output_flag;
    parameter.basis_file = ctb::xmol_basis_filenamec;
    // Flag 2 takes the coordinate file and the strain directory, flag 4 the directory alone.
    if (parameter.basis_flag == 2) parameter.basis_coord_file = ctb::basis_coord_filenamec;
    if (parameter.basis_flag == 2 || parameter.basis_flag == 4)
        parameter.strain_path = ctb::tb_strain_directoryc;
    parameter.potential_flag = ctb::tb_potentiall;
    if (parameter.potential_flag) parameter.potential_file = ctb::tb_potential_filenamec;
    parameter.diag_flag = ctb::diagonalizationl;
    // The driver writes the eigenvalues file in every run, so its name is
    // taken also when nothing is diagonalised.
    parameter.eigenvalues_file = ctb::eigenvalues_filenamec;
    // Everything below belongs to the eigenvalue solver and is left alone when nothing is
    // diagonalised.
    if (!parameter.diag_flag) return;
    parameter.diag_method = ctb::diagonalization_methodc;
    parameter.tolerance = ctb::diagonalization_tolerance;
    parameter.num_ev = ctb::number_of_eigenvalues;
    parameter.max_iterations = ctb::max_no_of_iterations;
    // Davidson works from one guess energy and can also write eigenstates; Lanczos takes a guess
    // for each band edge that is switched on. Another method name copies nothing more.
    if (parameter.diag_method == "davidson") {
        parameter.sigma = ctb::guess_energy_value;
        parameter.eigenstates_flag = ctb::eigenstatesl;
        if (parameter.eigenstates_flag) parameter.eigenstates_file = ctb::eigenstates_filenamec;
    } else if (parameter.diag_method == "lanczos") {
        parameter.conduction_flag = ctb::conductionl;
        if (parameter.conduction_flag) parameter.lambda_conduction = ctb::conduction_guess;
        parameter.valence_flag = ctb::valencel;
        if (parameter.valence_flag) parameter.lambda_valence = ctb::valence_guess;
    }
}

// Prints from the copied parameters, so it has to come after copy_settings(). The first name is
// the matrix, which is why the number of objects is one less than the number of names.
void print_system(const std::vector<std::string>& object_name) {
    const int n = static_cast<int>(object_name.size());
    stage_title("SYSTEM DESCRIPTION :");
    out::line("");
    out::line("");
    out::write("(2A)", {"  MATRIX : ", fortran_text::trim(at1(object_name, 1))});
    out::line("");
    constexpr std::array<std::string_view, 3> axes{" Angstrom along x ( 1 ) ", " Angstrom along y ( 2 ) ",
                                                   " Angstrom along z ( 3 ) "};
    // The size is the end minus the start on each axis, so a matrix from -10 to 46.5 is shown as
    // 56.5000.
    for (int d = 1; d <= 3; ++d)
        out::write("(A,F10.4,A)",
                   {"  => ", at1(parameter.matrix_end, d) - at1(parameter.matrix_start, d), at1(axes, d)});
    out::line("");
    out::write("(A," + int_format(n - 1) + ",A)", {"  INCLUDING ", n - 1, " OBJECTS"});
    out::line("");
    for (int k = 1; k <= n - 1; ++k) {
        out::line("");
        out::write("(A," + int_format(k) + ",2A)",
                   {" object ", k, " : ", fortran_text::trim(at1(object_name, k + 1))});
    }
    out::line("");
    out::line("PROGRAM PARAMETERS :");
    out::line("");
    if (parameter.fuzzy) {
        out::line("");
        out::write("(A,F6.2,A)", {"  => strain deviations included with ", parameter.accur,
                                  " % accuracy for the atomic positions."});
    }
    if (parameter.relat) {
        out::line("");
        out::line("  => spin-orbit interaction included.");
    }
    out::line("");
    out::write("(3A)", {"  => ", parameter.periodic_bc.trimmed(), " periodic boundary conditions."});
    // Without the random treatment the alloys are reported as averaged (VCA); a run without alloys
    // prints neither line.
    if (parameter.alloy_flag) {
        out::line("");
        if (parameter.alloy_random)
            out::write("(A," + int_format(parameter.n_alloy) + ",A)",
                       {"  => random distribution of atoms in alloys with ", parameter.n_alloy, " steps."});
        else
            out::line("  => alloys treated in the VCA approximation.");
        out::line("");
    }
}

// The parent material files of one object: the count and the file names.
void read_parent_files(int e, const std::string& count_label, const std::string& suffix) {
    // The index e counts the matrix as 1, while the labels count embedded objects from 1. For e =
    // 3 the caller passes the suffix " in object 2", and the first name is looked up as "parent
    // material file 1 in object 2 =".
    const int m = count_in_file(count_label);
    const bool alloy = at1(parameter.is_alloy, e);
    if (alloy && m != 2) {
        // The averaging works on exactly two parents.
        out::line("");
        out::write("(3A)", {"DATA ERROR in file '", current_file(), "' :"});
        out::write("(3A,I0,A)", {"data '", count_label,
                                 "' : an alloy needs exactly 2 parent material files, not ", m, "."});
        out::line("");
        stop();
    }
    // The list is sized before the names are read, as at1 writes to elements that exist.
    strings& files = at1(input_data.object_file, e);
    files.files.assign(u(m), fixed_text<200>{});
    for (int j = 1; j <= m; ++j)
        at1(files.files, j) =
            text_after("parent material file " + number(j) + suffix + " =", 200, "bad file");
}

} // namespace

// Here n counts the matrix and the embedded objects together and has to be at least 1, since
// element 1 is filled in every case. The tables are set up first, then filled for the matrix and
// for each object, and the settings are copied last.
void read_parse(int n) {
    parameter.file_name = std::string(parameter.path.trimmed()) + std::string(parameter.parse_file.trimmed());
    parameter.file_num = open_file(parameter.file_name.str(), "read", true);
    out::line("");
    out::line("Reading data from the parse file ...");

    std::vector<std::string> object_name(u(n));
    allocate_object_table(input_data.object_file, n, "object_file");
    allocate_object_table(parameter.shape_file, n, "shape_file");
    allocate_object_table(parameter.well_flag, n, "well_flag");
    allocate_object_table(parameter.QW_start, n, "QW_start");
    allocate_object_table(parameter.QW_end, n, "QW_end");
    allocate_object_table(parameter.u_par, n, "u_par");
    allocate_object_table(parameter.ion_data, n, "ion_data");
    allocate_object_table(parameter.pair_data, n, "pair_data");
    allocate_object_table(parameter.is_alloy, n, "is_alloy");
    allocate_object_table(input_data.disorder_param, n, "disorder_param");
    allocate_object_table(parameter.alloy_conc, n, "alloy_conc");

    at1(object_name, 1) = text_after("supercell =", 20, "bad name");
    at1(parameter.is_alloy, 1) = flag_in_file(current_file(), parameter.file_num, "is an alloy");
    // Only an alloy has to give a concentration and a disorder parameter; for other materials the
    // labels are not looked up and the values stay 0.
    if (at1(parameter.is_alloy, 1)) {
        at1(parameter.alloy_conc, 1) = real_after("alloy concentration =");
        at1(input_data.disorder_param, 1) = real_after("disorder parameter =");
    }
    read_parent_files(1, "number of parent materials", "");
    at1(parameter.shape_file, 1) = text_after("shape file =", 100, "bad file");
    // The extent of the matrix comes from the keyword settings, not from the parse file.
    parameter.matrix_start = ctb::supercell_start;
    parameter.matrix_end = ctb::supercell_end;

    // In the file the objects are numbered from 1 by k; in the tables they follow the matrix, so
    // object k is element k + 1.
    for (int k = 1; k <= n - 1; ++k) {
        const int e = k + 1;
        const std::string ks = number(k);
        at1(object_name, e) = text_after("object " + ks + " =", 20, "bad name");
        at1(parameter.is_alloy, e) =
            flag_in_file(current_file(), parameter.file_num, "object " + ks + " is an alloy");
        if (at1(parameter.is_alloy, e)) {
            at1(parameter.alloy_conc, e) = real_after("alloy concentration in object " + ks + " =");
            at1(input_data.disorder_param, e) = real_after("disorder parameter in object " + ks + " =");
        }
        read_parent_files(e, "number of parent materials in object " + ks, " in object " + ks);
        at1(parameter.well_flag, e) = flag_in_file(current_file(), parameter.file_num, "well flag " + ks);
        // Both limits are read whatever the well flag says, so "well start 1 =" and "well end 1 ="
        // must be present also for an object that is not a well.
        for (const bool start : {true, false}) {
            const std::string label = std::string(start ? "well start " : "well end ") + ks + " =";
            find(label, true);
            double value = 0.0;
            if (!reader(true).try_real(value)) read_errors("bad point", current_file(), label);
            (start ? at1(parameter.QW_start, e) : at1(parameter.QW_end, e)) = value;
        }
        // The entry is required for a well too, although assign_objects() opens the file only when
        // the well flag is off.
        at1(parameter.shape_file, e) = text_after("shape file " + ks + " =", 100, "bad file");
    }
    // Called once the alloy flags of all objects are known, because it combines them into one.
    copy_settings();
    close_file(parameter.file_num);
    print_system(object_name);
}

// Only for the lattice type "hex" is the label looked up and required; other types give 0 and
// their files may leave it out.
double read_lattice(std::string_view lattice_type) {
    if (fortran_text::trim(lattice_type) != "hex") return 0.0;
    return real_after("u_parameter =");
}

// For each pair this reads a header with two ion names, the number of couplings and the order,
// then a block with one coupling per line, then the reference distance. The table's earlier
// content is replaced.
void read_pairs(mat_pair_coupling& table) {
    const int p = count_in_file("number of pairs");
    table.pair.assign(u(p), pair_coupling{});
    for (int i = 1; i <= p; ++i) {
        pair_coupling& r = at1(table.pair, i);
        find("pair " + number(i) + " =", true);
        free_read line = reader(true);
        std::string a;
        std::string b;
        int c = 0;
        int order = 0;
        // The four values are read from left to right and the first failure ends the run. A
        // negative coupling count is refused here too, because it sizes the lists below.
        if (!line.try_text(a, 2) || !line.try_text(b, 2) || !line.try_integer(c) ||
            !line.try_integer(order) || c < 0)
            read_errors("bad pairs", current_file(), "pairs");
        r.ions = {element_name(a), element_name(b)};
        r.order = order;
        // The name, energy and distance lists have the same length c, so entry k of each describes
        // the same coupling.
        r.coupling.emplace(u(c));
        r.energy.emplace(u(c), 0.0);
        r.dist.emplace(u(c), 0.0);
        // Zeros hold the place until read_reference_names() sets the indices.
        r.ind_ref.assign(u(c), 0);
        // Later labels are built from the ion names and the order, not from the index i. A pair of
        // Ga and As with order 2 is looked up as "Ga As coupling 2", so pairs of the same ions are
        // told apart by their order.
        const std::string names =
            std::string(at1(r.ions, 1).trimmed()) + " " + std::string(at1(r.ions, 2).trimmed());
        find(names + " coupling " + number(order), false);
        // The block starts on the line below its label, and each finished read gives the start of
        // the next.
        int next_line = label_line(parameter.file_num) + 1;
        for (int k = 1; k <= c; ++k) {
            // Each coupling stands on its own line.
            free_read coupling(parameter.file_num, current_file(), parameter.read_format.trimmed(),
                               next_line);
            at1(*r.coupling, k) = coupling.text(5);
            at1(*r.energy, k) = coupling.real();
            at1(*r.dist, k) = coupling.real();
            coupling.finish();
            next_line = coupling.line();
        }
        r.ref_dist = real_after(names + " pair reference distance " + number(order) + " =");
    }
}

// The counts and names of all ions come first, because they size the lists and form the labels of
// the blocks that follow. Then each ion gets its offset, its onsite energies and, with spin-orbit
// interaction, those parameters, and the orbitals are expanded into single states.
void read_states(mat_ion_orbit& table) {
    const int n = count_in_file("number of ions");
    table.ion.assign(u(n), ion_orbit{});
    std::vector<int> n_orb(u(n), 0);
    // Left empty without spin-orbit interaction, when the counts are not read either.
    std::vector<int> n_so_orb(u(parameter.relat ? n : 0), 0);
    // One reader takes the n counts behind the label in the order of the ions. Each is checked at
    // once, since it becomes a list size later.
    auto read_counts = [n](const std::string& label, std::vector<int>& counts) {
        find(label, true);
        free_read r = reader(true);
        for (int h = 1; h <= n; ++h) {
            at1(counts, h) = r.integer();
            if (at1(counts, h) < 0) {
                out::line("");
                out::write("(3A)", {"DATA ERROR in file '", current_file(), "' :"});
                out::write("(3A,I0,A,I0,A)", {"data '", label, "' : the count ", at1(counts, h), " of ion ",
                                              h, " is negative."});
                out::line("");
                stop();
            }
        }
    };
    read_counts("number of orbitals per ion =", n_orb);
    if (parameter.relat) read_counts("number of spin-orbit parameters per ion =", n_so_orb);
    // The names are needed before the loop below, whose labels begin with them, such as "Ga offset
    // =".
    find("ions =", true);
    {
        free_read r = reader(true);
        for (int h = 1; h <= n; ++h)
            at1(table.ion, h).name = r.text(2);
    }
    for (int h = 1; h <= n; ++h) {
        ion_orbit& ion = at1(table.ion, h);
        const std::string name(ion.name.trimmed());
        const int m = at1(n_orb, h);
        std::vector<std::string> orb(u(m));
        std::vector<double> energy(u(m), 0.0);
        std::vector<int> deg(u(m), 0);
        // Added to each onsite energy of this ion when the energies are expanded; the spin-orbit
        // parameters are stored without it.
        const double offset = real_after(name + " offset =");
        find(name + " onsite", true);
        {
            // One reader takes m groups of orbital name, energy and degeneracy, so the groups
            // follow one another behind a single label.
            free_read r = reader(true);
            for (int i = 1; i <= m; ++i) {
                at1(orb, i) = r.text(3);
                at1(energy, i) = r.real();
                at1(deg, i) = r.integer();
            }
        }
        // Energies are expanded by degeneracy and names by orbital, so the
        // two must agree for the lists to line up.
        int t = 0;
        for (int i = 1; i <= m; ++i) {
            // A result of 0 stands for a name that is not known. It is tested separately, so that
            // a degeneracy of 0 in the file cannot match it.
            const int expected = orbital_state_count(at1(orb, i));
            if (expected == 0 || expected != at1(deg, i)) {
                out::line("");
                out::write("(3A)", {"DATA ERROR in file '", current_file(), "' :"});
                if (expected == 0)
                    out::write("(5A)", {"ion '", name, "', orbital '", at1(orb, i),
                                        "' : unknown orbital name (s, s*, p, d, d12 or d15)."});
                else
                    out::write("(5A,I0,A,I0,A)",
                               {"ion '", name, "', orbital '", at1(orb, i), "' : degeneracy ", at1(deg, i),
                                " differs from the ", expected, " states of the orbital."});
                out::line("");
                stop();
            }
            // The sum is the number of states of the ion: degeneracies 1 and 3 give t = 4, the
            // length of the energy, state and index lists.
            t += at1(deg, i);
        }
        // These values start on the line below their label. Without the interaction so_orb and
        // so_energy are not filled here.
        if (parameter.relat) {
            const int s = at1(n_so_orb, h);
            find(name + " spin orbit", false);
            free_read r = reader(false);
            ion.so_orb.emplace(u(s));
            ion.so_energy.emplace(u(s), 0.0);
            for (int i = 1; i <= s; ++i) {
                at1(*ion.so_orb, i) = r.text(1);
                at1(*ion.so_energy, i) = r.real();
            }
        }
        ion.energy.emplace();
        ion.energy->reserve(u(t));
        // Each energy is repeated once per state, with the offset added. An offset of 0.5 with
        // -8.0 (degeneracy 1) and 1.0 (degeneracy 3) gives -7.5, 1.5, 1.5, 1.5.
        for (int i = 1; i <= m; ++i)
            for (int k = 1; k <= at1(deg, i); ++k)
                ion.energy->push_back(at1(energy, i) + offset);
        ion.state.emplace(u(t));
        // The names are expanded from the same orbital list in the t slots made above, so that
        // state i belongs to energy i.
        states_sym(*ion.state, orb);
        // The reference indices stay 0 until read_reference_names() replaces them.
        ion.ind_ref.assign(u(t), 0);
    }
}

// The parse file comes first because it names the material files of each object. An object that is
// no alloy is read straight into its final tables; an alloy's two parents are read into temporary
// ones and then mixed.
void read_data(std::string_view lattice_type, int n) {
    stage_title("READ THE PARSE DATA");
    read_parse(n);
    stage_title("READ THE MATERIAL DATA");
    out::line("");
    for (int o = 1; o <= n; ++o) {
        const strings& files = at1(input_data.object_file, o);
        const int f = static_cast<int>(files.files.size());
        const bool alloy = at1(parameter.is_alloy, o);
        // These stay empty for an object that is no alloy.
        std::vector<mat_ion_orbit> mat_ion_data(u(alloy ? f : 0));
        std::vector<mat_pair_coupling> mat_pair_data(u(alloy ? f : 0));
        // Two places are enough, because read_parent_files() stops an alloy with any other number
        // of parents.
        std::array<double, 2> parent_u{};
        for (int j = 1; j <= f; ++j) {
            // The short name serves the messages and the long one opens the file. Both change with
            // each file, so messages name the one being read.
            parameter.file_name = at1(files.files, j).trimmed();
            parameter.long_file_name =
                std::string(parameter.path.trimmed()) + std::string(parameter.file_name.trimmed());
            parameter.file_num = open_file(parameter.long_file_name.str(), "read", true);
            out::line("");
            out::line("Reading data from file ...");
            if (alloy) {
                read_states(at1(mat_ion_data, j));
                read_pairs(at1(mat_pair_data, j));
                at1(parent_u, j) = read_lattice(lattice_type);
            } else {
                // Each file replaces the whole table, so with several files the last one counts.
                read_states(at1(parameter.ion_data, o));
                read_pairs(at1(parameter.pair_data, o));
                at1(parameter.u_par, o) = read_lattice(lattice_type);
            }
            // The two hydrogen values are taken from the matrix files alone, each from the line
            // below its label. When the matrix is an alloy, those of the second parent remain.
            if (o == 1) {
                parameter.d_h = real_after("saturated bond length", false);
                parameter.e_h = real_after("onsite H energy", false);
            }
            close_file(parameter.file_num);
        }
        if (alloy) {
            // Comes before the mixing, which combines the tables of the two parents.
            check_alloy_parents(mat_ion_data, mat_pair_data, files);
            const double x = at1(parameter.alloy_conc, o);
            const double b = at1(input_data.disorder_param, o);
            mat_ion_orbit& ions = at1(parameter.ion_data, o);
            ions.ion.assign(u(alloy_ion_count(mat_ion_data)), ion_orbit{});
            // Both calls share this counter, the ions common to the parents being handled first.
            // The list has its full length before either call.
            int counter = 0;
            alloy_states_common(ions, mat_ion_data, counter, x, b);
            alloy_states_uncommon(ions, mat_ion_data, counter, x, b);
            alloy_pairs(at1(parameter.pair_data, o), mat_pair_data, x, b);
            // Linear in the concentration, with x as the weight of the second parent: x = 0.25
            // with 0.375 and 0.383 gives 0.377.
            at1(parameter.u_par, o) = x * at1(parent_u, 2) + (1.0 - x) * at1(parent_u, 1);
        }
        // Written once the tables are final, so for an alloy the lists show the mixed values, not
        // those of the parents.
        write_list_ion_orbit(at1(parameter.ion_data, o));
        write_list_pair_coupling(at1(parameter.pair_data, o));
    }
    // The file names have no further use once the materials are read; the disorder parameters are
    // kept.
    input_data.object_file.clear();
}

} // namespace sq3::lacewright
