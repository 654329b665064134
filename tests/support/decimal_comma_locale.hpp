#pragma once
// A locale that writes numbers with a decimal comma (German), for tests that show output does not
// follow the locale. scripts/setup compiles de_DE.UTF-8 when the machine lacks it.

#include <optional>
#include <string>

namespace tesk::testing {

// The name to give setlocale, or none (with the reason in `why`) when the machine has no such
// locale.
std::optional<std::string> decimal_comma_locale(std::string* why = nullptr);

}  // namespace tesk::testing
