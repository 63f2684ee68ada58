// The grammar of the input language and its evaluation. Statements are assignments of items and "$"
// variables, group openings and closings, and the print statements; expressions are evaluated while they are
// read, so the tree receives final values (numbers, strings, lists). Expressions are parsed by operator
// precedence with explicit operand and operator stacks: an operator is applied as soon as the token after its
// right operand shows that nothing binds tighter, which also fixes the line that an error reports (the line
// of that next token).
//
// Precedence, loosest first: '+' and '-', binary and unary alike (left associative); '*' and '/'; '^' (right
// associative). A sign therefore takes the whole product or power after it: -a*b is -(a*b) and -2^2 is -4,
// while 2*-3 and 2^-1 are allowed; 2^-1*4 is 2^-(1*4) = 0.0625 and 8/-2/2 is 8/-(2/2) = -8.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <new>

#include "driver/fatal.hpp"
#include "driver/file_names.hpp"
#include "driver/output.hpp"
#include "input/input_tree.hpp"
#include "input/scanner.hpp"
#include "input/trim_and_split.hpp"
#include "numerics/scalar.hpp"

namespace semquill {

namespace {

// Room of the parse stacks: operands, operators and the statement around them.
constexpr std::size_t MAX_STACK_DEPTH = 10000;
// Stack entries of a statement before its right side: start, input, target and '='.
constexpr std::size_t STATEMENT_DEPTH = 4;
// Deepest group nesting: the tree is walked recursively (validation, binding, destruction), so an absurd
// nesting is refused here rather than overflowing the stack later.
constexpr int MAX_GROUP_DEPTH = 1000;

enum OperatorKind : int { UNARY_MINUS = 'u', UNARY_PLUS = 'p', PAREN = '(', CALL = 'f' };

struct Operator {
    int kind;
    MathFunction function = nullptr;
};

int precedence(int kind) {
    switch (kind) {
    case '+':
    case '-':
    case UNARY_MINUS:
    case UNARY_PLUS:
        return 1;
    case '*':
    case '/':
        return 2;
    case '^':
        return 3;
    default:
        return 0;
    }
}

bool isBinary(int code) {
    return code == '+' || code == '-' || code == '*' || code == '/' || code == '^';
}
bool isMarker(int kind) {
    return kind == PAREN || kind == CALL;
}

class InputParser {
  public:
    InputParser(const char* text, const std::string& fileName, bool validatorMode, InputTree& tree)
        : scanner_(text, fileName, validatorMode, tree), root_(tree) {}

    void run();

  private:
    Token take();
    Token& peekAfterOperand(bool statementMayEnd);
    [[noreturn]] void syntaxError() const { scanner_.error("syntax error"); }
    [[noreturn]] void error(const std::string& message) const { scanner_.error(message); }

    void openGroup(const std::string& name);
    void closeGroup();
    void assignment(const Token& target);
    Symbol stringExpression(Token first);
    Symbol arrayExpression();
    Symbol foldList(std::vector<Symbol>& elements);
    Symbol expression(Token first, bool topLevel, std::size_t outerDepth);

    void checkDepth(std::size_t outerDepth, std::size_t valueBase, std::size_t opBase) const;
    void reduceTop();
    void reduceFor(int incoming, std::size_t opBase);
    void reduceToMarker(std::size_t opBase);
    void closeMarker();

    Symbol binary(int op, const Symbol& a, const Symbol& b) const;

    Scanner scanner_;
    InputTree& root_;
    Token lookahead_;
    bool haveLookahead_ = false;
    std::vector<Symbol> values_;
    std::vector<Operator> operators_;
    std::size_t openMarkers_ = 0;
    std::size_t calls_ = 0;
};

Token InputParser::take() {
    if (!haveLookahead_) {
        scanner_.deferConditionals = false;
        return scanner_.next();
    }
    haveLookahead_ = false;
    return std::move(lookahead_);
}

// The token after a complete operand decides whether the expression goes on. When it could also end the
// statement, a conditional line is not evaluated yet (see CONDITIONAL_LINE).
Token& InputParser::peekAfterOperand(bool statementMayEnd) {
    if (!haveLookahead_) {
        scanner_.deferConditionals = statementMayEnd;
        lookahead_ = scanner_.next();
        scanner_.deferConditionals = false;
        haveLookahead_ = true;
    }
    return lookahead_;
}

void InputParser::run() {
    for (;;) {
        const Token t = take();
        switch (t.code) {
        case 0:
            return;
        case ' ':
            break;
        case '{':
            openGroup(t.name);
            break;
        case '}':
            closeGroup();
            break;
        case PRINT_VARS:
            root_.printVariables(scanner_.line());
            break;
        case PRINT_TABLE:
            root_.printTable(scanner_.line());
            break;
        case ID:
        case VAR:
            assignment(t);
            break;
        default:
            syntaxError();
        }
    }
}

void InputParser::openGroup(const std::string& name) {
    InputTree& parent = scanner_.current();
    if (parent.depth() >= MAX_GROUP_DEPTH) error("Groups are nested too deeply");
    InputTree* group = parent.addGroup(name, scanner_.line());
    scanner_.setCurrent(*group);
    if (!scanner_.inheritancePending()) return;
    // The new group shares the sub-groups of its base (not its items); they are not copied.
    InputTree* base = parent.findGroup(scanner_.baseName());
    if (!base || base == group) error("Inheritance of groups failed: Base group not found.");
    for (InputTree* inherited : base->groups())
        group->shareGroup(inherited);
}

void InputParser::closeGroup() {
    InputTree& current = scanner_.current();
    if (!current.parent()) error("Cannot end group. Already at top level.");
    scanner_.setCurrent(*current.parent());
}

void InputParser::assignment(const Token& target) {
    const bool variable = target.code == VAR;
    const std::string name = (variable && !target.definition) ? target.value.name : target.name;
    if (take().code != '=') syntaxError();

    Token first = take();
    Symbol value;
    bool isString = false;
    if (first.code == STR) {
        Symbol joined = stringExpression(std::move(first));
        joined.simplify(value);
        isString = true;
    } else if (first.code == '[') {
        // A bracketed list holds one element, the list contents, which the simplification unwraps.
        value = arrayExpression();
    } else {
        Symbol result = expression(std::move(first), true, STATEMENT_DEPTH);
        result.simplify(value);
    }

    Symbol* item = variable ? root_.findSymbol(name, true) : scanner_.current().findSymbol(name, true);
    if (!item) {
        error(std::string("internal error bison ") + (variable ? "VAR" : "ID") + "=" +
              (isString ? "str_expr " : "math_expr "));
    }
    item->takeValueOf(std::move(value));
    item->assigned = true;

    // A conditional line after the statement is read now, with the value just assigned.
    if (haveLookahead_ && lookahead_.code == CONDITIONAL_LINE) haveLookahead_ = false;
}

Symbol InputParser::stringExpression(Token first) {
    std::string text = std::move(first.value.text);
    while (peekAfterOperand(true).code == STR) {
        const Token word = take();
        text.push_back(' ');
        text += word.value.text;
        if (isBlankOrTab(text.front()) || isBlankOrTab(text.back())) text = trim(text);
    }
    return Symbol::makeString(std::move(text));
}

Symbol InputParser::arrayExpression() {
    std::vector<Symbol> elements;
    for (;;) {
        // '[' and every element waiting for its comma hold stack room until ']'.
        Symbol element = expression(take(), false, STATEMENT_DEPTH + 1 + 2 * elements.size());
        elements.push_back(std::move(element));
        const Token separator = take();
        if (separator.code == ']') break;
        if (separator.code != ',') syntaxError();
    }
    return foldList(elements);
}

// Commas nest to the right: [a, b, c] is a , (b , c). For each comma, a left operand that is not a list goes
// in front of a right operand that is a list; otherwise the two form a new list of two. Every operand here is
// already in simplified form (no list of one element occurs inside a value), so the simplifications the comma
// asks for change nothing and are not repeated. Elements put in front are collected in reverse and placed
// once, which keeps long lists linear.
Symbol InputParser::foldList(std::vector<Symbol>& elements) {
    Symbol result = std::move(elements.back());
    std::vector<Symbol> front;
    auto placeFront = [&]() {
        if (front.empty()) return;
        result.elements.insert(result.elements.begin(), std::make_move_iterator(front.rbegin()),
                               std::make_move_iterator(front.rend()));
        front.clear();
    };
    for (std::size_t i = elements.size() - 1; i-- > 0;) {
        Symbol& left = elements[i];
        if (left.isString() || result.isString()) error("Illegal use of String variable");
        if (result.isList() && !left.isList()) {
            front.push_back(std::move(left));
        } else {
            placeFront();
            Symbol pair = Symbol::makeList();
            pair.elements.reserve(2);
            pair.elements.push_back(std::move(left));
            pair.elements.push_back(std::move(result));
            result = std::move(pair);
        }
    }
    placeFront();
    return result;
}

void InputParser::checkDepth(std::size_t outerDepth, std::size_t valueBase, std::size_t opBase) const {
    const std::size_t depth =
        outerDepth + (values_.size() - valueBase) + (operators_.size() - opBase) + calls_;
    if (depth > MAX_STACK_DEPTH) error("memory exhausted");
}

Symbol InputParser::binary(int op, const Symbol& a, const Symbol& b) const {
    if (a.isString() || b.isString()) error("Illegal use of String variable");
    if (op == '/' && b.number == 0.0) error("Division by zero,");
    if (a.isList() || b.isList()) {
        const char* what = op == '+'   ? "addition"
                           : op == '-' ? "substraction"
                           : op == '*' ? "multiplication"
                           : op == '/' ? "division"
                                       : "exponentiation";
        fatalStop(std::string("\nParser math error: ") + ">>> Corrupt " + what + " statement\n.\n");
    }
    double r = 0.0;
    const char* invalid = nullptr;
    switch (op) {
    case '+':
        r = a.number + b.number;
        invalid = "Addition has invalid result";
        break;
    case '-':
        r = a.number - b.number;
        invalid = "Subtraction has invalid result";
        break;
    case '*':
        r = a.number * b.number;
        invalid = "Multiplication has invalid result";
        break;
    case '/':
        r = a.number / b.number;
        invalid = "Division has invalid result";
        break;
    default:
        r = std::pow(a.number, b.number);
        invalid = "Exponention has invalid result";
        break;
    }
    if (!Scalar<double>::isFinite(r)) error(invalid);
    return Symbol::makeNumber(r);
}

// Applies the operator on top of the stack to its operands.
void InputParser::reduceTop() {
    const Operator op = operators_.back();
    operators_.pop_back();
    if (op.kind == UNARY_MINUS || op.kind == UNARY_PLUS) {
        Symbol& v = values_.back();
        if (v.isString()) error("Illegal use of String variable");
        if (op.kind == UNARY_MINUS) {
            if (v.isList()) fatalStop("Corrupt negation statement\n");
            v = Symbol::makeNumber(-v.number);
        }
        return;
    }
    Symbol b = std::move(values_.back());
    values_.pop_back();
    Symbol& a = values_.back();
    a = binary(op.kind, a, b);
}

void InputParser::reduceFor(int incoming, std::size_t opBase) {
    const int p = precedence(incoming);
    const bool rightAssociative = incoming == '^';
    while (operators_.size() > opBase && !isMarker(operators_.back().kind)) {
        const int top = precedence(operators_.back().kind);
        if (top > p || (top == p && !rightAssociative))
            reduceTop();
        else
            break;
    }
}

void InputParser::reduceToMarker(std::size_t opBase) {
    while (operators_.size() > opBase && !isMarker(operators_.back().kind))
        reduceTop();
}

// ')' closes a parenthesis or a function call.
void InputParser::closeMarker() {
    const Operator marker = operators_.back();
    operators_.pop_back();
    --openMarkers_;
    Symbol& v = values_.back();
    if (v.isString()) error("Illegal use of String variable");
    if (marker.kind == CALL) {
        --calls_;
        // A list has no single number to apply a function to.
        if (v.isList()) error("Illegal use of List variable");
        const double r = marker.function(v.number);
        if (!Scalar<double>::isFinite(r)) error("Function evaluation has invalid result");
        v = Symbol::makeNumber(r, "func");
    }
}

Symbol InputParser::expression(Token first, bool topLevel, std::size_t outerDepth) {
    const std::size_t valueBase = values_.size();
    const std::size_t opBase = operators_.size();
    const std::size_t markerBase = openMarkers_;
    Token token = std::move(first);
    for (;;) {
        // Operand position: prefix operators and openings until a value.
        for (bool operand = false; !operand;) {
            switch (token.code) {
            case '-':
            case '+':
                operators_.push_back({token.code == '-' ? UNARY_MINUS : UNARY_PLUS});
                break;
            case '(':
                operators_.push_back({PAREN});
                ++openMarkers_;
                break;
            case FUNC: {
                const MathFunction f = token.value.function;
                if (take().code != '(') syntaxError();
                operators_.push_back({CALL, f});
                ++openMarkers_;
                ++calls_;
                break;
            }
            case NUM:
                values_.push_back(std::move(token.value));
                operand = true;
                break;
            case VAR:
                values_.push_back(token.definition ? *root_.findSymbol(token.name, true)
                                                   : std::move(token.value));
                operand = true;
                break;
            default:
                syntaxError();
            }
            checkDepth(outerDepth, valueBase, opBase);
            if (!operand) token = take();
        }
        // Operator position: closings, then either a binary operator or the end of the expression.
        for (;;) {
            const bool statementMayEnd = topLevel && openMarkers_ == markerBase;
            const int code = peekAfterOperand(statementMayEnd).code;
            if (isBinary(code)) {
                reduceFor(code, opBase);
                operators_.push_back({code});
                take();
                token = take();
                break;
            }
            reduceToMarker(opBase);
            const bool insideMarker = operators_.size() > opBase;
            if (code == ')' && insideMarker) {
                take();
                closeMarker();
                continue;
            }
            if (insideMarker) syntaxError();
            Symbol result = std::move(values_.back());
            values_.pop_back();
            return result;
        }
    }
}

} // namespace

namespace {

// A lone CR ends a line, but not a comment: in a file without any LF a comment runs to the file's last CR,
// and the lines it swallows are lost without a word. Such a file says so before it is read.
void warnCarriageReturnLines(const std::string& text, const std::string& fileName) {
    if (text.find('\n') != std::string::npos) return;
    const std::size_t hash = text.find('#'), lastReturn = text.rfind('\r');
    if (hash == std::string::npos || lastReturn == std::string::npos || lastReturn < hash) return;
    const long line = 1 + long(std::count(text.begin(), text.begin() + long(hash), '\r'));
    out::line("WARNING: " + fileName +
              " ends its lines with a carriage return (CR) alone: the comment on line " +
              std::to_string(line) +
              " then runs to the last CR of the file, and the lines after it are read as part of that "
              "comment. Save the file with LF or CR LF line ends (InputTree::parse)!");
}

} // namespace

void InputTree::parseText(InputTree& tree, const std::string& text, const std::string& fileName,
                          bool validatorMode) {
    warnCarriageReturnLines(text, fileName);
    tree.fileName_ = fileName;
    InputParser parser(text.c_str(), fileName, validatorMode, tree);
    parser.run();
}

void InputTree::parse(InputTree& tree, const std::string& fileName, bool validatorMode) {
    const std::string cannotOpen = "Can't open file " + fileName + "!\n";
    if (namesNothingHere(fileName)) fatalStop(cannotOpen + foreignNameNote(fileName));
    const int fd = ::open(nativeFileName(fileName).c_str(), O_RDONLY);
    if (fd < 0) fatalStop(cannotOpen);
    struct stat info;
    if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        ::close(fd);
        fatalStop(cannotOpen);
    }
    std::string text;
    try {
        text.reserve(static_cast<std::size_t>(info.st_size) + 16);
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0) {
                ::close(fd);
                fatalStop(cannotOpen);
            }
            if (n == 0) break;
            text.append(buffer, static_cast<std::size_t>(n));
        }
    } catch (const std::bad_alloc&) {
        ::close(fd);
        fatalStop("Could not allocate memory for reading file!\n");
    }
    ::close(fd);
    parseText(tree, text, fileName, validatorMode);
}

} // namespace semquill
