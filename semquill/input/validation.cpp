// Validation of a parsed input (or database) against a validator tree: every group and item must be declared,
// every value must fit its declared type and bounds, every declaration without "OPT" must be present, group
// counts must fit "ITEMS", "MINITEMS", "MAXITEMS" and "MODITEMS", and the constraint groups must hold. A
// number given where text is declared becomes that text, and a single number given where a vector is declared
// becomes a list of one; the binding of program variables reads these normalised values.

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "input/input_tree.hpp"
#include "input/trim_and_split.hpp"

namespace semquill {

namespace {

// Such names are passed over both when items are checked and when instances are counted, so
// variables need no declaration.
bool isVariableName(const std::string& name) {
    return !name.empty() && name[0] == '$';
}

// Reads the TYPE item without a test and so relies on makeValidator having refused declarations
// that lack one. Constraint groups have no TYPE and must not be passed here.
const std::string& typeOf(const InputTree& declaration) {
    return declaration.findSymbol("TYPE", true)->text;
}

double boundOf(const InputTree& declaration, const char* keyword, double absent) {
    const Symbol* s = declaration.findSymbol(keyword, true);
    return s ? s->number : absent;
}

// A whole number equals its own ceiling, so 3 passes, while 2.5 lies 0.5 below its ceiling and
// fails.
bool isIntegral(double v) {
    return std::fabs(v - std::ceil(v)) <= 1e-20;
}

} // namespace

// Walks the input tree and the validator tree in parallel, matching children by name. Steps 1 and
// 2 must come before the recursion in step 3, which uses the result of findGroup without a test.
// Instance counts are stored in the validator's own nodes, and several instances of a group share
// one declaration, so the counters describe just the instance counted last; steps 5 and 6 must
// therefore follow step 4 within the same call.
void InputTree::validate(InputTree& validator) {
    // 1. Sub-group names.
    for (const InputTree* s : groups_) {
        // Without this test a group named like a constraint could be found in the validator, and
        // typeOf would then look for a TYPE that constraint groups cannot have.
        if (!s->name_.empty() && s->name_[0] == '?')
            reportValidationError("Illegal group name '" + s->name_ + "'.", s->line_);
        const InputTree* declaration = validator.findGroup(s->name_);
        if (!declaration) reportValidationError("Undeclared group '" + s->name_ + "'.", s->line_);
        if (typeOf(*declaration) != "group")
            reportValidationError("Group '" + s->name_ + "' is declared as an item.", s->line_);
    }

    // 2. Items.
    for (Symbol& item : symbols_) {
        if ((depth_ == 0 && item.isFunction()) || isVariableName(item.name)) continue;
        const InputTree* declaration = validator.findGroup(item.name);
        if (!declaration) reportValidationError("Undeclared item '" + item.name + "'.", item.line);
        checkItem(*declaration, item);
    }

    // 3. The whole subtree first.
    for (InputTree* s : groups_)
        s->validate(*validator.findGroup(s->name_));

    // 4. Instances of every declaration in this group.
    std::unordered_map<std::string, int> counts;
    // Groups and items share one table, since their declarations also sit side by side in the
    // validator and are told apart by name alone.
    for (const InputTree* s : groups_)
        ++counts[s->name_];
    for (const Symbol& item : symbols_)
        if (!item.isFunction() && !isVariableName(item.name)) ++counts[item.name];
    for (InputTree* q : validator.groups_) {
        // The value -1 marks a constraint group and keeps it apart from a declaration without
        // instances, which gets 0. Step 5 skips the marked groups and step 6 skips all the others.
        if (!q->name_.empty() && q->name_[0] == '?') {
            q->instanceCounter_ = -1;
        } else {
            auto it = counts.find(q->name_);
            q->instanceCounter_ = it == counts.end() ? 0 : it->second;
        }
    }

    // 5. Required objects and instance counts.
    for (const InputTree* q : validator.groups_) {
        const int count = q->instanceCounter_;
        if (count < 0) continue;
        const std::string& name = q->name_;
        // OPT lifts just this check. An absent optional group still has a count of 0 below, so it
        // fails a MINITEMS of 1, yet passes MODITEMS because 0 leaves no remainder.
        if (!q->findSymbol("OPT", true) && count == 0)
            reportValidationError("Required object '" + name + "' is missing.", line_);
        if (typeOf(*q) != "group") continue;
        const Symbol* items = q->findSymbol("ITEMS", true);
        const Symbol* minItems = q->findSymbol("MINITEMS", true);
        const Symbol* maxItems = q->findSymbol("MAXITEMS", true);
        const Symbol* modItems = q->findSymbol("MODITEMS", true);
        if (items && items->number != count)
            reportValidationError("Wrong number of instances of '" + name + "'.", line_);
        if (minItems && minItems->number > count)
            reportValidationError("Not enough instances of '" + name + "'.", line_);
        if (maxItems && count > maxItems->number) {
            // The message names the line of the first instance beyond those allowed.
            std::vector<int> lines;
            for (const InputTree* s : groups_)
                if (s->name_ == name) lines.push_back(s->line_);
            for (const Symbol& item : symbols_)
                if (item.name == name && !item.isFunction()) lines.push_back(item.line);
            std::sort(lines.begin(), lines.end());
            const auto allowed = static_cast<std::size_t>(maxItems->number);
            std::string where;
            if (allowed < lines.size() && lines[allowed] > 0)
                where = "\nAt most " + std::to_string(allowed) + " may be given; instance " +
                        std::to_string(allowed + 1) + " stands in line " + std::to_string(lines[allowed]) +
                        ".";
            reportValidationError("Too many instances of '" + name + "'." + where, line_);
        }
        // The divisor cannot be zero once makeValidator has accepted the rule set, as it demands a
        // positive whole MODITEMS.
        if (modItems && count % static_cast<int>(modItems->number) != 0)
            reportValidationError("Wrong number (modulo) of instances of '" + name + "'.", line_);
    }

    // 6. Constraints.
    auto present = [&](const std::string& text) {
        // A path with a leading '/' is looked up from the root of the input, any other from the
        // group being validated. makeValidator resolves paths by the same rule, so the two must
        // change together.
        const std::string path = trim(text);
        const InputTree& start = (!path.empty() && path[0] == '/') ? root() : *this;
        return start.exists(path, true);
    };
    for (const InputTree* c : validator.groups_) {
        if (c->instanceCounter_ != -1) continue;
        const std::string& kind = c->name_;
        const Symbol* targets = c->findSymbol("TARGETS", true);
        // In a checked rule set only the two ?EXISTS kinds come without TARGETS. They are sure to
        // have a TARGET, which is why it is read without a test.
        if (!targets) {
            const Symbol* target = c->findSymbol("TARGET", true);
            const bool exists = present(target->text);
            if (kind == "?EXISTS_NOT" && exists)
                reportValidationError("The following object must not exist: '" + target->text + "'.", line_);
            if (kind == "?EXISTS" && !exists)
                reportValidationError("The following object must be present: '" + target->text + "'.", line_);
            continue;
        }
        const std::vector<std::string> names = splitAtBlanks(targets->text);
        const std::size_t n = names.size();
        std::size_t k = 0;
        // Counts the listed names that have at least one instance, not the instances themselves.
        // For TARGETS "a b c" with a given twice and c once, k is 2 and n is 3, so ?TWO holds
        // while ?ALL and ?MAXONE fail. The lookup is not tested because makeValidator has already
        // found each target among the siblings.
        for (const std::string& name : names)
            if (validator.findGroup(name)->instanceCounter_ > 0) ++k;
        const std::string& T = targets->text;

        if (kind.rfind("?COND_", 0) == 0) {
            const Symbol* cond = c->findSymbol("COND", true);
            // When the condition is absent from the input the constraint is void, whatever targets
            // are present.
            if (!present(cond->text)) continue;
            const std::string object = "Object '" + cond->text + "' ";
            if (kind == "?COND_ALL" && k != n)
                reportValidationError(object + "requires the presence of '" + T + "'.", line_);
            if (kind == "?COND_NONE" && k > 0)
                reportValidationError(object + "forbids the presence of '" + T + "'.", line_);
            if (kind == "?COND_ONE" && k != 1)
                reportValidationError(object + "requires the presence of exactly one of '" + T + "'.", line_);
            if (kind == "?COND_TWO" && k != 2)
                reportValidationError(object + "requires the presence of exactly two of '" + T + "'.", line_);
            if (kind == "?COND_THREE" && k != 3)
                reportValidationError(object + "requires the presence of exactly three of '" + T + "'.",
                                      line_);
            if (kind == "?COND_MAXONE" && k > 1)
                reportValidationError(object + "allows the presence of atmost one of '" + T + "'.", line_);
            if (kind == "?COND_MAXTWO" && k > 2)
                reportValidationError(object + "allows the presence of atmost two of '" + T + "'.", line_);
            if (kind == "?COND_MAXTHREE" && k > 3)
                reportValidationError(object + "allows the presence of atmost three of '" + T + "'.", line_);
            if (kind == "?COND_SOME" && k == 0)
                reportValidationError(object + "requires the presence of some of '" + T + "'.", line_);
            continue;
        }
        const std::string list = "the following must be present: '" + T + "'.";
        const std::string mayList = "the following may be present: '" + T + "'.";
        if (kind == "?NONE" && k > 0)
            reportValidationError("None of the following must be present: '" + T + "'.", line_);
        if (kind == "?SOME" && k == 0) reportValidationError("Some of " + list, line_);
        if (kind == "?ONE" && k != 1) reportValidationError("Exactly one of " + list, line_);
        if (kind == "?TWO" && k != 2) reportValidationError("Exactly two of " + list, line_);
        if (kind == "?THREE" && k != 3) reportValidationError("Exactly three of " + list, line_);
        if (kind == "?MAXONE" && k > 1) reportValidationError("Atmost one of " + mayList, line_);
        if (kind == "?MAXTWO" && k > 2) reportValidationError("Atmost two of " + mayList, line_);
        if (kind == "?MAXTHREE" && k > 3) reportValidationError("Atmost three of " + mayList, line_);
        if (kind == "?ALL" && k != n) reportValidationError("All of " + list, line_);
    }
}

// Chooses the checks by the declared type. Conversions of the item come before the tests that
// depend on them, so entries and dimensions are judged on the converted value, which then stays in
// the tree.
void InputTree::checkItem(const InputTree& declaration, Symbol& item) const {
    const std::string& t = typeOf(declaration);
    const std::string& m = item.name;
    const int line = item.line;

    // A number turns into text of six significant digits: 5 becomes "5", but 1234567 becomes
    // "1.23457e+06". Text that is not empty is kept as it stands.
    auto requireText = [&]() {
        if (!item.text.empty()) return;
        if (!item.isNumber()) reportValidationError("Value of item '" + m + "' is not a string", line);
        item.text = formatG(item.number);
        item.kind = STR;
    };
    // An absent bound is replaced by a very large one that still limits: 1e101 is refused even
    // when no MAX is declared.
    const double min = boundOf(declaration, "MIN", -1e100);
    const double max = boundOf(declaration, "MAX", 1e100);
    auto range = [&]() {
        std::string bounds(1, '(');
        bounds += formatG(min);
        bounds += ',';
        bounds += formatG(max);
        bounds += ')';
        return bounds;
    };

    if (t == "group") {
        reportValidationError("Item '" + m + "' should be a group", line);
    } else if (t == "string") {
        requireText();
    } else if (t == "real" || t == "int") {
        if (!item.isNumber()) reportValidationError("Item '" + m + "' is not a number", line);
        if (t == "int" && !isIntegral(item.number))
            reportValidationError(
                "Item '" + m +
                    "' should be an integer (for arithmetic expressions use round, ceil, or floor)",
                line);
        // Both bounds belong to the range: with MIN 1 and MAX 10, the values 1 and 10 pass and
        // 10.5 fails.
        if (item.number < min || item.number > max)
            reportValidationError("Item '" + m + "' is out of range " + range(), line);
    } else if (t == "vector" || t == "intvector") {
        // The number 5 becomes the list [5] before the dimensions are tested, so it meets DIM 1
        // but fails DIM 3. appendNumber leaves the kind alone, hence the explicit change to LIST.
        if (!item.isList()) {
            if (!item.isNumber()) reportValidationError("Item '" + m + "' is not a vector", line);
            item.appendNumber(item.number);
            item.kind = LIST;
        }
        const double e = static_cast<double>(item.elements.size());
        const Symbol* dim = declaration.findSymbol("DIM", true);
        const Symbol* minDim = declaration.findSymbol("MINDIM", true);
        const Symbol* maxDim = declaration.findSymbol("MAXDIM", true);
        const Symbol* modDim = declaration.findSymbol("MODDIM", true);
        if (dim && e != dim->number)
            reportValidationError("Vector '" + m + "' has the wrong number of elements", line);
        if (minDim && e < minDim->number)
            reportValidationError("Vector '" + m + "' has too few elements", line);
        if (maxDim && e > maxDim->number)
            reportValidationError("Vector '" + m + "' has too many elements", line);
        // MODDIM is a positive whole number in a checked rule set. With MODDIM 2, lists of 0, 2 or
        // 4 elements pass and one of 3 fails.
        if (modDim && item.elements.size() % static_cast<std::size_t>(modDim->number) != 0)
            reportValidationError("Vector '" + m + "' has (modulo) the wrong number of elements", line);
        if (t == "intvector")
            for (const Symbol& element : item.elements)
                if (std::fabs(std::floor(element.number) - std::ceil(element.number)) > 1e-20)
                    reportValidationError(
                        "'" + m +
                            "' needs to be an integer vector (for arithmetic expressions use "
                            "round, ceil, or floor)",
                        line);
        for (const Symbol& element : item.elements)
            if (element.number < min || element.number > max)
                reportValidationError("Vector '" + m + "' is out of range " + range(), line);
    } else if (t == "enum" || t == "choice") {
        // An enum takes several entries separated by spaces, a choice at most one. Each entry must
        // equal a word of VAL exactly, including upper and lower case.
        requireText();
        const Symbol* values = declaration.findSymbol("VAL", true);
        const std::vector<std::string> allowed = splitAtBlanks(values ? values->text : std::string());
        const std::vector<std::string> given = splitAtBlanks(item.text);
        if (t == "choice" && given.size() >= 2)
            reportValidationError("More than one entry in choice '" + m + "'.", line);
        for (const std::string& entry : given) {
            // splitAtBlanks cuts at spaces only, so a tab can still cling to a word. Trimming both
            // sides keeps it from spoiling the comparison.
            const std::string wanted = trim(entry);
            bool known = false;
            for (const std::string& a : allowed)
                known = known || trim(a) == wanted;
            if (!known) reportValidationError("Unknown entry in '" + m + "'.", line);
        }
    } else {
        // Reached only for a type that makeValidator does not know. A new type needs a name in its
        // typeNames list as well as a branch here.
        reportValidationError("Internal failure : Unknown type specification '" + t + "'.", line);
    }
}

} // namespace semquill
