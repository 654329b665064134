#include "support/decimal_comma_locale.hpp"

#include <clocale>
#include <string>

namespace tesk::testing {

std::optional<std::string> decimal_comma_locale(std::string* why) {
    constexpr const char* kName = "de_DE.UTF-8";
    // Tried and put back: the locale in force stays as it was.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    const bool usable = std::setlocale(LC_ALL, kName) != nullptr;
    std::setlocale(LC_ALL, before.c_str());
    if (usable) return kName;
    if (why != nullptr) *why = "this machine has no de_DE.UTF-8 locale (scripts/setup compiles it)";
    return std::nullopt;
}

}  // namespace tesk::testing
