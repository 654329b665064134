#pragma once

#include <string>
#include <vector>

namespace tesk::domain {

// One history entry, as `git log` printed it (decoded as UTF-8, nothing trimmed).
struct Commit {
    std::string id;                    // 40 or 64 hexadecimal digits
    std::vector<std::string> parents;  // first parent first; empty for a root commit
    std::string author_name;
    std::string author_email;
    std::string author_date;           // strict ISO 8601 with its offset
    std::string subject;

    friend bool operator==(const Commit&, const Commit&) = default;
};

struct HistoryPage {
    std::vector<Commit> commits;  // Git's topological order, children before parents
    bool has_more = false;

    friend bool operator==(const HistoryPage&, const HistoryPage&) = default;
};

}  // namespace tesk::domain
