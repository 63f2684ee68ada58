/*
 * Builds, reshapes and prints the values of the input language. The make functions return symbols
 * already marked as assigned, with the kind telling which value field counts. The append functions
 * grow the element list without touching the kind, so code that turns a number into a list must
 * set LIST itself. Simplifying and printing recurse through nested lists.
 */
#include "input/symbol.hpp"

#include <algorithm>

namespace semquill {

Symbol Symbol::makeNumber(double value, std::string name) {
    Symbol s;
    s.name = std::move(name);
    s.kind = VAR;
    s.assigned = true;
    s.number = value;
    return s;
}

Symbol Symbol::makeString(std::string value, std::string name) {
    Symbol s;
    s.name = std::move(name);
    s.kind = STR;
    s.assigned = true;
    s.text = std::move(value);
    return s;
}

Symbol Symbol::makeList(std::string name) {
    Symbol s;
    s.name = std::move(name);
    s.kind = LIST;
    s.assigned = true;
    return s;
}

// Where a list has one element, a single level is peeled: [[5]] gives [5], not 5. [[1], [2]] gives
// [1, 2], while the mixed [[1], 2] is copied unchanged.
Symbol& Symbol::simplify(Symbol& result) const {
    if (kind != LIST || elements.empty()) {
        result = *this;
        return result;
    }
    if (elements.size() == 1) {
        // Copied out first so that result can be this very symbol; assigning directly would
        // destroy the element being read.
        Symbol element = elements.front();
        result = std::move(element);
        return result;
    }
    const bool allLists =
        std::all_of(elements.begin(), elements.end(), [](const Symbol& e) { return e.isList(); });
    if (!allLists) {
        result = *this;
        return result;
    }
    Symbol simplified = makeList();
    simplified.elements.resize(elements.size());
    for (std::size_t i = 0; i < elements.size(); ++i)
        elements[i].simplify(simplified.elements[i]);
    result = std::move(simplified);
    return result;
}

void Symbol::appendNumber(double value) {
    elements.push_back(makeNumber(value));
}

void Symbol::appendString(const std::string& value) {
    assigned = true;
    elements.push_back(makeString(value));
}

void Symbol::append(const Symbol& element) {
    assigned = true;
    elements.push_back(element);
}

void Symbol::prepend(const Symbol& element) {
    assigned = true;
    elements.insert(elements.begin(), element);
}

// All value fields move together, so no text or elements of the old kind stay behind.
void Symbol::takeValueOf(Symbol&& value) {
    kind = value.kind;
    number = value.number;
    text = std::move(value.text);
    function = value.function;
    elements = std::move(value.elements);
}

std::ostream& printSymbolValue(std::ostream& os, const Symbol& symbol) {
    switch (symbol.kind) {
    case STR:
        os << '"' << symbol.text << '"';
        break;
    case VAR:
        os << symbol.number;
        break;
    case FUNC:
        os << static_cast<const void*>(&symbol.function) << "(double)";
        break;
    case LIST:
        os << "[ ";
        for (std::size_t i = 0; i < symbol.elements.size(); ++i) {
            if (i > 0) os << ", ";
            printSymbolValue(os, symbol.elements[i]);
        }
        os << " ]";
        break;
    default:
        break;
    }
    return os;
}

std::ostream& printSymbolName(std::ostream& os, const Symbol& symbol) {
    return os << symbol.name;
}

} // namespace semquill
