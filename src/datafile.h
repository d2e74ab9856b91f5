// Why a data file cannot be used, said in the player's words.
#pragma once
#include <string>

// The kinds of data file the game loads, each known by the bytes it begins with.
enum class datafile_kind { BMP, WAV, IT };

// The system's reason why the file cannot be read ("No such file or
// directory", "Is a directory", ...), or an empty text when it can.
std::string datafile_read_error(const char *path);

// Why a loader refused the file at path as a file of this kind: the system's
// reason when it cannot be read, "the file is empty", "not a BMP file" and
// the like when it is not of its kind, and otherwise that the loader cannot
// read it.  The game library's loaders leave no reason of their own.
std::string datafile_reason(const char *path, datafile_kind kind);
