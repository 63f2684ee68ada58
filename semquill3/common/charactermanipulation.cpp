/*
 * Edits texts in place without changing their length, and converts between numbers and text. The
 * replacement routine is built on the blank-inserting and chopping routines, which shift the rest
 * of the text and pad or cut at the end. Reading numbers rests on s_to_r8, a state machine that
 * reports how many characters it used, so that checkifstringcharacters can call it again from that
 * point for the next number. Positions passed to the editing routines are 1-based, while the
 * searches inside count from 0.
 */
#include "common/charactermanipulation.hpp"

#include "common/fortran_format.hpp"
#include "common/fortran_text.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"

#include <cmath>
#include <cstdint>

namespace sq3::charactermanipulation {

void ch_cap(char& c) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

bool ch_eqi(char c1, char c2) {
    // Both characters are copies, so capitalising them leaves the caller's text alone.
    ch_cap(c1);
    ch_cap(c2);
    return c1 == c2;
}

void digit_to_ch(int digit, char& c) {
    c = (digit >= 0 && digit <= 9) ? static_cast<char>('0' + digit) : '*';
}

void ch_to_digit(char c, int& digit) {
    if (c >= '0' && c <= '9')
        digit = c - '0';
    else if (c == ' ')
        digit = 0;
    else
        digit = -1;
}

void i4_to_s_left(int value, std::string& s) {
    const std::size_t len = s.size();
    s.assign(len, ' ');
    if (len == 0) return;
    std::size_t first = 0; // first position free for digits
    // The wider type matters for the smallest int: -2147483648 has no positive counterpart in 32
    // bits.
    std::int64_t magnitude = value;
    if (value < 0) {
        if (len == 1) {
            s[0] = '*';
            return;
        }
        s[0] = '-';
        first = 1;
        magnitude = -magnitude;
    }
    // Digits from the last one backwards, written from the end of the text.
    std::string digits;
    // The body runs at least once, so the value 0 yields the digit "0" and not an empty text.
    do {
        char c;
        digit_to_ch(static_cast<int>(magnitude % 10), c);
        digits.insert(digits.begin(), c);
        magnitude /= 10;
    } while (magnitude > 0);
    // The sign has already used one place: -42 fits a text of length 3, but at length 2 only one
    // place is left for two digits and the whole text becomes "**".
    if (digits.size() > len - first) {
        s.assign(len, '*');
        return;
    }
    s.replace(first, digits.size(), digits);
}

void r8_to_s_left(double value, std::string& s) {
    constexpr std::size_t width = 17;
    if (s.size() < width) {
        s.assign(s.size(), '*');
        return;
    }
    // Negative zero compares equal to 0.0 as well, so it is written without a sign.
    std::string head = value == 0.0 ? std::string("     0.0") : fortran_format::format_g(value, 17, 9);
    head.resize(width, ' ');
    s.replace(0, width, head);
    // Left-adjust the whole text: leading blanks move to the end.
    const auto first = s.find_first_not_of(' ');
    // The shift covers the whole text, not just the 17 characters of the number, so anything
    // behind them moves left by the same amount; the length stays the same.
    if (first != std::string::npos && first > 0) s = s.substr(first) + std::string(first, ' ');
}

// Walks the text once, gathering all mantissa digits in top, the power of ten of the decimals in
// bottom and the exponent as an integer, and combines them at the end. "12.5E-1, 7" gives top 125,
// bottom 10 and exponent 1 with a negative sign, so r is 1.25; length is 8, because the comma
// counts as used.
void s_to_r8(std::string_view s, double& r, int& ierror, int& length) {
    const int nchar = fortran_text::len_trim(s);
    double top = 0.0, bottom = 1.0;
    double sign = 1.0;
    std::int64_t exponent = 0, exponent_divisor = 1;
    int exponent_sign = 1;
    // States: 1 nothing but blanks or separators yet, 2 sign read, 3 integer digits, 4 decimal
    // point, 5 decimals, 6 exponent letter, 7 exponent sign, 8 exponent digits, 9 point in the
    // exponent, 10 its decimals, 11 blanks behind the number, 12 closing separator.
    int state = 1;
    r = 0.0;
    ierror = 0;
    length = nchar;
    // Exponent digits beyond this bound cannot change a finite result; the
    // bound keeps the integer accumulation from overflowing.
    constexpr std::int64_t exponent_limit = 100000000;

    for (int i = 0; i < nchar; ++i) {
        const char c = s[static_cast<std::size_t>(i)];
        bool end = false;
        int digit = -1;
        // Only real digits are passed on, since ch_to_digit would turn a blank into 0; for other
        // characters digit stays -1.
        if (c >= '0' && c <= '9') ch_to_digit(c, digit);
        if (c == ' ' || c == '\t') {
            if (state == 6 || state == 7)
                end = true;
            else if (state != 1 && state != 2)
                state = 11;
        } else if (c == ',' || c == ';') {
            // A separator before the number is skipped, as the state stays 1; later it closes the
            // number and is used up with it.
            if (state != 1) {
                state = 12;
                length = i + 1;
                break;
            }
        } else if (c == '-') {
            if (state == 1) {
                sign = -1.0;
                state = 2;
            } else if (state == 6) {
                exponent_sign = -1;
                state = 7;
            } else {
                end = true;
            }
        } else if (c == '+') {
            if (state == 1)
                state = 2;
            else if (state == 6)
                state = 7;
            else
                end = true;
        } else if (c == '.') {
            if (state >= 1 && state <= 3)
                state = 4;
            else if (state >= 6 && state <= 8)
                state = 9;
            else
                end = true;
        } else if (ch_eqi(c, 'E') || ch_eqi(c, 'D')) {
            if (state >= 1 && state <= 5)
                state = 6;
            else
                end = true;
        } else if (digit >= 0 && state <= 10) {
            if (state <= 2)
                state = 3;
            else if (state == 4)
                state = 5;
            else if (state == 6 || state == 7)
                state = 8;
            else if (state == 9)
                state = 10;
            if (state == 3) {
                top = 10.0 * top + digit;
            } else if (state == 5) {
                top = 10.0 * top + digit;
                bottom = 10.0 * bottom;
            } else if (state == 8) {
                if (exponent < exponent_limit) exponent = 10 * exponent + digit;
            } else if (state == 10) {
                // Exponent and divisor grow together or not at all, which keeps their ratio right:
                // "1E2.5" gives 25 and 10, hence 10 to the power 2.5.
                if (exponent < exponent_limit) {
                    exponent = 10 * exponent + digit;
                    exponent_divisor = 10 * exponent_divisor;
                }
            }
        } else {
            end = true;
        }
        if (end) {
            // The character that ended the number is not counted, so the next read starts with it:
            // in "1 2" the length is 2.
            length = i;
            break;
        }
    }

    // The text ended before a digit of the number or of its exponent was seen: blanks alone give
    // 1, "1E" gives 6. r is still 0 here.
    if (state == 1 || state == 2 || state == 6 || state == 7) {
        ierror = state;
        return;
    }
    double rexp = 1.0;
    if (exponent != 0) {
        if (exponent_divisor == 1)
            rexp = std::pow(10.0, static_cast<double>(exponent_sign * exponent));
        else
            rexp = std::pow(10.0, static_cast<double>(exponent_sign) * static_cast<double>(exponent) /
                                      static_cast<double>(exponent_divisor));
    }
    r = sign * rexp * top / bottom;
}

void checkifstringcharacters(std::string_view s, int n, std::vector<double>& values, int& ierror) {
    ierror = 0;
    values.assign(n > 0 ? static_cast<std::size_t>(n) : 0u, 0.0);
    std::size_t pos = 0;
    for (int i = 1; i <= n; ++i) {
        double r = 0.0;
        int ierr = 0, length = 0;
        // The offset is capped because substr throws beyond the end. An exhausted text reads as
        // empty and fails with state 1: asking "1 2" for three numbers sets ierror to -3 and
        // leaves 1, 2 and 0 in values.
        s_to_r8(s.substr(std::min(pos, s.size())), r, ierr, length);
        if (ierr != 0) {
            ierror = -i;
            at1(values, i) = 0.0;
            return;
        }
        at1(values, i) = r;
        pos += static_cast<std::size_t>(length);
    }
}

void replacetab(std::string& s) {
    for (auto& c : s)
        if (c == '\t') c = ' ';
}

void characterreplace(std::string& s, std::string_view oldc, std::string_view newc) {
    if (oldc.empty()) return;
    const char from = oldc[0];
    // Only single characters are exchanged, which keeps the length; an empty newc stands for a
    // blank.
    const char to = newc.empty() ? ' ' : newc[0];
    for (auto& c : s)
        if (c == from) c = to;
}

void s_chop(std::string& s, int ilo, int ihi) {
    const int len = static_cast<int>(s.size());
    ilo = std::max(ilo, 1);
    ihi = std::min(ihi, len);
    if (ihi < ilo) return;
    const auto removed = static_cast<std::size_t>(ihi - ilo + 1);
    s.erase(static_cast<std::size_t>(ilo - 1), removed);
    // As many blanks are appended as were erased, so the length is kept: removing 2..3 from
    // "abcdef" leaves "adef  ".
    s.append(removed, ' ');
}

void s_blanks_insert(std::string& s, int ilo, int ihi) {
    const int len = static_cast<int>(s.size());
    if (ihi < ilo || ilo > len) return;
    ihi = std::min(ihi, len);
    ilo = std::max(ilo, 1);
    const auto n = static_cast<std::size_t>(ihi - ilo + 1);
    s.insert(static_cast<std::size_t>(ilo - 1), n, ' ');
    // Cutting back to the old length drops what was pushed out: blanks at 2..3 turn "abcdef" into
    // "a  bcd".
    s.resize(static_cast<std::size_t>(len));
}

namespace {

void replace_block(const char* heading, const char* detail) {
    out::line(" ");
    out::line(heading);
    out::line(detail);
}

} // namespace

void stringreplace(std::string& s, std::string_view sub1, std::string_view sub2, int& irep) {
    irep = 0;
    if (s.empty()) {
        replace_block("S_REPLACE - Serious error!", "  Null string not allowed!");
        return;
    }
    const std::string_view from = fortran_text::trim(sub1);
    const std::string_view to = fortran_text::trim(sub2);
    // An empty search text would match at every position, so it is refused before the loop.
    if (from.empty()) {
        replace_block("S_REPLACE - Serious error!", "  Null SUB1 not allowed!");
        return;
    }
    const std::size_t lens = s.size();
    const std::size_t l1 = from.size(), l2 = to.size();
    if (l1 == l2 && from == to) {
        replace_block("S_REPLACE - Warning!", "  Replacement = original!");
        return;
    }
    std::size_t ilo = 0; // 0-based start of the search; replaced text is never searched again
    while (ilo < lens) {
        const std::size_t pos = s.find(from, ilo);
        if (pos == std::string::npos) break;
        ++irep;
        if (l2 > l1) {
            // The text grows by l2 - l1 characters. When that would push
            // non-blank characters past its end, the replacement is not made:
            // the caller learns it from the negative count, and no text is lost.
            const std::size_t grown = static_cast<std::size_t>(fortran_text::len_trim(s)) + (l2 - l1);
            if (pos + l2 > lens || grown > lens) {
                // The occurrence that did not fit is already counted: two replacements made and a
                // third refused give -3. A refusal is therefore negative even when nothing was
                // replaced.
                irep = -irep;
                replace_block("S_REPLACE - Warning!", "  Some replaceable elements remain!");
                return;
            }
            // The blanks plus the old l1 characters make exactly l2 places for the new text.
            // Replacing "b" by "xyz" in "ab  " first gives "a  b", then "axyz".
            s_blanks_insert(s, static_cast<int>(pos + 1), static_cast<int>(pos + l2 - l1));
            s.replace(pos, l2, to);
        } else if (l2 < l1) {
            // The new text covers the first l2 characters of the match and the chop removes the
            // other l1 - l2: "bc" to "x" turns "abcd" into "axcd", then "axd ". An empty
            // replacement just deletes the match.
            s.replace(pos, l2, to);
            s_chop(s, static_cast<int>(pos + l2 + 1), static_cast<int>(pos + l1));
        } else {
            s.replace(pos, l2, to);
        }
        ilo = pos + l2;
    }
}

} // namespace sq3::charactermanipulation
