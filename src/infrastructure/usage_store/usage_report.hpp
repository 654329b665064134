#pragma once
// The daily usage report: its body and the one POST that sends it.

#include <filesystem>
#include <optional>
#include <string_view>
#include <string>

namespace tesk::infrastructure::usage_store {

struct UsageReport {
    std::string id;
    std::string version;
    bool updated = false;
};

struct UsageReportSettings {
    std::string url;                               // https, path "/v1/usage"
    std::optional<std::filesystem::path> ca_file;  // else the system's trust store
    long timeout_ms = 5000;
};

// The compiled usage endpoint and the system's trust store.
UsageReportSettings default_usage_report_settings();

// {"id":…,"version":…,"updated":…}, compact, in that key order.
std::string usage_report_json(const UsageReport& report);

// True only when the service answered 204; nothing is retried.
bool send_usage_report(const UsageReport& report, const UsageReportSettings& settings);

// An id that may be sent: exactly 32 hexadecimal digits.
bool is_reportable_id(std::string_view id);

}  // namespace tesk::infrastructure::usage_store
