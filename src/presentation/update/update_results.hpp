#pragma once
// What the save flow carries from the prompt and the background copy back to the view.

#include <cstdint>
#include <string>

namespace tesk::presentation::app {

struct InstallerSaveResult {
    enum class Outcome : std::uint8_t { Saved = 0, Cancelled = 1, Failed = 2 };
    Outcome outcome = Outcome::Saved;
    std::string error;  // Failed only
};

}  // namespace tesk::presentation::app
