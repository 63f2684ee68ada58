/*
 * Stores what is left of each pushed line and hands the lines out one step at a time. Both
 * directions work out a target index and leave the bounds check to deliver.
 */
#include "input_parser/line_queue.hpp"

namespace sq3::input_parser {

void init_queue(queue_type& queue) {
    queue.lines.clear();
}

void push(queue_type& queue, std::string_view line, int line_number, std::string_view comment_signs) {
    size_t cut = line.find_first_of(comment_signs);
    if (cut != std::string_view::npos) line = line.substr(0, cut);
    size_t first = line.find_first_not_of(' ');
    if (first == std::string_view::npos) return;
    size_t last = line.find_last_not_of(' ');
    input_lines kept;
    kept.text.assign(line.substr(first, last - first + 1));
    kept.line_number = line_number;
    // With "!" as comment sign, "  ab  !c" has first 2 and last 3: the text is "ab", raw_length 4
    // and indent 2.
    kept.raw_length = static_cast<int>(last) + 1;
    kept.indent = static_cast<int>(first);
    queue.lines.push_back(std::move(kept));
}

namespace {

void deliver(const queue_type& queue, long index, std::string& line, int& line_number, bool& end,
             line_cursor& cursor) {
    // The cursor moves only on success, so after running past the end a step back delivers the
    // second last line. In an empty queue both starting indices, 0 and -1, fail here.
    if (index >= 0 && index < static_cast<long>(queue.lines.size())) {
        cursor.index = index;
        const input_lines& l = queue.lines[static_cast<size_t>(index)];
        line = l.text;
        line_number = l.line_number;
    } else {
        end = true;
        line.clear();
    }
}

} // namespace

void get_next_line(const queue_type& queue, std::string& line, int& line_number, bool& start, bool& end,
                   line_cursor& cursor) {
    end = false;
    long index = start ? 0 : cursor.index + 1;
    start = false;
    deliver(queue, index, line, line_number, end, cursor);
}

void get_prev_line(const queue_type& queue, std::string& line, int& line_number, bool& start, bool& end,
                   line_cursor& cursor) {
    end = false;
    long index = start ? static_cast<long>(queue.lines.size()) - 1 : cursor.index - 1;
    start = false;
    deliver(queue, index, line, line_number, end, cursor);
}

} // namespace sq3::input_parser
