// One value with a name, as the input language holds it: an item, a "$" variable, a built-in function or a
// temporary result. Its kind uses the token codes of the scanner.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace semquill {

// Token codes of the input language; STR, VAR, FUNC and LIST are also the kinds of symbol values.
enum TokenCode : int {
    NUM = 258,
    STR = 259,
    VEC = 260,
    ID = 261,
    VAR = 262,
    FUNC = 263,
    LIST = 264,
    PRINT_VARS = 265,
    PRINT_TABLE = 266,
    NEG = 267,
};

using MathFunction = double (*)(double);

struct Symbol {
    std::string name;
    int kind = 0;
    bool assigned = false;
    int line = -1;
    double number = 0.0;
    std::string text;
    MathFunction function = nullptr;
    std::vector<Symbol> elements;

    static Symbol makeNumber(double value, std::string name = std::string());
    static Symbol makeString(std::string value, std::string name = std::string());
    static Symbol makeList(std::string name = std::string());

    bool isNumber() const { return kind == VAR; }
    bool isString() const { return kind == STR; }
    bool isList() const { return kind == LIST; }
    bool isFunction() const { return kind == FUNC; }
    const std::string& stringValue() const { return text; }

    // Writes the simplified form of this value into result and returns it: a list of one element stands
    // for that element, and a list whose elements are all lists has each element simplified.
    Symbol& simplify(Symbol& result) const;

    void appendNumber(double value);
    void appendString(const std::string& value);
    void append(const Symbol& element);
    void prepend(const Symbol& element);

    // Takes kind and value of another symbol; name, line and the assigned flag stay.
    void takeValueOf(Symbol&& value);
};

std::ostream& printSymbolValue(std::ostream& os, const Symbol& symbol);
std::ostream& printSymbolName(std::ostream& os, const Symbol& symbol);

} // namespace semquill
