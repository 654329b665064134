#pragma once
// What CreateProcessW gets of a request: the command line, one string that the started program
// splits into its arguments again by the rules of the C runtime (CommandLineToArgvW), and the
// environment block.

#include <string>
#include <string_view>
#include <vector>

#include "platform/process/environment.hpp"

namespace tesk::platform::windows {

// One argument as the C runtime reads it back unchanged: quoted when it is empty or holds a blank,
// a tab, a line break or a quote; quotes escaped with a backslash, and backslashes doubled where
// they precede a quote (or the closing quote).
std::wstring quote_argument(std::wstring_view argument);

// The program's name (quoted alike) and the arguments, each quoted, separated by blanks.
std::wstring command_line(std::wstring_view program, const std::vector<std::wstring>& arguments);

// The environment block CreateProcessW takes (with CREATE_UNICODE_ENVIRONMENT).
std::wstring environment_block(const Environment& environment);

}  // namespace tesk::platform::windows
