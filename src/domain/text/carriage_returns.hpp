#pragma once
// Program output written for a terminal, where a carriage return sends the cursor back to the
// start of the line and the next text overwrites what was there (git's progress counters).

#include <string>
#include <string_view>

namespace tesk::domain::text {

// Each line as a terminal leaves it: what follows its last carriage return. Carriage returns at
// the end of a line only move the cursor and erase nothing, so a CR LF ending keeps its line.
// Line feeds stay as they are.
std::string overwritten_lines(std::string_view text);

}  // namespace tesk::domain::text
