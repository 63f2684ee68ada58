#!/usr/bin/env bash
# Lists the functions of semquill3/ and semquill/ that nothing calls and no
# test reaches.
#
# Method. Every function definition of the two source trees is found (free
# functions and member functions, defined in or out of their class; the name
# is taken from the definition). Each name is then counted as a whole word in
# the sources, the tests, the benchmarks and the tools, with comments and
# string literals left out. A name whose only occurrences are its own
# definitions and declarations has no caller and no test, and is printed as
#   file:line name
# Constructors, destructors, operators and main are not counted: the language
# calls them. Overloads share their name, so one use of the name counts for
# all of them; a name that is also a variable or a member elsewhere counts as
# used. The totals of each program go to standard error.
#
# Usage: uncalled-functions.sh
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
if [ "$#" -gt 0 ]; then
  echo "Usage: uncalled-functions.sh (it takes no arguments)" >&2
  exit 1
fi
cd "$root"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

mapfile -t files < <(find semquill3 semquill tests bench tools -type f \
  \( -name '*.cpp' -o -name '*.hpp' -o -name '*.h' \) | LC_ALL=C sort)

# 1. Strip comments and string and character literals (raw strings too),
#    keeping the lines in place. Each output line is "file<TAB>line<TAB>text".
awk -v OFS='\t' '
FNR == 1 { incomment = 0; inraw = 0 }
{
    line = $0; out = ""
    while (line != "") {
        if (incomment) {
            p = index(line, "*/")
            if (p == 0) { line = ""; break }
            line = substr(line, p + 2); incomment = 0; out = out " "; continue
        }
        if (inraw) {
            p = index(line, rawend)
            if (p == 0) { line = ""; break }
            line = substr(line, p + length(rawend)); inraw = 0; out = out "\"\""; continue
        }
        if (!match(line, /\/\/|\/\*|["\047]/)) { out = out line; break }
        pre = substr(line, 1, RSTART - 1); tok = substr(line, RSTART, RLENGTH)
        line = substr(line, RSTART + RLENGTH)
        if (tok == "//") { out = out pre; line = ""; break }
        if (tok == "/*") { out = out pre " "; incomment = 1; continue }
        if (tok == "\047" && pre ~ /[0-9][0-9A-Za-z_]*$/ && match(pre, /[A-Za-z0-9_.]+$/) && \
            substr(pre, RSTART, 1) ~ /[0-9.]/) {
            out = out pre; continue    # digit separator
        }
        if (tok == "\"" && pre ~ /(^|[^A-Za-z0-9_])(u8|u|U|L)?R$/) {
            p = index(line, "(")
            rawend = ")" substr(line, 1, p - 1) "\""
            out = out substr(pre, 1, length(pre) - 1); line = substr(line, p + 1); inraw = 1
            continue
        }
        # An ordinary literal: skip to its unescaped end on this line.
        out = out pre; i = 1; n = length(line)
        while (i <= n) {
            c = substr(line, i, 1)
            if (c == "\\") { i += 2; continue }
            if (c == tok) break
            i++
        }
        out = out tok tok; line = substr(line, i + 1)
    }
    print FILENAME, FNR, out
}' "${files[@]}" >"$work/stripped"

# 2. Count every identifier of the stripped text.
cut -f3- "$work/stripped" | grep -oE '[A-Za-z_][A-Za-z0-9_]*' | LC_ALL=C sort | uniq -c |
  awk '{ print $2, $1 }' >"$work/words"

# 3. Find the function definitions and declarations at namespace and class
#    scope. A statement is the text since the last ";", "{" or "}"; a "{" that
#    closes a statement ending in a parameter list (and its qualifiers, or a
#    constructor's member initialisers) opens a function body.
awk -F '\t' '
function ltrim(s) { sub(/^[ \t\n]+/, "", s); return s }
function rtrim(s) { sub(/[ \t\n]+$/, "", s); return s }
# The position of the "(" that matches the ")" ending s, or 0.
function openparen(s,    i, d, c) {
    d = 0
    for (i = length(s); i > 0; i--) {
        c = substr(s, i, 1)
        if (c == ")") d++
        else if (c == "(") { d--; if (d == 0) return i }
    }
    return 0
}
# Reduces a statement to the part up to its parameter list: drops qualifiers,
# a trailing return type, "= 0/default/delete" and member initialisers.
function signature(s, isdef,    t, p, changed, q) {
    s = rtrim(s)
    if (!isdef) {
        if (s ~ /=[ \t\n]*(0|default|delete)$/) sub(/=[ \t\n]*(0|default|delete)$/, "", s)
        s = rtrim(s)
    }
    # A constructor with member initialisers: cut at the ":" after the ")".
    if (isdef && match(s, /\)[ \t\n]*(noexcept)?[ \t\n]*:[^:]/)) {
        t = substr(s, 1, RSTART)
        if (openparen(t) > 0) s = t
    }
    # A trailing return type: cut at the last "->".
    if (s !~ /\)$/) {
        q = 0; t = s
        while ((p = index(t, "->")) > 0) { q += p + 1; t = substr(t, p + 2) }
        if (q > 0) s = substr(s, 1, q - 2)
    }
    changed = 1
    while (changed) {
        changed = 0; s = rtrim(s)
        if (match(s, /(^|[^A-Za-z0-9_])(const|noexcept|override|final|volatile|mutable)$/)) {
            s = substr(s, 1, RSTART); changed = 1; continue
        }
        if (s ~ /&&?$/) { sub(/&&?$/, "", s); changed = 1; continue }
        if (s ~ /noexcept[ \t\n]*\([^()]*\)$/) { sub(/noexcept[ \t\n]*\([^()]*\)$/, "", s); changed = 1; continue }
    }
    return s
}
# Sets fname, fqual and fpos for the function named before the parameter
# list ending s, or returns 0.
function funcname(s,    p, head, c, d, i) {
    if (s !~ /\)$/) return 0
    p = openparen(s)
    if (p == 0) return 0
    head = rtrim(substr(s, 1, p - 1))
    if (head ~ /operator[ \t\n]*[^A-Za-z0-9_ \t\n]+$/ || head ~ /operator[ \t\n]*\(\)$/) return 0
    if (head ~ /operator[ \t\n]+[A-Za-z_][A-Za-z0-9_:<> \t\n*&]*$/) return 0
    # Template arguments of an explicit specialisation or instantiation.
    if (head ~ />$/) {
        d = 0
        for (i = length(head); i > 0; i--) {
            c = substr(head, i, 1)
            if (c == ">") d++
            else if (c == "<") { d--; if (d == 0) break }
        }
        if (i == 0) return 0
        head = rtrim(substr(head, 1, i - 1))
    }
    if (!match(head, /~?[A-Za-z_][A-Za-z0-9_]*$/)) return 0
    fname = substr(head, RSTART, RLENGTH); fpos = RSTART
    fqual = ""
    if (match(substr(head, 1, fpos - 1), /[A-Za-z_][A-Za-z0-9_]*(<[^<>]*>)?[ \t\n]*::[ \t\n]*$/)) {
        fqual = substr(head, RSTART, RLENGTH); sub(/[<: \t\n].*$/, "", fqual)
    }
    fhead = head
    return 1
}
function scopeok(    i) {
    for (i = 1; i <= depth; i++) if (kind[i] != "ns" && kind[i] != "class") return 0
    return 1
}
function innerclass(    i) {
    for (i = depth; i >= 1; i--) if (kind[i] == "class") return cname[i]
    return ""
}
function skipname(n, q) {
    if (n ~ /^~/ || n == "main") return 1
    if (n ~ /^(if|for|while|switch|catch|return|sizeof|decltype|alignas|static_assert|requires|defined)$/) return 1
    if (q != "" && q == n) return 1
    if (q == "" && n == innerclass()) return 1
    return 0
}
# Records the line of the name in a statement that began at line l0.
function nameline(s, pos, l0,    pre) {
    pre = substr(s, 1, pos)
    return l0 + gsub(/\n/, "", pre)
}
function endstmt(term,    s, isdef, sig, kw) {
    s = ltrim(buf)
    isdef = (term == "{")
    if (term == "{") {
        if (s ~ /(^|[^A-Za-z0-9_])enum([^A-Za-z0-9_]|$)/) return "other"
        if (s ~ /^(inline[ \t\n]+)?namespace([^A-Za-z0-9_]|$)/ || s ~ /^extern[ \t\n]*""$/) return "ns"
        if (s !~ /\)/ && match(s, /(^|[^A-Za-z0-9_])(class|struct|union)[ \t\n]+/)) {
            kw = substr(s, RSTART + RLENGTH)
            sub(/^(\[\[[^]]*\]\][ \t\n]*|alignas\([^)]*\)[ \t\n]*)*/, "", kw)
            match(kw, /^[A-Za-z_][A-Za-z0-9_]*/); newclass = substr(kw, RSTART, RLENGTH)
            return "class"
        }
        if (s ~ /(^|[^A-Za-z0-9_])(class|struct)[ \t\n]+[A-Za-z_][A-Za-z0-9_]*[^()]*:[^:]/ && s !~ /^[^(]*\(/) return "class"
    }
    if (!scopeok()) return "other"
    if (s ~ /^#/) return "other"
    sig = signature(s, isdef)
    if (!funcname(sig)) return "other"
    # A lambda or a call on the right of an assignment.
    if (substr(fhead, 1, fpos - 1) ~ /[\]=][ \t\n]*$/) return "other"
    if (!isdef) {
        # A declaration names a type before the function name.
        if (rtrim(substr(fhead, 1, fpos - 1)) == "" && fqual == "") return "other"
        if (substr(sig, 1, openparen(sig)) ~ /=/) return "other"
    }
    if (skipname(fname, fqual)) return isdef ? "func" : "other"
    if (isdef) {
        defs[++ndef] = fname; deffile[ndef] = FILENAME0; defline[ndef] = nameline(buf, index(buf, fhead) + fpos - 1, bufline)
        count[fname]++
        return "func"
    }
    count[fname]++
    return "other"
}
$1 != FILENAME0 { FILENAME0 = $1; depth = 0; buf = ""; bufline = $2; inl = 0; pp = 0; par = 0 }
{
    text = $3
    if (pp || (depth == 0 || scopeok()) && text ~ /^[ \t]*#/) {
        pp = (text ~ /\\$/); next
    }
    if (ltrim(buf) == "") { buf = ""; bufline = $2 }
    while (text != "") {
        if (!match(text, /[{};()]/)) { buf = buf text; break }
        c = substr(text, RSTART, 1); pre = substr(text, 1, RSTART - 1); text = substr(text, RSTART + 1)
        if (depth > 0 && !scopeok()) {
            # Inside a function body only the braces matter.
            if (c == "{") kind[++depth] = "other"
            else if (c == "}") { depth--; if (scopeok()) { buf = ""; bufline = $2 } }
            continue
        }
        buf = buf pre
        if (c == "(") { par++; buf = buf c; continue }
        if (c == ")") { par--; buf = buf c; continue }
        if (inl > 0) {
            buf = buf c
            if (c == "{") inl++
            else if (c == "}") inl--
            continue
        }
        if (c == "{") {
            t = rtrim(buf)
            if (par > 0 || t ~ /[=,(]$/ || \
                (t ~ /[A-Za-z0-9_>]$/ && t ~ /\)[ \t\n]*(noexcept)?[ \t\n]*:[^:]/)) {
                inl = 1; buf = buf c; continue
            }
            newclass = ""
            k = endstmt("{")
            kind[++depth] = k; cname[depth] = newclass
            buf = ""; par = 0; bufline = $2
            continue
        }
        if (c == "}") {
            if (depth > 0) depth--
            buf = ""; par = 0; bufline = $2
            continue
        }
        if (c == ";") {
            if (par > 0) { buf = buf c; continue }
            endstmt(";")
            buf = ""; par = 0; bufline = $2
            continue
        }
    }
    buf = buf "\n"
}
END {
    for (i = 1; i <= ndef; i++) print deffile[i], defline[i], defs[i] > "/dev/stdout"
    for (n in count) print n, count[n] > "/dev/stderr"
}' "$work/stripped" >"$work/defs" 2>"$work/declared"

# 4. A definition is uncalled when its name occurs no more often than it is
#    defined and declared.
awk -v OFS=' ' '
FILENAME == ARGV[1] { words[$1] = $2; next }
FILENAME == ARGV[2] { declared[$1] = $2; next }
($1 ~ /^semquill3?\//) && words[$3] <= declared[$3] {
    print $1 ":" $2, $3
    total[$1 ~ /^semquill3\// ? "semquill3" : "semquill"]++
}
END {
    printf "uncalled: semquill3 %d, semquill %d\n", total["semquill3"], total["semquill"] > "/dev/stderr"
}' "$work/words" "$work/declared" "$work/defs"
