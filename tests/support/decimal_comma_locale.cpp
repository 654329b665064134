#include "support/decimal_comma_locale.hpp"

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/temp_dir.hpp"

namespace tesk::testing {
namespace {

constexpr const char* kName = "de_DE.UTF-8";

// Whether setlocale accepts the name now; the locale in force is left as it was.
bool usable(const char* name) {
    const std::string before = std::setlocale(LC_ALL, nullptr);
    const bool ok = std::setlocale(LC_ALL, name) != nullptr;
    std::setlocale(LC_ALL, before.c_str());
    return ok;
}

struct Outcome {
    std::optional<std::string> name;
    std::string why;
};

Outcome find_or_build() {
    if (usable(kName)) return {kName, {}};
    static TempDir folder("locale");
    const std::string target = (folder.path() / kName).string();
    const std::string command = "localedef -i de_DE -f UTF-8 '" + target + "' >/dev/null 2>&1";
    // localedef may exit non-zero over mere warnings; what counts is the compiled locale.
    const int status = std::system(command.c_str());
    (void)status;
    if (!std::filesystem::exists(target)) {
        return {std::nullopt, "localedef could not build de_DE.UTF-8 (is the locales package installed?)"};
    }
    ::setenv("LOCPATH", folder.path().c_str(), 1);
    if (!usable(kName)) return {std::nullopt, "the locale built with localedef is not accepted"};
    return {kName, {}};
}

}  // namespace

std::optional<std::string> decimal_comma_locale(std::string* why) {
    static const Outcome outcome = find_or_build();
    if (why != nullptr) *why = outcome.why;
    return outcome.name;
}

}  // namespace tesk::testing
