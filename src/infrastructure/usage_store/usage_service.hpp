#pragma once
// What the main view needs for the usage statistics: the consent store and where reports go.

#include "infrastructure/usage_store/usage_report.hpp"
#include "infrastructure/usage_store/usage_store.hpp"

namespace tesk::infrastructure::usage_store {

struct UsageService {
    UsageStore store;
    UsageReportSettings report;
};

}  // namespace tesk::infrastructure::usage_store
