// The keyword tables of the input sections and of the material database, their reverse texts for the
// dumps, and the search for repeated names among the elements of a list of named groups.
#pragma once

#include <cctype>
#include <iterator>
#include <string>
#include <unordered_set>

#include "input/input_item.hpp"

namespace semquill {

const KeywordMap<bool>& yesNoTable();
// "dirichlet" 1, "neumann" 2, "periodic" 3, "cbr" 4.
const KeywordMap<int>& boundaryAssignmentTable();
// "IV_IV" 0, "III_V" 1, "II_VI" 2, "IV_VI" 3.
const KeywordMap<int>& valenceAssignmentTable();
// Single bits: "constant" 1, "masetti" 2, "arora" 4, "minimos" 8.
const KeywordMap<int>& mobilityModelTable();

enum class KeywordTable { BoundaryAssignment, ValenceAssignment, MobilityModel };

// The text of value in table; a value the table does not know ends the program.
std::string toText(KeywordTable table, int value);

// Lower-cases every character with the C library, for the comparison of names that ignores letter case.
std::string lowered(const std::string& name);

// Over a range of (smart) pointers to named groups: the first element whose name equals the name of a later
// element, or last when all names differ. One pass from the back with a set of the names seen.
template <class Iterator> Iterator findDuplicateName(Iterator first, Iterator last, bool ignoreCase) {
    std::unordered_set<std::string> seen;
    Iterator found = last;
    for (Iterator it = last; it != first;) {
        --it;
        std::string name = (*it)->getName();
        if (ignoreCase) name = lowered(name);
        if (!seen.insert(std::move(name)).second) found = it;
    }
    return found;
}

// The line that follows the message of a repeated name: where the element found by findDuplicateName stands
// and where its name comes again (the first later element of that name), so that the message names the
// line of the repeat.
template <class Iterator>
std::string repeatedNameLocation(Iterator repeated, Iterator last, bool ignoreCase) {
    const auto key = [ignoreCase](const std::string& name) { return ignoreCase ? lowered(name) : name; };
    const std::string name = key((*repeated)->getName());
    Iterator again = std::next(repeated);
    while (again != last && key((*again)->getName()) != name)
        ++again;
    if (again == last) return "";
    return "\nThe name comes again at " + (*again)->groupLocation() + "; it was given first at " +
           (*repeated)->groupLocation() + ".";
}

} // namespace semquill
