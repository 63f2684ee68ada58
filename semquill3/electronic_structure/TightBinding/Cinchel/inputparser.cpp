/*
 * Reads the tight-binding input files into the cinchel_model and stops the run with a message
 * naming the file when something cannot be read. Scalars and name lists come from namelist groups,
 * per-atom and per-pair numbers from tables whose rows repeat the atom names as a check. The order
 * of calls matters: the lattice gives the atom count and the state and coupling lists give the
 * table widths. The swap table must exist before coupling or distance rows are read, and the
 * coupling table fixes the star counts that the distance table is checked against.
 */
#include "electronic_structure/TightBinding/Cinchel/inputparser.hpp"

#include "electronic_structure/TightBinding/Cinchel/cinchel_files.hpp"
#include "electronic_structure/TightBinding/lacewright/mod_states_and_couplings.hpp"

#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace sq3::cinchel {

namespace {

// Atom, state and coupling names are all held blank-padded to this length, so comparisons have to
// pad the other side as well.
constexpr int name_length = 5;

// A file that cannot be read ends the run here, so callers go on with the text without testing it.
std::string text_of(const std::string& file, std::string_view missing_message) {
    auto t = file_text(file);
    if (!t) {
        out::text(missing_message);
        out::text("file: " + file);
        stop();
    }
    return *t;
}

// The group's failure: its own message lines, then where it failed.
[[noreturn]] void group_failed(std::initializer_list<std::string_view> message, const std::string& file,
                               const nl_outcome& r) {
    for (std::string_view l : message)
        out::text(l);
    out::text("file " + file + ": " + r.detail);
    stop();
}

std::string trimmed(const std::string& s) {
    const auto e = s.find_last_not_of(' ');
    return e == std::string::npos ? std::string() : s.substr(0, e + 1);
}

// Longer strings are cut as well as shorter ones filled: with length 5, "Si" gains three blanks
// and a six-letter name loses its last letter.
std::string padded(std::string s, int length) {
    s.resize(static_cast<std::size_t>(length), ' ');
    return s;
}

// Stops naming the table row that could not be read.
[[noreturn]] void row_failed(std::string_view message, const std::string& file, const table_row& row,
                             std::string_view why) {
    out::text(message);
    out::text("file " + file + ", line " + std::to_string(row.line) + ": " + std::string(why) + ": " +
              trimmed(row.text));
    stop();
}

// The leading "name, number" of a table row; false when not readable.
struct atom_ref {
    std::string name;
    int number = 0;
};

// The range test comes first because the number is used as an index into the names. Both parts
// must agree, which catches tables written for another order of the atoms.
bool atom_is(const cinchel_model& m, const atom_ref& a) {
    return a.number >= 1 && a.number <= m.nbasis &&
           padded(a.name, name_length) == at1(m.basis_names, a.number);
}

// The reals of items from..from + count - 1, kept as before when a slash
// ended the row early; false when an item is missing or not a real.
bool reals(const list_items& li, std::size_t from, int count, std::vector<double>& v) {
    // v needs at least `count` entries. With count 4, the row "1.0 2.0 /" sets v[0] and v[1],
    // keeps v[2] and v[3], and succeeds; without the slash it fails. A failed read may already
    // have replaced the leading values.
    for (int k = 0; k < count; ++k) {
        const std::size_t i = from + static_cast<std::size_t>(k);
        if (i >= li.items.size()) return li.slash;
        if (!parse_real(li.items[i], v[static_cast<std::size_t>(k)])) return false;
    }
    return true;
}

bool atom_item(const list_items& li, std::size_t at, atom_ref& a) {
    // Name and number must both be present; a slash does not excuse a missing one here.
    if (at + 1 >= li.items.size()) return false;
    a.name = li.items[at];
    return parse_int(li.items[at + 1], a.number);
}

// A row "name1 n1 name2 n2 star values..." of the coupling or distance table.
struct pair_row {
    atom_ref a1, a2;
    int star = 0;
    std::vector<double> values;
};

bool read_pair_row(const list_items& li, int nvalues, pair_row& r) {
    // Resizing keeps existing entries, which is what gives a row ended by a slash something to
    // keep; new entries start at zero. The five leading items, two atoms and a star, always have
    // to be written out.
    r.values.resize(static_cast<std::size_t>(nvalues));
    return atom_item(li, 0, r.a1) && atom_item(li, 2, r.a2) && li.items.size() > 4 &&
           parse_int(li.items[4], r.star) && reals(li, 5, nvalues, r.values);
}

// Length of a state or coupling list, 1..most.
int counted(std::span<const std::string> names, int most, std::string_view too_many, std::string_view none) {
    const int n = char_array_nonblank(names);
    if (n > most || n <= 0) {
        out::text(n > most ? too_many : none);
        stop();
    }
    return n;
}

} // namespace

// Both texts have defaults, so a group that leaves one out still prints something. They are
// printed before the status test, which shows what was read even when the group then fails.
// Nothing is stored in a model.
void get_subject(const std::string& parsefile, int debug) {
    const std::string text = text_of(parsefile, "ERROR get_subject,parsefile missing");
    std::string compound = padded("semquill3 tight-binding structure", 60);
    std::string comment = padded("no comment", 80);
    const nl_variable vars[] = {{"compound_name", nl_text{{&compound, 1}, 60}, {}},
                                {"comment", nl_text{{&comment, 1}, 80}, {}}};
    const nl_outcome r = read_group(text, "subject", vars);
    out::print({"compound_name = ", compound});
    out::print({"comment       = ", comment});
    if (r.status != nl_status::ok)
        group_failed({"ERROR get_subject, namelist subject missing"}, parsefile, r);
    if (debug >= 1) {
        out::line("");
        out::write("(1x,a)", {compound});
        out::write("(1x,a)", {comment});
        out::line("");
    }
}

// Everything has a default before the group is read: unit vectors along x, y and z, no fuzzy
// distances and one atom called ATOMX at the origin. A group that names no atoms therefore
// describes a one-atom cell.
void get_lattice(const std::string& parsefile, int debug, cinchel_model& m) {
    const std::string text =
        text_of(parsefile, "ERROR get_lattice: namelist lattice either missing or syntax error");
    // The read buffers have their own size; the atom count is compared with maxbasis_D only after
    // reading, so that an excess gets its own message.
    constexpr int entries = 500;
    std::vector<std::string> names(entries, padded("", name_length));
    names[0] = padded("ATOMX", name_length);
    std::vector<double> basis(3 * entries, 0.0);
    lattice_record& L = m.lattice;
    L.prim1 = {1, 0, 0};
    L.prim2 = {0, 1, 0};
    L.prim3 = {0, 0, 1};
    // nl_logical stores into char, so the flags are read into local chars and turned into bool
    // afterwards.
    char fuzzy = 0, cosy = 0;
    double accuracy = 1.0e-10;
    const nl_variable vars[] = {{"prim1", std::span<double>(L.prim1), {3}},
                                {"prim2", std::span<double>(L.prim2), {3}},
                                {"prim3", std::span<double>(L.prim3), {3}},
                                {"fuzzyequal", nl_logical{{&fuzzy, 1}}, {}},
                                {"accuracy", std::span<double>(&accuracy, 1), {}},
                                {"prim_lattice_cosy", nl_logical{{&cosy, 1}}, {}},
                                {"basis_name", nl_text{names, name_length}, {entries}},
                                {"basis", std::span<double>(basis), {3, entries}}};
    const nl_outcome r = read_group(text, "lattice", vars);
    if (r.status != nl_status::ok)
        group_failed({"ERROR get_lattice: namelist lattice either missing or syntax error"}, parsefile, r);
    const int nbasis = char_array_nonblank(names);
    if (nbasis > maxbasis_D) {
        out::text("ERROR get_lattice too many basisatoms:");
        out::text("nr_basisatoms > maxbasis_D ");
        out::print({"nr_basisatoms = ", nbasis});
        out::print({"maxbasis_D    = ", maxbasis_D});
        out::text("Increase maxbasis_D in MODULE cinchel_parameters.");
        stop();
    }
    // Only the first nbasis names and positions are kept; the rest of the buffers is padding.
    m.nbasis = nbasis;
    m.basis_names.assign(names.begin(), names.begin() + nbasis);
    L.basis.resize(static_cast<std::size_t>(nbasis));
    // The group fills `basis` with the coordinate running fastest: x of atom 2 is entry 3 * 1 + 1
    // = 4.
    for (int a = 1; a <= nbasis; ++a)
        for (int c = 1; c <= 3; ++c)
            at1(at1(L.basis, a), c) = at1(basis, 3 * (a - 1) + c);
    L.fuzzyequal = fuzzy != 0;
    L.prim_lattice_cosy = cosy != 0;
    m.accuracy = accuracy;
    if (debug >= 1) {
        out::write("(1x,'prim. lattice vectors in AA...',3f10.5/1x,30x,3f10.5/1x,30x,3f10.5/"
                   "1x,'fuzzy distance model...',l7/1x,'acceptable deviation in percent...',e15.5)",
                   {L.prim1[0], L.prim1[1], L.prim1[2], L.prim2[0], L.prim2[1], L.prim2[2], L.prim3[0],
                    L.prim3[1], L.prim3[2], L.fuzzyequal, accuracy});
        out::write("(1x,'basis is in units of prim. latt. vect...',l7/1x,'basis...')", {L.prim_lattice_cosy});
        for (int a = 1; a <= nbasis; ++a) {
            const vec3& p = at1(L.basis, a);
            out::write("(9x,i4,2x,a5,3x,3f10.5/)", {a, at1(m.basis_names, a), p[0], p[1], p[2]});
        }
    }
}

// Two files work together. The state file holds the reference lists, whose order defines the
// internal indices, and the parse file names the states and couplings in use. Later tables have
// their columns in the input order, and state_index and coup_index lead from there to the internal
// numbering.
void get_states_and_couplings(const std::string& statefile, const std::string& parsefile, int debug,
                              cinchel_model& m) {
    const std::string stext = text_of(statefile, "ERROR states_and_couplings, statefile missing");
    int number_state_ref = 0, number_coup_ref = 0;
    std::vector<std::string> state_ref(maxstates_D, padded("", name_length));
    std::vector<std::string> coup_ref(maxcouplings_D, padded("", name_length));
    const nl_variable svars[] = {{"number_state_ref", std::span<int>(&number_state_ref, 1), {}},
                                 {"state_ref_name", nl_text{state_ref, name_length}, {maxstates_D}},
                                 {"number_coup_ref", std::span<int>(&number_coup_ref, 1), {}},
                                 {"coup_ref_name", nl_text{coup_ref, name_length}, {maxcouplings_D}}};
    const nl_outcome s = read_group(stext, "state_description", svars);
    if (s.status != nl_status::ok)
        group_failed({"ERROR get_states_and_couplings, namelist state_description missing or syntax error"},
                     statefile, s);

    const std::string text =
        text_of(parsefile, "ERROR get_states_and.., namelist states_and_couplings missing");
    char relativistic = 0;
    // These buffers are also sized apart from the limits; `counted` compares the number of names
    // with maxstates_D and maxcouplings_D before anything is stored.
    std::vector<std::string> states(100, padded("", name_length));
    std::vector<std::string> coups(200, padded("", name_length));
    const nl_variable vars[] = {{"relativistic", nl_logical{{&relativistic, 1}}, {}},
                                {"state_name", nl_text{states, name_length}, {100}},
                                {"tb_coup_name", nl_text{coups, name_length}, {200}}};
    const nl_outcome r = read_group(text, "states_and_couplings", vars);
    if (r.status != nl_status::ok)
        group_failed({"ERROR get_states_and.., namelist states_and_couplings missing"}, parsefile, r);
    m.relativistic = relativistic != 0;

    const int nstates = counted(states, maxstates_D,
                                "ERROR get_states_and_couplings too many states, max. set by maxstates_D in "
                                "parameter.h and statefile",
                                "ERROR get_states_and_couplings, number_state must be > 0");
    m.nstates = nstates;
    m.state_names.assign(states.begin(), states.begin() + nstates);
    m.state_index = lacewright::check_names(m.state_names, state_ref);
    // The d states have internal indices 6 to 10, so a list that stays at 5 or below sets no_d to
    // 1. One d state is enough to make it 0, and then the d parts of the two-centre and spin-orbit
    // tables are filled.
    m.no_d = std::all_of(m.state_index.begin(), m.state_index.end(), [](int i) { return i <= 5; }) ? 1 : 0;

    const int ncoup = counted(coups, maxcouplings_D,
                              "ERROR get_states_and_couplings too many coupls, max. set by maxcouplings_D in "
                              "parameter.h and statefile",
                              "ERROR get_states_and_couplings, number_coup must be > 0");
    m.ncoup = ncoup;
    m.coup_names.assign(coups.begin(), coups.begin() + ncoup);
    // tb_hamiltonian uses these indices to place each input column in the full parameter set.
    m.coup_index = lacewright::check_names(m.coup_names, coup_ref);
    if (debug >= 1) {
        out::write("(1x,'states included...'/3x,'input index',2x,'internal index',2x,'state')", {});
        for (int a = 1; a <= nstates; ++a)
            out::write("(8x,i5,11x,i5,3x,a10)", {a, at1(m.state_index, a), at1(m.state_names, a)});
        out::write("(1x,'couplings included...'/3x,'input index',2x,'internal index',2x,'coupling')", {});
        for (int k = 1; k <= ncoup; ++k)
            out::write("(8x,i5,11x,i5,3x,a10)", {k, at1(m.coup_index, k), at1(m.coup_names, k)});
    }
}

// Needs the atom and state counts. An atom without a row keeps 99.0 for all its states, and when
// an atom has several rows the last one counts.
void get_tb_onsite_elements(const std::string& parsefile, int debug, cinchel_model& m) {
    m.onsite.allocate({m.nbasis, m.nstates}, 99.0);
    // Declared outside the loop on purpose: a row ended by a slash keeps the remaining values of
    // the row before it, or zeros if it is the first.
    std::vector<double> v(static_cast<std::size_t>(m.nstates), 0.0);
    atom_ref a;
    for (const table_row& row : read_table(parsefile, "tb_onsite_elements")) {
        const list_items li = split_list(row.text);
        if (!atom_item(li, 0, a) || !reals(li, 2, m.nstates, v))
            row_failed("ERROR get_tb_onsite_elements, invalid onsite data", parsefile, row,
                       "row not readable");
        // Checked before the store below, which uses the atom number as a row index.
        if (!atom_is(m, a))
            row_failed("ERROR get_tb_onsite_elements, wrong atom labeling", parsefile, row, "atom " + a.name);
        for (int s = 1; s <= m.nstates; ++s)
            m.onsite(a.number, s) = at1(v, s);
    }
    if (debug >= 1) {
        out::text("on-site TB matrix elements in eV...");
        std::string names = out::sformat("(3x,'#',2x,' atom')", {});
        for (int s = 1; s <= m.nstates; ++s)
            names += out::sformat("(a9)", {at1(m.state_names, s)});
        out::line(names);
        for (int t = 1; t <= m.nbasis; ++t) {
            std::string r = out::sformat("(1x,i3,2x,a5)", {t, at1(m.basis_names, t)});
            for (int s = 1; s <= m.nstates; ++s)
                r += out::sformat("(f9.4)", {m.onsite(t, s)});
            out::line(r);
        }
    }
}

// Filling lambda_p is also what lets tb_hamiltonian form spin-orbit blocks, since it tests whether
// the list is empty. Atoms without a row keep zero in both channels and their blocks are skipped
// in build.
void get_spin_orbit(const std::string& parsefile, int debug, cinchel_model& m) {
    m.lambda_p.assign(static_cast<std::size_t>(m.nbasis), 0.0);
    m.lambda_d.assign(static_cast<std::size_t>(m.nbasis), 0.0);
    std::vector<double> v(2, 0.0);
    atom_ref a;
    for (const table_row& row : read_table(parsefile, "tb_spin_orbit_couplings")) {
        const list_items li = split_list(row.text);
        // The two values are the p and then the d coupling strength, both needed unless a slash
        // ends the row.
        if (!atom_item(li, 0, a) || !reals(li, 2, 2, v))
            row_failed("ERROR get_spin_orbit, invalid spin-orbit data", parsefile, row, "row not readable");
        if (!atom_is(m, a))
            row_failed("ERROR get_tb_onsite_elements, wrong atom labeling", parsefile, row, "atom " + a.name);
        at1(m.lambda_p, a.number) = v[0];
        at1(m.lambda_d, a.number) = v[1];
    }
    if (debug >= 1) {
        out::write(
            "(/1x,'spin-orbit couplings in eV...'/3x,'#',2x,' atom',4x,'L.S with L=1 ',' L.S with L=2')", {});
        for (int t = 1; t <= m.nbasis; ++t)
            out::write("(1x,i3,2x,a5,2f14.4)",
                       {t, at1(m.basis_names, t), at1(m.lambda_p, t), at1(m.lambda_d, t)});
    }
}

// Builds the permutation that reads a coupling row from the other atom's side. "sps" and "pss"
// trade places when the atoms do, while couplings outside the pair list keep theirs. Positions are
// those of the input list, not internal indices, so this has to run after
// get_states_and_couplings.
void swap_basis_pair_couplings(cinchel_model& m) {
    static constexpr std::array<std::array<const char*, 2>, 7> pairs{{{"sps", "pss"},
                                                                      {"sess", "sses"},
                                                                      {"seps", "pses"},
                                                                      {"sds", "dss"},
                                                                      {"pds", "dps"},
                                                                      {"pdp", "dpp"},
                                                                      {"seds", "dses"}}};
    m.swap.resize(maxcouplings_D);
    // Starting from the identity leaves every coupling without a partner mapped to itself.
    for (int k = 1; k <= maxcouplings_D; ++k)
        at1(m.swap, k) = k;
    for (const auto& pr : pairs) {
        int a = 0, b = 0;
        for (int k = 1; k <= m.ncoup; ++k) {
            // The stored names are padded to five characters, so the short literals are padded
            // too; unpadded they would not match.
            if (at1(m.coup_names, k) == padded(pr[0], name_length)) a = k;
            if (at1(m.coup_names, k) == padded(pr[1], name_length)) b = k;
        }
        if (a > 0 && b > 0) {
            // With "sps" third and "pss" fifth in the list, swap(3) = 5 and swap(5) = 3. Applying
            // the permutation twice gives back the original row.
            at1(m.swap, a) = b;
            // A lone partner is refused because turning a row round would then have no column to
            // take the value from.
            at1(m.swap, b) = a;
        } else if (a > 0 || b > 0) {
            out::text("ERROR swap_basis_pair_couplings, sps also requires pss in input");
            out::text(std::string("the coupling list names \"") + (a > 0 ? pr[0] : pr[1]) + "\" without \"" +
                      (a > 0 ? pr[1] : pr[0]) + "\"");
            stop();
        }
    }
}

namespace {

// Checks a coupling or distance row and turns it round so that the larger
// atom number comes first; returns its pair index.
int stored_pair(const cinchel_model& m, pair_row& r, std::string_view warning) {
    // A row for atoms 1 and 2 with sps = 1.8 and pss = 2.0 is stored for the pair (2, 1) with sps
    // = 2.0 and pss = 1.8. Signs are not changed. Only the values are turned; a1 and a2 keep the
    // order of the input. Rows with equal atom numbers are left alone.
    if (r.a1.number < r.a2.number) {
        std::vector<double> turned(r.values.size());
        // r.values must hold exactly the ncoup couplings at this point, in input order; a leading
        // distance would shift every column.
        for (int k = 1; k <= m.ncoup; ++k)
            at1(turned, k) = at1(r.values, at1(m.swap, k));
        r.values = std::move(turned);
        out::print({warning, "swapped coupls for atoms...", r.a1.number, r.a2.number, r.star});
        return pair_index(r.a2.number, r.a1.number);
    }
    return pair_index(r.a1.number, r.a2.number);
}

// Shows the tables as stored, after any turning round, so pairs appear with the larger atom number
// first even if the input had them the other way. Pairs without stars print no line.
void print_pair_rows(const cinchel_model& m, bool distances) {
    std::string names;
    for (int k = 1; k <= m.ncoup; ++k)
        names += out::sformat("(a9)", {at1(m.coup_names, k)});
    out::line("");
    if (distances) {
        out::text("distances and -powers of TB matrix elements...");
        out::line(out::sformat("(3x,'#atom',3x,'#atom',5x,'star',4x,'d_0 ')", {}) + names);
    } else {
        out::text("inter-site TB matrix elements in eV...");
        out::line(out::sformat("(3x,'#atom',3x,'#atom',5x,'star')", {}) + names);
    }
    for (int i = 1; i <= m.nbasis; ++i)
        for (int j = 1; j <= i; ++j) {
            const int p = pair_index(i, j);
            for (int s = 1; s <= at1(m.stars, p); ++s) {
                std::string r = out::sformat("(i4,1x,a5,i4,1x,a5,i4,1x)",
                                             {i, at1(m.basis_names, i), j, at1(m.basis_names, j), s});
                if (distances) r += out::sformat("(f8.4)", {m.distance_0(p, s)});
                for (int k = 1; k <= m.ncoup; ++k)
                    r += out::sformat("(f9.4)", {distances ? m.distance_pow(p, s, k) : m.tb_coup(p, s, k)});
                out::line(r);
            }
        }
}

} // namespace

void get_tb_coupling(const std::string& parsefile, int debug, cinchel_model& m) {
    // The index of the last pair serves as the number of pairs, so the tables cover every i >= j.
    const int npairs = pair_index(m.nbasis, m.nbasis);
    m.stars.assign(static_cast<std::size_t>(std::max(npairs, 0)), 0);
    m.tb_coup.allocate({npairs, maxstar_D, m.ncoup}, 0.0);
    pair_row r;
    for (const table_row& row : read_table(parsefile, "tb_coupling_elements")) {
        const list_items li = split_list(row.text);
        // An unreadable row is echoed both as text and as the items it was split into, which shows
        // where the splitting went differently from what the input meant.
        if (!read_pair_row(li, m.ncoup, r)) {
            out::print({row.position});
            out::line(row.text);
            std::string items;
            for (const std::string& it : li.items)
                items += " " + it;
            out::line(items);
            row_failed("ERROR get_tb_coupling, invalid tb data", parsefile, row, "row not readable");
        }
        if (!atom_is(m, r.a1) || !atom_is(m, r.a2))
            row_failed("ERROR get_tb_coupling, invalid atom name or number", parsefile, row, "atoms");
        // Both star limits are tested before the star is used as an index into stars and tb_coup.
        if (r.star > maxstar_D)
            row_failed("ERROR get_tb_coupling, too many stars requested", parsefile, row,
                       "star " + std::to_string(r.star));
        if (r.star < 1)
            row_failed("ERROR get_tb_coupling, invalid star requested", parsefile, row,
                       "star " + std::to_string(r.star));
        const int p = stored_pair(m, r, "warning in get_tb_coupling, ");
        // The star count of a pair is the highest star named, not the number of rows. Rows for
        // stars 1 and 3 alone give a count of 3, with star 2 present and all its couplings zero.
        at1(m.stars, p) = std::max(at1(m.stars, p), r.star);
        // A repeated pair and star overwrites the earlier row, also when one row is written as (1,
        // 2) and the other as (2, 1).
        for (int k = 1; k <= m.ncoup; ++k)
            m.tb_coup(p, r.star, k) = at1(r.values, k);
    }
    if (debug >= 1) print_pair_rows(m, false);
}

// Must run after get_tb_coupling, whose star counts decide which entries get defaults and which
// rows are accepted. It fills the two tables that tb_hamiltonian needs for the fuzzy distance
// model.
void get_distance_dependence(const std::string& parsefile, int debug, cinchel_model& m) {
    const std::string text =
        text_of(parsefile, "ERROR get_distance_dep.., namelist tb_model_distance missing");
    double power = 0.0;
    const nl_variable vars[] = {{"default_distance_power", std::span<double>(&power, 1), {}}};
    const nl_outcome g = read_group(text, "tb_model_distance", vars);
    if (g.status != nl_status::ok)
        group_failed({"ERROR get_distance_dep.., namelist tb_model_distance missing"}, parsefile, g);
    const int npairs = pair_index(m.nbasis, m.nbasis);
    m.distance_0.allocate({npairs, maxstar_D}, 0.0);
    m.distance_pow.allocate({npairs, maxstar_D, m.ncoup}, 0.0);
    // Every star in use starts with d0 = 1 and the default power, so rows are needed only for
    // exceptions. If the group sets no default, the power is 0 and the scaling factor is 1.
    for (int p = 1; p <= npairs; ++p)
        for (int s = 1; s <= at1(m.stars, p); ++s) {
            m.distance_0(p, s) = 1.0;
            for (int k = 1; k <= m.ncoup; ++k)
                m.distance_pow(p, s, k) = power;
        }
    pair_row r;
    for (const table_row& row : read_table(parsefile, "distance_dependence")) {
        const list_items li = split_list(row.text);
        // One value more than in the coupling table: d0 comes first, then one exponent per
        // coupling.
        if (!read_pair_row(li, m.ncoup + 1, r))
            row_failed("ERROR distance_dependence, invalid dist data", parsefile, row, "row not readable");
        if (!atom_is(m, r.a1) || !atom_is(m, r.a2))
            row_failed("ERROR distance_dependence, invalid atom name or number", parsefile, row, "atoms");
        // The exponents turn round with the atoms; d0 stays first.
        const double d0 = r.values.front();
        // Has to precede stored_pair, which expects the exponents to start at position 1.
        r.values.erase(r.values.begin());
        const int p = stored_pair(m, r, "warning in distance_dependence, ");
        // The limit belongs to the pair, so the test can only follow once stored_pair has given
        // the index. A star beyond those in the coupling table is refused even if it is below
        // maxstar_D.
        if (r.star < 1 || r.star > at1(m.stars, p))
            row_failed("ERROR distance_dependence, invalid star requested", parsefile, row,
                       "star " + std::to_string(r.star));
        m.distance_0(p, r.star) = d0;
        for (int k = 1; k <= m.ncoup; ++k)
            m.distance_pow(p, r.star, k) = at1(r.values, k);
    }
    if (debug >= 1) print_pair_rows(m, true);
}

// Only the first six characters count, so "secondary" is read as "second". Any word other than
// "none", "first" and "second", a blank one included, turns on both derivatives.
void get_derivative(const std::string& word, cinchel_model& m) {
    const std::string w = trimmed(padded(word, 6));
    m.first_derivative = 0;
    m.second_derivative = 0;
    if (w == "none") return;
    if (w == "first")
        m.first_derivative = 1;
    else if (w == "second")
        m.second_derivative = 1;
    else
        m.first_derivative = m.second_derivative = 1;
}

// Replaces whatever k list the model held. The first line carries the count and optionally a
// reference vector; the records follow.
void get_kvectors(const std::string& kfile, int debug, cinchel_model& m) {
    m.k_vectors.clear();
    m.k_path.clear();
    m.k_reference_read = false;
    m.k_reference = {};
    std::ifstream in(kfile);
    // A missing file is no error: the run uses k = 0 alone. k_path stays empty in this case, so it
    // must not be indexed alongside k_vectors.
    if (!in) {
        m.k_vectors.push_back({0, 0, 0});
        if (debug >= 1) out::line(" WARNING - no k-vectorfile found, take k=(0,0,0)");
        return;
    }
    std::string line;
    int nk = 0;
    std::getline(in, line);
    const list_items first = split_list(line);
    // An empty file ends here as well, because the failed getline leaves no items on the line.
    if (first.items.empty() || !parse_int(first.items[0], nk)) {
        out::text("incorrect 1.line kvectorfile");
        out::text("file " + kfile + ", line 1: " + line);
        stop();
    }
    // The reference vector counts only if three readable reals follow the number. Otherwise the
    // flag stays false, and k_reference may be partly filled, so the flag has to be tested first.
    m.k_reference_read = first.items.size() >= 4 && parse_real(first.items[1], m.k_reference[0]) &&
                         parse_real(first.items[2], m.k_reference[1]) &&
                         parse_real(first.items[3], m.k_reference[2]);
    // Tested before the reserve calls, so an absurd count stops with a message and not with a
    // failed allocation.
    if (nk > max_kvectors) {
        out::text("ERROR too many k-vectors in kvectorfile, incr. DIMENSION");
        out::print({"file " + kfile + ": number of k vectors", nk});
        stop();
    }
    // A count of zero or less is accepted and leaves both lists empty, unlike a missing file.
    if (nk <= 0) return;
    m.k_vectors.reserve(static_cast<std::size_t>(nk));
    m.k_path.reserve(static_cast<std::size_t>(nk));
    // Records in list form: the abscissa, then k1, k2, k3; a record may run
    // over several lines.
    int line_no = 1;
    std::vector<std::string> pending;
    for (int k = 1; k <= nk; ++k) {
        pending.clear();
        // Lines are collected until four items are there. "0.1 0.5" followed by "0 0 9" gives
        // abscissa 0.1 and k = (0.5, 0, 0); the surplus 9 is dropped when the next record starts
        // on a new line.
        while (pending.size() < 4) {
            if (!std::getline(in, line)) {
                out::text("incorrect format kvectorfile");
                out::text("file " + kfile + ": k vector " + std::to_string(k) +
                          " missing at the end of the file");
                stop();
            }
            ++line_no;
            for (std::string& it : split_list(line).items)
                pending.push_back(std::move(it));
        }
        vec3 v{};
        double x = 0;
        if (!parse_real(pending[0], x) || !parse_real(pending[1], v[0]) || !parse_real(pending[2], v[1]) ||
            !parse_real(pending[3], v[2])) {
            out::text("incorrect format kvectorfile");
            out::text("file " + kfile + ", line " + std::to_string(line_no) + ": " + line);
            stop();
        }
        // Vector and abscissa are stored together only after all four numbers were read, which
        // keeps the two lists in step.
        m.k_vectors.push_back(v);
        m.k_path.push_back(x);
    }
}

} // namespace sq3::cinchel
