#pragma once

#include <optional>
#include <string>

namespace tesk::domain {

// The applied history filter; also stored in the session file.
struct HistoryFilter {
    std::optional<std::string> reference;  // a full reference name or "HEAD"
    std::string query;                     // message text, or "hash:" and hexadecimal digits
    std::string author;
    std::string since;  // YYYY-MM-DD
    std::string until;  // YYYY-MM-DD
    std::string path;

    friend bool operator==(const HistoryFilter&, const HistoryFilter&) = default;
};

}  // namespace tesk::domain
