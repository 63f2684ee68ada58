// Starting a program and waiting for its end.
#pragma once

namespace semquill {

// Starts the program at path with the argument vector argv (ending with a null entry, argv[0] the program
// name) and waits until it has ended. A path without '/' is looked up in the search path. Returns the
// child's exit code (as the child passed it, so exit(-1) gives -1), 128 + the signal number when a signal
// ended the child, and -1 when it could not be started (also for an empty path or first argument).
int spawnWait(const char* path, char* const argv[]);

} // namespace semquill
