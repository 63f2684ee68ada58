// Character and text routines of the input parser and the data import:
// numbers written into left-adjusted texts, numbers read from the start of a
// text, and in-place editing of fixed-length texts.
//
// The in/out texts are fixed-length: the size of the std::string is the
// declared length of the text, and the routines keep it unchanged (blanks
// pad the end). Nothing here allocates run-wide state or stops the run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sq3::charactermanipulation {

// A lower-case letter a-z becomes upper case; every other character stays.
void ch_cap(char& c);
// True when the two characters are equal after capitalisation.
bool ch_eqi(char c1, char c2);
// '0'..'9' for 0..9, '*' for anything else.
void digit_to_ch(int digit, char& c);
// 0..9 for '0'..'9', 0 for a blank, -1 for anything else.
void ch_to_digit(char c, int& digit);

// The value in decimal, left-adjusted in s; asterisks when it does not fit.
void i4_to_s_left(int value, std::string& s);
// The value in general form "(g17.9)", left-adjusted; asterisks when s is
// shorter than 17 characters. Characters behind the 17th keep their contents.
void r8_to_s_left(double value, std::string& s);

// Reads the number at the start of s (up to its trimmed length). length is
// the number of characters used (a closing comma or semicolon counted);
// ierror is 0, or the reading state (1, 2, 6 or 7) in which the text ended
// before a number was complete. Prints nothing.
void s_to_r8(std::string_view s, double& r, int& ierror, int& length);
// Reads n numbers one after another; the first failure sets ierror to -i.
// values is resized to n.
void checkifstringcharacters(std::string_view s, int n, std::vector<double>& values, int& ierror);

// Every tab becomes a blank.
void replacetab(std::string& s);
// Every occurrence of the first character of oldc becomes the first character of newc.
void characterreplace(std::string& s, std::string_view oldc, std::string_view newc);
// Replaces every occurrence of the trimmed sub1 by the trimmed sub2; irep is
// the number of replacements, negative when the text was too short for all
// of them (the text then keeps everything it held: nothing is pushed out).
void stringreplace(std::string& s, std::string_view sub1, std::string_view sub2, int& irep);
// Removes the characters ilo..ihi (1-based); the rest moves left, blanks at the end.
void s_chop(std::string& s, int ilo, int ihi);
// Inserts blanks at positions ilo..ihi (1-based); characters pushed past the end are lost.
void s_blanks_insert(std::string& s, int ilo, int ihi);

} // namespace sq3::charactermanipulation
