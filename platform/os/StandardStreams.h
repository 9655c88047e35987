#pragma once

// The standard streams of a game that other platforms start without any: here
// every log line also goes to standard output, and the game may be started
// with a descriptor closed (`>&-`), or with its output into a pipe whose reader
// goes away while it plays (a `| tee` in a terminal since closed, a launcher
// that has ended). Neither may end the game or send its log astray; the log
// file goes on regardless. What this cannot do: tell a slow reader from a gone
// one (a full pipe still holds a write up), or give back an output once given up.

// Points each of descriptors 0, 1 and 2 that is closed at /dev/null, so that
// no file the program opens later takes its number. First thing in main,
// before anything opens a file.
void OpenClosedStandardStreams();

// From here on a write to an output whose reader has gone fails (EPIPE) rather
// than ending the program, and standard output or error, once its reader is
// gone, goes to /dev/null for the rest of the run. SIGPIPE gets a handler, not
// an ignore: a program started later has its default action back, as from a shell.
void GiveUpLostOutputs();
