#pragma once
// A locale that writes numbers with a decimal comma (German), for tests that show output does not
// follow the locale. The machine's own de_DE.UTF-8 when it has one; otherwise one compiled once per
// test process with localedef from the locale sources of the `locales` package into a temporary
// folder, which LOCPATH then points to.

#include <optional>
#include <string>

namespace tesk::testing {

// The name to give setlocale, or none (with the reason in `why`) when no such locale can be had.
std::optional<std::string> decimal_comma_locale(std::string* why = nullptr);

}  // namespace tesk::testing
