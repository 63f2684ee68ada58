// The one door through which semquill writes its messages. Every line of the program, the fatal texts of
// driver/fatal.hpp included, goes to stream(): standard output, so that the redirection of handle 1 for
// option -o catches all of it, and in the order it was written. Numbers are written with the stream's
// precision, which the driver sets to 14 significant digits at the start. The one line on standard error
// says that the log of -o could not be written: it cannot go into that log.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace semquill::out {

// The stream all messages go to.
std::ostream& stream();

// Writes text as it stands; a line end is part of the text.
void text(std::string_view text);

// Writes text and a line end and flushes: a line that must be seen at once (banners, progress lines).
void line(std::string_view text);

// Flushes the stream and the C library's standard output, before handle 1 is redirected or restored and
// before the program stops.
void flush();

// Whether a write of stream() or of the C library's standard output has failed since the last clearError()
// (standard output on a full disk, past a file-size limit); clearError() forgets earlier failures.
bool hasError();
void clearError();

// A result file that could not be created or written completely (a full disk, a file-size limit), where its
// writer names it in a line of its own and lets the run go on: the end of the run names it again and ends
// with the fatal exit code, so such a run is never taken as a success. A file is recorded once.
void unwrittenFile(const std::string& name);

// The files recorded since the last call, in the order found; the record is emptied.
std::vector<std::string> takeUnwrittenFiles();

} // namespace semquill::out
