/*
 * Loads the tight-binding parameters of a fixed list of compounds from two text files into tables
 * indexed by atom numbers. A small free-format reader delivers names and numbers, and slot lists
 * say which table element each number of a record goes to. Both files go through the same routine,
 * which also compares the atom names read with the built-in ones, so a file in another order stops
 * the run. Afterwards, values that belong to the pair as a whole are mirrored, so that later
 * averages may look them up from either atom.
 */
#include "electronic_structure/TightBinding/Rashba_to_Cinchel/materials.hpp"

#include "common/fortran_text.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"

#include <charconv>
#include <cmath>
#include <fstream>
#include <optional>
#include <span>
#include <vector>

namespace sq3::tb_params {

// Both are 0 until materialinput has run; they bound the loop over compounds in layerparams.
int nr_cations = 0;
int nr_anions = 0;

// (cation, anion) and (anion, cation) are separate elements. For on-site quantities the first
// index is the atom that carries the value; for couplings between two different orbitals it is the
// atom with the first orbital.
table c11m, c12m, a0m, natm, esm, epm, esem, edmt2, edme, davm, sssm, spsm, ppsm, pppm, sesesm, sessm, sepsm,
    sdsm, pdsm, pdpm, sedsm, ddsm, ddpm, dddm, so_pm, so_dm, so_ppm, topvalm, ecgammam;
table eta_sssm, eta_spsm, eta_ppsm, eta_pppm, eta_sesesm, eta_sessm, eta_sepsm, eta_sdsm, eta_pdsm, eta_pdpm,
    eta_sedsm, eta_ddsm, eta_ddpm, eta_dddm, bdeffm;
table a_vertm;

namespace {
// reset reaches the tables through this list alone, so a table added above must be entered here
// too, or it keeps its values from an earlier run.
table* const all_tables[] = {
    &c11m,     &c12m,     &a0m,      &natm,      &esm,      &epm,      &esem,       &edmt2,     &edme,
    &davm,     &sssm,     &spsm,     &ppsm,      &pppm,     &sesesm,   &sessm,      &sepsm,     &sdsm,
    &pdsm,     &pdpm,     &sedsm,    &ddsm,      &ddpm,     &dddm,     &so_pm,      &so_dm,     &so_ppm,
    &topvalm,  &ecgammam, &eta_sssm, &eta_spsm,  &eta_ppsm, &eta_pppm, &eta_sesesm, &eta_sessm, &eta_sepsm,
    &eta_sdsm, &eta_pdsm, &eta_pdpm, &eta_sedsm, &eta_ddsm, &eta_ddpm, &eta_dddm,   &bdeffm,    &a_vertm};
const run_state::registrar registered{reset};
} // namespace

// Also clears a_vertm, which layerparams fills, so layerparams has to run again after each
// materialinput.
void reset() {
    nr_cations = nr_anions = 0;
    for (table* t : all_tables)
        t->clear();
}

} // namespace sq3::tb_params

namespace sq3::mod_materialinput {

namespace {

namespace tp = tb_params;

// Where a value of a record goes: its table and whether it is element (c,a)
// or the transposed element (a,c).
struct slot {
    tp::table* t;
    bool anion_first;
};

// The order is the order of the numbers in a record of the material file. Exchanging two entries
// would send values to the wrong tables without any message, since the reader checks only that
// they are numbers. A table listed twice has its own value for each index order; one listed once
// is mirrored later.
const slot material_slots[] = {
    {&tp::c11m, false},  {&tp::c12m, false},   {&tp::a0m, false},     {&tp::natm, false},
    {&tp::natm, true},   {&tp::esm, false},    {&tp::epm, false},     {&tp::esem, false},
    {&tp::edmt2, false}, {&tp::edme, false},   {&tp::esm, true},      {&tp::epm, true},
    {&tp::esem, true},   {&tp::edmt2, true},   {&tp::edme, true},     {&tp::davm, false},
    {&tp::sssm, false},  {&tp::spsm, false},   {&tp::spsm, true},     {&tp::ppsm, false},
    {&tp::pppm, false},  {&tp::sesesm, false}, {&tp::sessm, false},   {&tp::sessm, true},
    {&tp::sepsm, false}, {&tp::sepsm, true},   {&tp::sdsm, false},    {&tp::sdsm, true},
    {&tp::pdsm, false},  {&tp::pdsm, true},    {&tp::pdpm, false},    {&tp::pdpm, true},
    {&tp::sedsm, false}, {&tp::sedsm, true},   {&tp::ddsm, false},    {&tp::ddpm, false},
    {&tp::dddm, false},  {&tp::so_pm, false},  {&tp::so_pm, true},    {&tp::so_dm, false},
    {&tp::so_dm, true},  {&tp::so_ppm, false}, {&tp::topvalm, false}, {&tp::ecgammam, false}};
// Fixes the record length: one entry more or less would shift the reading of a record.
static_assert(std::size(material_slots) == 44);

const slot distance_slots[] = {
    {&tp::eta_sssm, false},  {&tp::eta_spsm, false},   {&tp::eta_spsm, true},   {&tp::eta_ppsm, false},
    {&tp::eta_pppm, false},  {&tp::eta_sesesm, false}, {&tp::eta_sessm, false}, {&tp::eta_sessm, true},
    {&tp::eta_sepsm, false}, {&tp::eta_sepsm, true},   {&tp::eta_sdsm, false},  {&tp::eta_sdsm, true},
    {&tp::eta_pdsm, false},  {&tp::eta_pdsm, true},    {&tp::eta_pdpm, false},  {&tp::eta_pdpm, true},
    {&tp::eta_sedsm, false}, {&tp::eta_sedsm, true},   {&tp::eta_ddsm, false},  {&tp::eta_ddpm, false},
    {&tp::eta_dddm, false},  {&tp::bdeffm, false}};
static_assert(std::size(distance_slots) == 22);

// The compounds of both files in their order, with the block each belongs
// to (0 III-V, 1 group IV, 2 vacancy, 3 II-VI).
struct compound {
    int cation, anion, block;
};
// Atoms pair only within their own group, such as 1 to 3 with 11 to 13, so many elements of the
// tables receive no value from the files.
const compound compounds[] = {{1, 11, 0}, {1, 12, 0}, {1, 13, 0}, {2, 11, 0}, {2, 12, 0}, {2, 13, 0},
                              {3, 11, 0}, {3, 12, 0}, {3, 13, 0}, {4, 14, 1}, {4, 15, 1}, {5, 14, 1},
                              {5, 15, 1}, {6, 16, 2}, {7, 17, 3}, {7, 18, 3}, {7, 19, 3}, {8, 17, 3},
                              {8, 18, 3}, {8, 19, 3}, {9, 17, 3}, {9, 18, 3}, {9, 19, 3}};

// Number of the stop of a wrong cation name per file and block (the anion's is one more).
constexpr int mismatch_number[2][4] = {{1, 5, 7, 3}, {9, 11, 15, 13}};

// The comparison is exact on two characters including the padding blank, so both sides must have
// passed through the same two-character form. Number 3 prints its own longer report; the others
// share one format.
void check_name(int number, const std::string& read, const atom_table& atomv, int stop_number) {
    const std::string& expected = at1(atomv, number);
    if (read == expected) return;
    if (stop_number == 3) {
        out::print({"catinV(ic) /= atomV(ic)"});
        out::print({"ic,catinV(ic),atomV(ic)"});
        out::print({number, read, expected});
        out::print({"ERROR inconsistent material input (3)"});
        stop();
    }
    out::print({number, read, expected});
    stop("ERROR inconsistent material input (" + std::to_string(stop_number) + ")");
}

// Values are stored before the names are checked. That does no harm, as a mismatch ends the run,
// but a malformed number is therefore reported ahead of a wrong name in the same record.
void read_file(std::string_view path, std::span<const slot> slots, int file, const atom_table& atomv) {
    const int nr_values = static_cast<int>(slots.size());
    parameter_reader in(path, "materialinput");
    in.title();
    for (const compound& k : compounds) {
        // The expected name, blanks removed, labels the record in error messages: "Ga" and "P "
        // give GaP, whatever the file itself says.
        const std::string record = std::string(fortran_text::trim(at1(atomv, k.cation)))
                                       .append(fortran_text::trim(at1(atomv, k.anion)));
        in.new_record();
        const std::string cation = two_characters(in.item("cation name", record));
        const std::string anion = two_characters(in.item("anion name", record));
        for (int v = 1; v <= nr_values; ++v) {
            const double x = in.number(v, record);
            const slot& s = at1(slots, v);
            if (s.anion_first)
                (*s.t)(k.anion, k.cation) = x;
            else
                (*s.t)(k.cation, k.anion) = x;
        }
        // A wrong anion in block 3 of the second file, for example, gives 13 + 1 = 14.
        const int n = mismatch_number[file][k.block];
        check_name(k.cation, cation, atomv, n);
        check_name(k.anion, anion, atomv, n + 1);
    }
}

// Suits only tables that have no anion-first slot; for others it would overwrite the separately
// read (a, c) values. The bounds cover all atom numbers in use, whatever nr_cations and nr_anions
// are.
void symmetrise(std::initializer_list<tp::table*> tables) {
    for (tp::table* t : tables)
        for (int c = 1; c <= 9; ++c)
            for (int a = 11; a <= 19; ++a)
                (*t)(a, c) = (*t)(c, a);
}

} // namespace

// The stream opens the trimmed path_, so path_ must be declared ahead of in_ in the class: members
// are initialised in declaration order.
parameter_reader::parameter_reader(std::string_view path, std::string_view routine)
    : path_(fortran_text::trim(path)), routine_(routine), in_(path_) {
    if (!in_) {
        out::print({"Error " + routine_ + ": cannot open file " + path_});
        stop();
    }
}

// Takes the first word alone; further words of the title stay pending until the items are cleared,
// and item would return them as data. A blank first line counts as a missing title.
void parameter_reader::title() {
    if (!next_line() || !next_item()) {
        out::print({"Error " + routine_ + ": " + path_ + ", line 1: the title line is missing"});
        stop();
    }
}

// Drops what is left of the current line and skips blank lines; false means the file has ended.
bool parameter_reader::next_record() {
    items_.clear();
    pos_ = 0;
    while (items_.empty())
        if (!next_line()) return false;
    return true;
}

// A record may continue over several lines, and blank lines within it are passed over, because the
// loop loads lines until an item turns up.
std::string parameter_reader::item(const std::string& what, const std::string& record) {
    for (;;) {
        if (auto s = next_item()) return *s;
        if (!next_line()) {
            out::print({"Error " + routine_ + ": file " + path_ + " ends in the record of " + record +
                        " before its " + what});
            stop();
        }
    }
}

double parameter_reader::number(int index, const std::string& record) {
    const std::string s = item("value " + std::to_string(index), record);
    std::string_view v = s;
    // std::from_chars accepts a minus sign but no leading plus, so "+1.5" needs this step.
    if (!v.empty() && v.front() == '+') v.remove_prefix(1);
    double x = 0.0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), x);
    // The whole item must be consumed: "1.0d0" stops at the d and is refused. "inf" and "nan" do
    // parse and are caught by the finiteness test.
    if (ec != std::errc() || end != v.data() + v.size() || !std::isfinite(x) || v.empty()) {
        out::print({"Error " + routine_ + ": " + path_ + ", line " + std::to_string(line_) + ", record " +
                    record + ": value " + std::to_string(index) + " is not a number: " + s});
        stop();
    }
    return x;
}

bool parameter_reader::next_line() {
    std::string text;
    if (!std::getline(in_, text)) return false;
    // Blank lines count too, so that line_ matches the position in the file that error messages
    // quote.
    ++line_;
    items_.clear();
    pos_ = 0;
    split(text);
    return true;
}

// Separators in a row produce no empty items, so ",," does not stand for a skipped value. The line
// 'Ga' 'P ' 5.45,1.2 yields four items, and the quotes keep the blank of the second.
void parameter_reader::split(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        // The carriage return counts as a separator so that files with CRLF line ends read the
        // same.
        if (c == ' ' || c == '\t' || c == ',' || c == '\r') {
            ++i;
        } else if (c == '\'' || c == '"') {
            const std::size_t close = text.find(c, i + 1);
            // An unclosed quote takes the rest of the line; i then lies past the end of the text,
            // which ends the loop.
            const std::size_t end = close == std::string::npos ? text.size() : close;
            items_.push_back(text.substr(i + 1, end - i - 1));
            i = end + 1;
        } else {
            std::size_t end = i;
            while (end < text.size() && text[end] != ' ' && text[end] != '\t' && text[end] != ',' &&
                   text[end] != '\r')
                ++end;
            items_.push_back(text.substr(i, end - i));
            i = end;
        }
    }
}

std::optional<std::string> parameter_reader::next_item() {
    if (pos_ >= items_.size()) return std::nullopt;
    return items_[pos_++];
}

// Brings a name to the form of the built-in list: "P" becomes "P " and longer names are cut.
std::string two_characters(const std::string& s) {
    std::string t = s.substr(0, 2);
    t.resize(2, ' ');
    return t;
}

// The position in the list is the atom number. The blank entry at 10 keeps the cations at 1 to 9
// and the anions at 11 to 19.
atom_table atom_names() {
    static const char* const names[tb_params::nr_atoms] = {"Ga", "Al", "In", "Sc", "Gc", "Vc", "Zn",
                                                           "Cd", "Hg", "  ", "As", "P ", "Sb", "Si",
                                                           "Ge", "Va", "S ", "Se", "Te"};
    atom_table t;
    for (int i = 1; i <= tb_params::nr_atoms; ++i)
        at1(t, i) = at1(names, i);
    return t;
}

void materialinput(std::string_view material_file, std::string_view distance_file, atom_table& atomv) {
    tp::reset();
    // Must follow the reset, which sets both counts to 0.
    tp::nr_cations = tp::nr_anions = 6;
    atomv = atom_names();

    read_file(material_file, material_slots, 0, atomv);
    // Just the tables with a single slot per record appear here; natm, the on-site energies and
    // the couplings between different orbitals already have both orders from the file.
    symmetrise({&tp::c11m, &tp::c12m, &tp::a0m, &tp::davm, &tp::sssm, &tp::ppsm, &tp::pppm, &tp::sesesm,
                &tp::ddsm, &tp::ddpm, &tp::dddm, &tp::so_ppm, &tp::topvalm, &tp::ecgammam});

    // The valence count of each atom on its own, from a reference compound.
    struct reference {
        int atom, partner;
    };
    static const reference references[] = {{1, 13}, {2, 13}, {3, 13}, {11, 3}, {12, 3}, {13, 3},
                                           {4, 14}, {14, 4}, {5, 15}, {15, 5}, {6, 16}, {16, 6},
                                           {7, 19}, {8, 19}, {9, 19}, {17, 9}, {18, 9}, {19, 9}};
    // No compound pairs an atom with itself, so the diagonal is free for this. The step needs the
    // file values in place: natm(1, 1) is copied from natm(1, 13), and natm(11, 11) from the
    // anion-first element natm(11, 3).
    for (const reference& r : references)
        tp::natm(r.atom, r.atom) = tp::natm(r.atom, r.partner);

    // The names in this file are checked against the same atomv, so both files must list the
    // compounds in the same order.
    read_file(distance_file, distance_slots, 1, atomv);
    symmetrise({&tp::eta_sssm, &tp::eta_ppsm, &tp::eta_pppm, &tp::eta_sesesm, &tp::eta_ddsm, &tp::eta_ddpm,
                &tp::eta_dddm, &tp::bdeffm});
}

} // namespace sq3::mod_materialinput
