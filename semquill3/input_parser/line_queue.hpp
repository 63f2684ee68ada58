// The queue of kept lines of one file of the keyword language: comments and
// empty lines are gone, every line keeps its line number, and the queue can
// be walked forwards and backwards with a cursor.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sq3::input_parser {

// One kept line: left-adjusted, comment removed, no trailing blanks.
struct input_lines {
    std::string text;
    int line_number = 0;
    // Column of the line's last character in front of its comment, counted in
    // the line as it was read (leading blanks included), and the number of
    // leading blanks: the line width is enforced on these.
    int raw_length = 0;
    int indent = 0;
    int length() const { return static_cast<int>(text.size()); }
};

struct queue_type {
    std::vector<input_lines> lines;
};

// Position of a walk over a queue; -1 before the first step.
struct line_cursor {
    long index = -1;
};

void init_queue(queue_type& queue);

// Left-adjusts the line, cuts it at the first of the comment signs and keeps
// it, with its number, when anything is left.
void push(queue_type& queue, std::string_view line, int line_number, std::string_view comment_signs);

// Steps the cursor to the next (previous) line and delivers it; with `start`
// set (it is then cleared) the walk begins at the first (last) line. Past the
// end, `end` is set, the line comes back empty and the cursor and line number
// stay as they were.
void get_next_line(const queue_type& queue, std::string& line, int& line_number, bool& start, bool& end,
                   line_cursor& cursor);
void get_prev_line(const queue_type& queue, std::string& line, int& line_number, bool& start, bool& end,
                   line_cursor& cursor);

} // namespace sq3::input_parser
