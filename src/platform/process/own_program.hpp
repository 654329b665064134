#pragma once
// What a program knows of itself at its entry: its arguments as UTF-8 and the file it runs from.

#include <filesystem>
#include <string>
#include <vector>

namespace tesk::platform {

// The arguments after the program name, as UTF-8. On Windows they come from the wide command line
// (the narrow argv there is in the ANSI code page and loses what it cannot show); elsewhere they
// are argv as given.
std::vector<std::string> program_arguments(int argc, char** argv);

// The full path of the running program's executable; empty when it cannot be read.
std::filesystem::path own_executable();

}  // namespace tesk::platform
