// Checking of validator files. A validator file, parsed in validator mode, is itself the rule set: every
// group below its root is either a declaration group (an input group or item of the same name, described by
// keyword items such as "TYPE", "MIN" or "OPT") or a constraint group (a name starting with '?', a condition
// over its sibling declarations). makeValidator makes sure the rule set is well formed, so that the
// validation of an input can rely on it.

#include <algorithm>
#include <cmath>

#include "driver/fatal.hpp"
#include "input/input_tree.hpp"
#include "input/trim_and_split.hpp"

namespace semquill {

namespace {

// One list serves all types. Step 3 of makeValidator then refuses bounds, dimensions and instance
// counts on types they do not suit.
const char* const declarationKeywords[] = {"TYPE",     "MIN",    "MAX",   "DIM",      "MINDIM",
                                           "MAXDIM",   "MODDIM", "ITEMS", "MINITEMS", "MAXITEMS",
                                           "MODITEMS", "OPT",    "VAL"};

// InputTree::validate compares against these names one by one. A kind added only here would be
// accepted in a validator file and then enforce nothing.
const char* const constraintKinds[] = {
    "?NONE",        "?SOME",        "?ONE",           "?TWO",       "?THREE",    "?MAXONE",    "?MAXTWO",
    "?MAXTHREE",    "?ALL",         "?COND_NONE",     "?COND_SOME", "?COND_ONE", "?COND_TWO",  "?COND_THREE",
    "?COND_MAXONE", "?COND_MAXTWO", "?COND_MAXTHREE", "?COND_ALL",  "?EXISTS",   "?EXISTS_NOT"};

const char* const typeNames[] = {"group", "string", "int", "real", "vector", "intvector", "enum", "choice"};

// N is deduced from the array, so the lists can grow without a separate length. Since s is a
// std::string, the comparison is by characters, not by pointers.
template <std::size_t N> bool oneOf(const std::string& s, const char* const (&list)[N]) {
    return std::any_of(std::begin(list), std::end(list), [&](const char* e) { return s == e; });
}

// These two kinds look up one path given in TARGET, whereas the others count the sibling names in
// TARGETS.
bool isExistsKind(const std::string& name) {
    return name == "?EXISTS" || name == "?EXISTS_NOT";
}

bool isVariableName(const std::string& name) {
    return !name.empty() && name[0] == '$';
}

} // namespace

// Callers go on to use the very pointer they have just found to be null, so they rely on fatalStop
// not returning. A line of 0 or below is left out of the message.
void InputTree::reportValidationError(const std::string& message, int line) const {
    std::string text;
    if (line > 0)
        text = "\nValidation error in line " + std::to_string(static_cast<unsigned>(line)) + " at ";
    else
        text = "\nValidation error at ";
    if (depth_ == 0)
        text += "top level:\n";
    else
        text += "group:\n'" + path() + "'.\n";
    text += "\n" + message + "\n\n";
    fatalStop(text);
}

// A null item stands for an absent keyword and passes, so callers can hand over the result of
// findSymbol directly. The integer checks below keep the same rule.
void InputTree::requireNumber(const Symbol* item) const {
    if (item && !item->isNumber())
        reportValidationError("Incorrect validator: '" + item->name + "' must be a number.", item->line);
}

// The kind is tested first, because a text leaves number at its default of 0, which would pass as
// a whole number.
void InputTree::requireInteger(const Symbol* item) const {
    if (!item) return;
    requireNumber(item);
    if (std::fabs(item->number - std::ceil(item->number)) > 1e-20)
        reportValidationError("Incorrect validator: '" + item->name + "' must be an integer.", item->line);
}

// Zero is refused because MODITEMS and MODDIM serve as divisors when an input is validated.
void InputTree::requirePositiveInteger(const Symbol* item) const {
    if (!item) return;
    requireInteger(item);
    if (item->number <= 0)
        reportValidationError("Incorrect validator: '" + item->name + "' must be positive.", item->line);
}

// Zero is allowed for instance counts: MAXITEMS 0 on an optional group means that it may not be
// given at all.
void InputTree::requireNonNegativeInteger(const Symbol* item) const {
    if (!item) return;
    requireInteger(item);
    if (item->number < 0)
        reportValidationError("Incorrect validator: '" + item->name + "' must be non-negative.", item->line);
}

// The mere presence of the keyword is the error, whatever its value.
void InputTree::forbidKeyword(const Symbol* item) const {
    if (item)
        reportValidationError("Incorrect validator: '" + item->name + "' is not allowed in this context.",
                              item->line);
}

// Checks this node, then recurses into its children. validate reads several things without testing
// them and relies on this method for them: a known TYPE, numeric limits, targets that exist and
// divisors above zero. The whole tree must therefore pass here before it is used as a validator.
void InputTree::makeValidator() const {
    const bool isRoot = depth_ == 0;
    const bool isConstraint = !isRoot && !name_.empty() && name_[0] == '?';

    // 1. The keyword items.
    for (const Symbol& item : symbols_) {
        // The same names are passed over as in validate: variables at any depth, functions at the
        // root.
        if ((isRoot && item.isFunction()) || isVariableName(item.name)) continue;
        const std::string& m = item.name;
        if (isConstraint) {
            if (m != "COND" && m != "TARGETS" && m != "TARGET")
                reportValidationError("Incorrect validator: Unknown definition '" + m + "'.", item.line);
            if (m == "TARGET" && !isExistsKind(name_))
                reportValidationError("Incorrect validator: TARGET is not allowed with '" + name_ + "'.",
                                      item.line);
            // Together with the test above, this keeps TARGET and TARGETS from occurring in the
            // same constraint. validate depends on that, since it recognises the ?EXISTS kinds by
            // the absence of TARGETS.
            if ((m == "COND" || m == "TARGETS") && isExistsKind(name_))
                reportValidationError("Incorrect validator: '" + m + "' is not allowed with '" + name_ + "'.",
                                      item.line);
        } else if (!oneOf(m, declarationKeywords)) {
            // At the root such keywords are accepted and have no effect.
            reportValidationError("Incorrect validator: Unknown definition '" + m + "'.", item.line);
        }
    }

    if (isConstraint) {
        // 2. A constraint group.
        if (!groups_.empty())
            reportValidationError("Incorrect validator: Conditional constraints cannot contain groups.",
                                  line_);
        if (!oneOf(name_, constraintKinds))
            reportValidationError("Incorrect validator: Unknown conditional constraint '" + name_ + "'.",
                                  line_);
        if (!isExistsKind(name_)) {
            const Symbol* targets = findSymbol("TARGETS", true);
            if (!targets || targets->text.empty())
                reportValidationError("Incorrect validator: Targets are missing.", line_);
            // Text made of spaces is not empty, yet it yields no target names. Both k and n would
            // then be 0 in validate, so ?ALL would hold for every input and ?ONE for none.
            if (trim(targets->text).empty())
                reportValidationError("Incorrect validator: Target string is empty.", line_);
            // Targets are siblings of the constraint, hence the lookup in the parent.
            for (const std::string& target : splitAtBlanks(targets->text))
                if (!parent_->findGroup(target))
                    reportValidationError("Incorrect validator: Unknown target '" + target + "'",
                                          targets->line);
        }
        // Follows the path rule of validate, but within the validator tree. A constraint sits
        // inside the group it governs, so a relative path starts at the parent, the counterpart of
        // the input group being validated. An undeclared path is thus reported here instead of
        // merely counting as absent later.
        auto walk = [&](const std::string& text) {
            const std::string path = trim(text);
            const InputTree& start = (!path.empty() && path[0] == '/') ? root() : *parent_;
            return start.exists(path, false);
        };
        if (name_.rfind("?COND_", 0) == 0) {
            const Symbol* cond = findSymbol("COND", true);
            if (!cond || cond->text.empty())
                reportValidationError("Incorrect validator: Condition is missing.", line_);
            if (trim(cond->text).empty())
                reportValidationError("Incorrect validator: Condition is empty.", line_);
            if (!walk(cond->text))
                reportValidationError("Incorrect validator: Unknown condition '" + cond->text + "'.",
                                      cond->line);
        }
        if (isExistsKind(name_)) {
            const Symbol* target = findSymbol("TARGET", true);
            if (!target || target->text.empty())
                reportValidationError("Incorrect validator: Root target is missing.", line_);
            if (trim(target->text).empty())
                reportValidationError("Incorrect validator: Root target is empty.", line_);
            if (!walk(target->text))
                reportValidationError("Incorrect validator: Unknown target '" + target->text + "'.",
                                      target->line);
        }
        // A constraint has neither a TYPE nor children, so the checks below do not apply to it.
        return;
    }

    if (!isRoot) {
        // 3. A declaration group.
        const Symbol* type = findSymbol("TYPE", true);
        if (!type) reportValidationError("Validation file: 'type' missing in specification", line_);
        const std::string& t = type->text;
        if (!oneOf(t, typeNames))
            reportValidationError("Incorrect validator: Unknown type specification '" + t + "'", type->line);
        if (t != "group" && !groups_.empty())
            reportValidationError("Incorrect validator: Only groups may contain children.", type->line);

        auto item = [&](const char* keyword) { return findSymbol(keyword, true); };
        // With "group" as the fourth, these families decide which limits are allowed: groups take
        // instance counts, scalars take bounds, vectors take bounds and dimensions, and textual
        // types take none of them.
        const bool textual = t == "string" || t == "enum" || t == "choice";
        const bool scalar = t == "int" || t == "real";
        const bool vector = t == "vector" || t == "intvector";
        if (textual)
            for (const char* k : {"ITEMS", "MINITEMS", "MAXITEMS", "MODITEMS"})
                forbidKeyword(item(k));
        if (t == "group" || textual)
            for (const char* k : {"MIN", "MAX", "DIM", "MINDIM", "MAXDIM", "MODDIM"})
                forbidKeyword(item(k));
        if (scalar || vector)
            for (const char* k : {"ITEMS", "MINITEMS", "MAXITEMS", "MODITEMS"})
                forbidKeyword(item(k));
        if (scalar)
            for (const char* k : {"DIM", "MINDIM", "MAXDIM", "MODDIM"})
                forbidKeyword(item(k));

        if (t == "group") {
            for (const char* k : {"ITEMS", "MINITEMS", "MAXITEMS"})
                requireNonNegativeInteger(item(k));
            // Stricter than the three counts above, where 0 is a valid value.
            requirePositiveInteger(item("MODITEMS"));
        }
        // Whole-number types need whole bounds, so MIN 0.5 is refused for "int" but accepted for
        // "real".
        if (t == "int" || t == "intvector")
            for (const char* k : {"MIN", "MAX"})
                requireInteger(item(k));
        if (t == "real" || t == "vector")
            for (const char* k : {"MIN", "MAX"})
                requireNumber(item(k));
        // Dimensions start at 1, so DIM 0 cannot be used to ask for an empty vector.
        if (vector)
            for (const char* k : {"DIM", "MINDIM", "MAXDIM", "MODDIM"})
                requirePositiveInteger(item(k));
        // Without its list of entries an "enum" or "choice" item could never be valid.
        if ((t == "enum" || t == "choice") && !item("VAL"))
            reportValidationError("Incorrect validator: 'VAL' is missing.", line_);
    }

    // 4. The declarations and constraints inside.
    for (const InputTree* group : groups_)
        group->makeValidator();
}

} // namespace semquill
