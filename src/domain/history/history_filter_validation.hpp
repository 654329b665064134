#pragma once
// Whether a history filter may be used, and whether its texts narrow the history at all.

#include "domain/history/history_filter.hpp"
#include "domain/result.hpp"

namespace tesk::domain {

// The first failing check gives its message: a bad hash query, a since or until that is not a
// YYYY-MM-DD date, or a since after the until. The reference is not checked (an unknown one
// simply matches nothing).
Result<void> validate_history_filter(const HistoryFilter& filter);

// True when query, author, since, until or path is non-empty after trimming; the reference does
// not count.
bool filter_text_active(const HistoryFilter& filter);

// A calendar date written YYYY-MM-DD with a year from 0001.
bool is_filter_date(std::string_view text);

}  // namespace tesk::domain
