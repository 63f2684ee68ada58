/*
 * Looks up one typed value in a collected input store and keeps the caller's place between calls.
 * A public accessor forwards through input_family to the get_spec_data overload for its value
 * type, which packs the arguments into a call object and hands it to get_scalar or get_array.
 * Those first let call::position choose the entry, then turn the specifier name into a slot index
 * through the keyword's layout, then copy the value out or point at it. The place lives in an
 * accessor_position outside the call object, so a call with newl set has to come before calls that
 * continue or reread. Misuse ends in one of the report methods, which print a framed text and stop
 * the run.
 */
#include "input_parser/get_spec_data.hpp"

#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "input_parser/parameters.hpp"
#include "input_parser/text_util.hpp"

namespace sq3::common_nodes {

// Shared by the eight get_spec_data_* accessors at the end of the file, so a step made through one
// of them moves the others as well.
input_parser::accessor_position position;

// Assigning a default accessor_position drops the pointer into the store, returns to entry 0,
// empties the remembered keyword and marks that no walk has begun. Without this, a1 would go on
// pointing at a node of the earlier input.
void reset() {
    position = {};
}

// Constructed during static initialisation, after position because that is defined above it in the
// same source file.
const run_state::registrar registered{reset};

} // namespace sq3::common_nodes

namespace sq3::input_parser {

namespace {

// The arguments of one accessor call, bundled so that the stepping, the lookup and the reports can
// share them. It is filled by brace initialisation in field order; keyword and specifier share a
// type, as do newl and cont, so swapping either pair would still compile. The references and views
// belong to the caller, so an object must not outlive the call it was built for.
struct call {
    // A reference, so the const methods below can still move the caller's position.
    accessor_position& pos;
    const input_key_queue& store;
    const parser_source& src;
    // Has to match the element type T used by get_scalar or get_array: the layout is searched by
    // kind, while the slot vector is picked by T.
    value_kind kind;
    std::string_view keyword;
    bool newl;
    std::string_view specifier;
    bool cont;

    bool scalar() const { return !is_array(kind); }
    std::string kw() const { return std::string(rtrim(keyword)); }
    std::string specifier_name() const { return std::string(rtrim(specifier)); }

    void flag_line() const { out::print({"new =", newl, "      cont = ", cont}); }

    // Reached when an entry is wanted but no current keyword is set. Kinds lo, inar and xdar get
    // the plain heading without the source word.
    [[noreturn]] void report2() const {
        out::line("");
        out::print({error_banner});
        const bool with_word = kind == value_kind::in || kind == value_kind::xs || kind == value_kind::xd ||
                               kind == value_kind::ca || kind == value_kind::xsar;
        out::print({with_word ? cat("In SUBROUTINE get_data: ", src.word) : pad55("In SUBROUTINE get_data")});
        out::print({pad55("At first entry in this Subroutine, the control variable")});
        out::print({pad55("`new` must be set to .TRUE.")});
        stop();
    }

    // Serves three cases: a keyword without entries, a step past the last entry, and a specifier
    // name that the layout does not hold for this kind. The scalar kinds also end up here when the
    // layout has no slots of their kind at all.
    [[noreturn]] void report3() const {
        std::string_view heading;
        switch (kind) {
        case value_kind::in:
            heading = ">>>>>>> ERROR in<< >>>>> ERROR <<<< >>> ";
            break;
        case value_kind::xs:
            heading = ">>>>>>> ERROR xs<<< >>>>> ERROR <<<< >>> ";
            break;
        case value_kind::xd:
            heading = ">>>>>>> ERROR xd<<< >>>>> ERROR <<<< >>> ";
            break;
        case value_kind::ca:
            heading = ">>>>>>> ERROR ca<<< >>>>> ERROR <<<< >>> ";
            break;
        case value_kind::lo:
            // This heading comes from the source description, whereas the other kinds use fixed
            // text.
            heading = src.lo_heading;
            break;
        case value_kind::inar:
            heading = ">>>>>>> ERROR inar< >>>>> ERROR 3<<<< >>> ";
            break;
        // Covers the two real array kinds, xsar and xdar.
        default:
            heading = ">>>>>>> ERROR <<<<< >>>>> ERROR <<<<< >>> ";
        }
        out::line("");
        out::print({cat(heading, src.word, scalar() ? " <<<" : "")});
        out::print({pad55("In SUBROUTINE get_data")});
        out::print({"Couldn`t find requested specifier = " + specifier_name()});
        out::print({"Actual keyword = " + kw()});
        out::print({pad55("You asked for a specifier which is not defined or at")});
        out::print({pad55("last entry in this subroutine, the control variable")});
        out::print({pad55("`last` was .TRUE. which signals the end of the queue")});
        out::print({pad55("containing the specifier structures. Pointer to next")});
        out::print({pad55("specifier structures wouldn`t be associated.")});
        stop();
    }

    // Reached when newl is false and the keyword differs from the one remembered. The old keyword
    // prints as empty if no newl call has succeeded yet or the latest one missed.
    [[noreturn]] void report4() const {
        out::line("");
        out::print({error_banner});
        out::print({scalar() ? cat("Occured in SUBROUTINE get_data: ", src.word)
                             : pad55("Occured in SUBROUTINE get_data.")});
        out::print({"You specified to reuse old keyword = " + pos.last_key});
        out::print({cat("However, the keyword = ", rtrim(keyword), " in the dummy")});
        out::print({pad55("argument list differs from the keyword previously used.")});
        out::print({pad55("Do you really know what you want?")});
        out::print({pad55("Control variables are set as follows:")});
        flag_line();
        stop();
    }

    // For array kinds whose keyword defines no slot of that kind at all. If such slots exist but
    // the name is not among them, report3 is used instead.
    [[noreturn]] void report5() const {
        out::line("");
        out::print({error_banner});
        const std::string keyword_line = cat("keyword = ", rtrim(keyword), ". Most likely, you didn`t");
        if (kind == value_kind::inar) {
            out::print({cat("Occured in SUBROUTINE get_data: ", src.word)});
            out::print({pad55("Couldn`t find queue for integer arrays, associated to")});
            out::print({keyword_line});
            out::print({pad55("define an array valued specifier of integer type for")});
            out::print({pad55("this keyword. Check the keyword definition file for")});
            out::print({pad55("the specifiers which you have really defined.")});
        } else {
            out::print({pad55("Occured in SUBROUTINE get_data.")});
            out::print({pad55("Couldn`t find queue for real arrays, associated to")});
            out::print({keyword_line});
            out::print(
                {pad55(kind == value_kind::xsar ? "define an array valued specifier of single precision"
                                                : "define an array valued specifier of double precision")});
            out::print({pad55("type for this keyword.")});
            out::print({pad55("Check the keyword definition file for the specifiers")});
            out::print({pad55("which you have really defined.")});
        }
        out::print({pad55("Control variables are set as follows:")});
        out::print({"Actual specifier = " + specifier_name()});
        flag_line();
        stop();
    }

    // Steps 1 to 6: the current entry, or nullptr when the keyword is absent.
    const input_specifier* position(bool& present, int& line_number, bool& last) const {
        // Before the first newl call there is no current keyword, whatever the pointer held.
        if (pos.first_entry) pos.a1 = nullptr;
        if (newl) {
            // Emptied before the lookup, so that after a miss a non-blank keyword with newl false
            // fails the comparison below and stops in report4 instead of reading the previous
            // keyword's entries.
            pos.last_key.clear();
            pos.first_entry = false;
            auto it = store.index.find(rtrim(keyword));
            pos.a1 = it == store.index.end() ? nullptr : it->second;
            // A missing index entry and a null node are treated alike. This is an ordinary result,
            // not an error: the caller gets a null entry and must leave without touching the
            // slots.
            if (!pos.a1) {
                present = false;
                line_number = -1;
                last = true;
                return nullptr;
            }
            // Trailing blanks are dropped here and in the comparison below, so a walk started with
            // "$key  " may go on with "$key". The cut to 89 characters comes before the trimming,
            // so blanks left at the cut go too.
            pos.last_key = std::string(rtrim(keyword.substr(0, std::min<std::size_t>(keyword.size(), 89))));
        } else if (rtrim(keyword) != pos.last_key) {
            report4();
        }
        if (!pos.a1) report2();
        const auto& entries = pos.a1->entries;
        if (newl) {
            if (entries.empty()) report3();
            pos.b1 = 0;
        } else if (cont) {
            // Tested before the increment, so b1 stays a valid index. With 3 entries, newl gives
            // b1 = 0 and two steps give 1 and 2; a third finds 2 + 1 >= 3 and reports. If neither
            // flag is set, b1 is unchanged and the same entry is read again.
            if (pos.b1 + 1 >= entries.size()) report3();
            ++pos.b1;
        }
        // Set before the specifier is looked up, so it describes the entry even when that entry
        // does not give the value. With 3 entries it turns true at b1 = 2; with a single entry it
        // is true on the newl call.
        last = pos.b1 + 1 == entries.size();
        return &entries[pos.b1];
    }

    // Step 7: the position of the specifier among the entry's slots of the kind.
    size_t slot() const {
        const entry_layout& layout = *pos.a1->layout;
        const auto& defs = layout.of(kind);
        if (defs.empty()) {
            if (is_array(kind)) report5();
            report3();
        }
        int p = layout.position(kind, specifier);
        // The sign has to be checked before the cast, since a negative int would turn into a huge
        // index.
        if (p < 0) report3();
        return static_cast<size_t>(p);
    }
};

// Maps an element type to the entry's vector of slots for it, by reference and without copying.
// The primary template has no body, so a type without a specialisation below fails to build.
template <class T> std::vector<scalar_slot<T>> const& scalars(const input_specifier& e);
template <> const std::vector<scalar_slot<int>>& scalars<int>(const input_specifier& e) {
    return e.in;
}
template <> const std::vector<scalar_slot<float>>& scalars<float>(const input_specifier& e) {
    return e.xs;
}
template <> const std::vector<scalar_slot<double>>& scalars<double>(const input_specifier& e) {
    return e.xd;
}
template <> const std::vector<scalar_slot<std::string>>& scalars<std::string>(const input_specifier& e) {
    return e.ca;
}
template <> const std::vector<scalar_slot<bool>>& scalars<bool>(const input_specifier& e) {
    return e.lo;
}

// The same mapping for array slots; int, float and double are the element types covered.
template <class T> std::vector<array_slot<T>> const& arrays(const input_specifier& e);
template <> const std::vector<array_slot<int>>& arrays<int>(const input_specifier& e) {
    return e.inar;
}
template <> const std::vector<array_slot<float>>& arrays<float>(const input_specifier& e) {
    return e.xsar;
}
template <> const std::vector<array_slot<double>>& arrays<double>(const input_specifier& e) {
    return e.xdar;
}

// Moves the position first and resolves the specifier second. If the keyword is absent, position
// has already filled in present, line_number and last, and value is left alone. If the entry
// exists but does not give the specifier, present becomes false while value and line_number keep
// what the caller passed in, so present must be tested before either is used.
template <class T> void get_scalar(const call& c, T& value, bool& present, int& line_number, bool& last) {
    const input_specifier* e = c.position(present, line_number, last);
    if (!e) return;
    const scalar_slot<T>& s = scalars<T>(*e)[c.slot()];
    present = s.present;
    if (present) {
        value = s.value;
        line_number = s.line_number;
    }
}

template <class T>
void get_array(const call& c, const std::vector<T>*& value, bool& present, int& line_number, bool& last) {
    const input_specifier* e = c.position(present, line_number, last);
    // An absent keyword leaves the caller's pointer as it was, so present has to be checked before
    // the pointer is followed.
    if (!e) return;
    const entry_layout& layout = *c.pos.a1->layout;
    // No slots of this kind means that the keyword defines no such arrays, which has its own
    // report; an unknown name among existing slots goes to report3 below.
    if (layout.of(c.kind).empty()) c.report5();
    int p = layout.position(c.kind, c.specifier);
    if (p < 0) {
        value = nullptr;
        c.report3();
    }
    const array_slot<T>& s = arrays<T>(*e)[static_cast<size_t>(p)];
    present = s.present;
    value = present ? &s.values : nullptr;
    // Zero marks an array not given in an existing entry, as distinct from the -1 that position
    // sets for an absent keyword.
    line_number = present ? s.line_number : 0;
}

} // namespace

// Each overload pairs its value type with the matching kind, here int with in. A new overload
// needs the same pairing plus a scalars or arrays specialisation.
void get_spec_data(accessor_position& pos, const input_key_queue& store, const parser_source& src,
                   std::string_view keyword, bool newl, std::string_view specifier, bool cont, int& value,
                   bool& present, int& line_number, bool& last) {
    get_scalar(call{pos, store, src, value_kind::in, keyword, newl, specifier, cont}, value, present,
               line_number, last);
}

void get_spec_data(accessor_position& pos, const input_key_queue& store, const parser_source& src,
                   std::string_view keyword, bool newl, std::string_view specifier, bool cont, float& value,
                   bool& present, int& line_number, bool& last) {
    get_scalar(call{pos, store, src, value_kind::xs, keyword, newl, specifier, cont}, value, present,
               line_number, last);
}

void get_spec_data(accessor_position& pos, const input_key_queue& store, const parser_source& src,
                   std::string_view keyword, bool newl, std::string_view specifier, bool cont, double& value,
                   bool& present, int& line_number, bool& last) {
    get_scalar(call{pos, store, src, value_kind::xd, keyword, newl, specifier, cont}, value, present,
               line_number, last);
}

void get_spec_data(accessor_position& pos, const input_key_queue& store, const parser_source& src,
                   std::string_view keyword, bool newl, std::string_view specifier, bool cont,
                   std::string& value, bool& present, int& line_number, bool& last) {
    // Done before the lookup, so the text is empty both when the keyword is absent and when the
    // entry does not give the specifier. The other scalar overloads leave value as it was in these
    // cases.
    value.clear();
    get_scalar(call{pos, store, src, value_kind::ca, keyword, newl, specifier, cont}, value, present,
               line_number, last);
}

void get_spec_data(accessor_position& pos, const input_key_queue& store, const parser_source& src,
                   std::string_view keyword, bool newl, std::string_view specifier, bool cont, bool& value,
                   bool& present, int& line_number, bool& last) {
    get_scalar(call{pos, store, src, value_kind::lo, keyword, newl, specifier, cont}, value, present,
               line_number, last);
}

// The array overloads take a reference to a pointer, which is what lets get_array redirect the
// caller's pointer to the stored vector.
void get_spec_data(accessor_position& pos, const input_key_queue& store, const parser_source& src,
                   std::string_view keyword, bool newl, std::string_view specifier, bool cont,
                   const std::vector<int>*& value, bool& present, int& line_number, bool& last) {
    get_array(call{pos, store, src, value_kind::inar, keyword, newl, specifier, cont}, value, present,
              line_number, last);
}

void get_spec_data(accessor_position& pos, const input_key_queue& store, const parser_source& src,
                   std::string_view keyword, bool newl, std::string_view specifier, bool cont,
                   const std::vector<float>*& value, bool& present, int& line_number, bool& last) {
    get_array(call{pos, store, src, value_kind::xsar, keyword, newl, specifier, cont}, value, present,
              line_number, last);
}

void get_spec_data(accessor_position& pos, const input_key_queue& store, const parser_source& src,
                   std::string_view keyword, bool newl, std::string_view specifier, bool cont,
                   const std::vector<double>*& value, bool& present, int& line_number, bool& last) {
    get_array(call{pos, store, src, value_kind::xdar, keyword, newl, specifier, cont}, value, present,
              line_number, last);
}

} // namespace sq3::input_parser

namespace sq3 {

namespace {
// Binds the input file's position, store and source, so the accessors below differ only in value
// type. T is deduced from value and selects the overload; as value is a non-const reference, a
// variable of another type is rejected at compile time rather than converted.
template <class T>
void input_family(std::string_view keyword, bool newl, std::string_view specifier, bool cont, T& value,
                  bool& present, int& line_number, bool& last) {
    input_parser::get_spec_data(common_nodes::position, common_queues::collected_input,
                                input_parser::input_file_source, keyword, newl, specifier, cont, value,
                                present, line_number, last);
}
} // namespace

// The accessors can be mixed within one entry: after a call here with newl true, get_spec_data_ca
// with both flags false and the same keyword reads a text from that same entry.
void get_spec_data_in(std::string_view keyword, bool newl, std::string_view specifier, bool cont, int& value,
                      bool& present, int& line_number, bool& last) {
    input_family(keyword, newl, specifier, cont, value, present, line_number, last);
}
void get_spec_data_xs(std::string_view keyword, bool newl, std::string_view specifier, bool cont,
                      float& value, bool& present, int& line_number, bool& last) {
    input_family(keyword, newl, specifier, cont, value, present, line_number, last);
}
void get_spec_data_xd(std::string_view keyword, bool newl, std::string_view specifier, bool cont,
                      double& value, bool& present, int& line_number, bool& last) {
    input_family(keyword, newl, specifier, cont, value, present, line_number, last);
}
void get_spec_data_ca(std::string_view keyword, bool newl, std::string_view specifier, bool cont,
                      std::string& value, bool& present, int& line_number, bool& last) {
    input_family(keyword, newl, specifier, cont, value, present, line_number, last);
}
void get_spec_data_lo(std::string_view keyword, bool newl, std::string_view specifier, bool cont, bool& value,
                      bool& present, int& line_number, bool& last) {
    input_family(keyword, newl, specifier, cont, value, present, line_number, last);
}
// From here on the accessors return pointers to const vectors held by the store, so callers read
// the arrays in place and do not free them.
void get_spec_data_inar(std::string_view keyword, bool newl, std::string_view specifier, bool cont,
                        const std::vector<int>*& value, bool& present, int& line_number, bool& last) {
    input_family(keyword, newl, specifier, cont, value, present, line_number, last);
}
void get_spec_data_xsar(std::string_view keyword, bool newl, std::string_view specifier, bool cont,
                        const std::vector<float>*& value, bool& present, int& line_number, bool& last) {
    input_family(keyword, newl, specifier, cont, value, present, line_number, last);
}
void get_spec_data_xdar(std::string_view keyword, bool newl, std::string_view specifier, bool cont,
                        const std::vector<double>*& value, bool& present, int& line_number, bool& last) {
    input_family(keyword, newl, specifier, cont, value, present, line_number, last);
}

} // namespace sq3
