// Module `subroutines`, the checkpoint of a NEGF run: the whole iteration
// state (Green's functions, self-energies, coupling and pair tables,
// contact data, settings, directory names and counters) in a fixed set of
// sequential record files in the checkpoint directory, greendirectoryc
// followed by greendirectorystopc. Each record holds its items back to back
// (integers and logicals 4 bytes, reals 8, complex 16, texts their 987
// bytes blank-padded, arrays whole with the first index fastest), framed by
// its length as a 4-byte integer before and after. A record of an array
// that is not allocated is left out (and not read).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sq3::subroutines {

// Writes every checkpoint file. When one record would exceed the largest
// length a frame can hold, nothing is written: a warning names the array
// and the previous checkpoint stays.
void progress_saver2(double voltage);

// Only when "run.txt" exists in the checkpoint directory: checks every
// record of every file against this run's arrays (a file that is missing,
// emptied or holds another length stops the run naming the file and both
// byte counts, before any value changes), then reads the state back,
// `voltage` and the counters included, and sets `restoredl`.
void progress_continue2(double& voltage, bool& restoredl);

// Empties the checkpoint files at the normal end of a run; "dir_names.sav"
// is written afresh with its one record.
void clean_up();

// The checkpoint directory, ending in a separator.
std::string checkpoint_directory();

// The files of the checkpoint in the order they are written, read and
// emptied by clean_up (22 names, two of them outside the checkpoint).
const std::vector<std::string>& clean_up_file_names();

} // namespace sq3::subroutines
