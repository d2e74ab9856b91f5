// Shared by the fuzz targets and their replay: a scratch working directory,
// file writing, and the check that a fatal error ends the process as the game
// ends it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Makes a fresh temporary directory with an empty data/ in it and enters it,
// once per process; it is removed again at exit.
void enter_scratch_dir();

void write_file(const char *path, const uint8_t *data, size_t size);
std::string read_file(const char *path);

// Runs body in a child process and checks that it ends through
// abort_with_error with the given message: exit status 1 and the line
// "Zorv Tivorak: <message>" on standard error.  Anything else (a return, a
// crash, a sanitizer report, another message, ten seconds without an end)
// aborts the caller, which the fuzzer and the replay count as a failure.
void expect_fatal(void (*body)(), const std::string &message);

// Reports a broken expectation about one input and aborts.
[[noreturn]] void fuzz_fail(const char *what, const std::string &detail);
