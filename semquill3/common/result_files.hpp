// The files a run writes into its output folder, looked at once when the run
// ends: a run that ends normally but whose results hold a number that is not
// finite is no success, and a run that stops after writing leaves files that
// look like a finished run's unless its log says otherwise.
//
// A file of the run is a regular file below the output folder whose last
// change is not older than the start of the run (taken from the clock that
// stamps the files). Text files only: a file with a zero byte in its first
// block (raw binary data) is passed over. A writer may declare columns of a
// file that hold an infinity on purpose.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sq3::result_files {

// Takes the start of the run; the files changed from now on are the run's.
void mark_run_start();

// The output folder as the log names it ("./" for the working directory).
std::string output_folder_name();

// The run's files, in the order of the walk.
std::vector<std::string> files_of_run();

// Whether the text holds a number that is not finite as a word of its own:
// "NaN", "Inf" or "Infinity" in any letter case, with or without a sign, as
// the format layer and the streams write them.
bool holds_non_finite_number(const char* text, std::size_t size);

// Declares that columns of the file at `path` (from 1, fields split at
// blanks and tabs) hold a positive infinity on purpose where it stands as
// the format layer writes it, "Infinity": a result whose formula gives an
// infinity for some input (the mobility of a mechanism whose scattering
// rate is 0). The file must exist. The check of the results then passes
// that word in those columns of the file, and still counts every NaN, every
// negative infinity and every infinity in another column.
void infinity_allowed_in_columns(const std::string& path, std::vector<int> columns);

// The run's files whose text holds such a number, but for the infinities
// that their writers declared.
std::vector<std::string> files_with_non_finite_numbers();

// At the normal end of a run: when a file of the run holds a number that is
// not finite, prints which (up to ten, then their count) and returns 1;
// otherwise returns `status`.
int check_results(int status);

// The run has gone through all its steps: a stop after this (the report of
// unconverged solves) leaves finished files.
void mark_run_complete();

// A file of the run that could not be written or completed: a write, flush
// or close of it failed. `error` is the errno of the failure, 0 where it is
// not known. A file is recorded once.
void record_unwritten(const std::string& path, int error);

// Where the run opens its next file: when a file was recorded as not written
// and the run has not named it yet, stops the run with
// "Error: cannot write the file '<path>' (<reason>)."
void stop_on_unwritten();

// The stop of a writer that found its own file not written:
// "Error <routine>: cannot write the file '<path>' (<reason>).", the reason
// as recorded (the file is recorded with `error` if it was not yet).
[[noreturn]] void stop_unwritten(std::string_view routine, const std::string& path, int error = 0);

// The stop with this message has been reported: the files it was thrown
// for are named. A stop that a caller caught and went on from names none,
// so the next open or the end of the run names them.
void stop_reported(std::string_view message);

// At the end of a run, normal or after a stop: closes the result streams
// still open; when files could not be written that the run has not named
// (by a stop it reported), prints
// them (up to ten, then their count) and returns 1; otherwise `status`.
int check_written(int status);

// After a stop (status other than 0) of a run that was not complete: when
// the run has written files into its output folder, prints as the last log
// line that the run did not finish and that they are incomplete.
void mark_unfinished();

} // namespace sq3::result_files
