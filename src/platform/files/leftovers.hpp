#pragma once
// Removing the temporary files that a run of this program left behind when it was killed (during a
// session save, during a download). The folders may be shared with other programs (the system's
// temporary folder) and with other running copies of this one, so only a file that is provably
// this program's own leftover goes: its name is exactly `prefix` and 6 letters or digits (the
// names this program draws), it is a regular file (a link is never followed), it belongs to the
// user running this program, it was last changed at least `min_age` ago, and nobody holds it open
// (on Linux: nobody holds the lock every temporary file of this program keeps while it is open;
// on Windows: it can be opened without any sharing).

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string_view>

namespace tesk::platform {

// Whether `name` is `prefix` followed by exactly 6 ASCII letters or digits.
bool is_temporary_name(std::string_view name, std::string_view prefix);

// Removes the leftovers described above from `folder`; the count removed. Every failure (an
// unreadable folder, a file that cannot be removed) is skipped silently: clean-up only.
std::size_t remove_leftover_temporaries(const std::filesystem::path& folder, std::string_view prefix,
                                        std::chrono::seconds min_age);

}  // namespace tesk::platform
