/*
 * Collects filter fields through chained setters and hands out the resulting HistoryFilter by
 * conversion or by build(). Fields that are not set keep the defaults of HistoryFilter.
 */
#pragma once
// Builds a HistoryFilter field by field: `FilterBuilder().query("fix").author("zoë")`.

#include <string>
#include <utility>

#include "domain/history/history_filter.hpp"

namespace tesk::testing {

class FilterBuilder {
public:
    // Like the other setters it returns the builder itself, which allows chaining; a second call
    // replaces the earlier value.
    FilterBuilder& reference(std::string value) { m_filter.reference = std::move(value); return *this; }
    FilterBuilder& query(std::string value) { m_filter.query = std::move(value); return *this; }
    FilterBuilder& author(std::string value) { m_filter.author = std::move(value); return *this; }
    FilterBuilder& since(std::string value) { m_filter.since = std::move(value); return *this; }
    FilterBuilder& until(std::string value) { m_filter.until = std::move(value); return *this; }
    FilterBuilder& path(std::string value) { m_filter.path = std::move(value); return *this; }
    // NOLINTNEXTLINE(google-explicit-constructor): reads as the filter it builds
    operator domain::HistoryFilter() const { return m_filter; }
    // Returns a copy, so the builder can be changed further without touching a filter it gave out
    // before.
    [[nodiscard]] domain::HistoryFilter build() const { return m_filter; }

private:
    domain::HistoryFilter m_filter;
};

}  // namespace tesk::testing
