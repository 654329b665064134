#include "infrastructure/usage_store/usage_report.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>

#include "domain/build_settings.hpp"
#include "platform/http/https_client.hpp"

namespace tesk::infrastructure::usage_store {

namespace {

// The answer's body is not read: only the status counts.
class StatusOnly final : public platform::HttpsReceiver {
public:
    Result<void> on_head(const platform::HttpsResponseHead&) override { return {}; }
    Result<bool> on_body(std::span<const char>) override { return false; }
};

}  // namespace

UsageReportSettings default_usage_report_settings() {
    UsageReportSettings settings;
    settings.url = std::string(domain::build_settings::kUsageUrl);
    return settings;
}

std::string usage_report_json(const UsageReport& report) {
    // Written by hand: the key order is part of the format and nlohmann sorts keys.
    return "{\"id\":" + nlohmann::json(report.id).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) +
           ",\"version\":" +
           nlohmann::json(report.version).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) +
           ",\"updated\":" + (report.updated ? "true" : "false") + "}";
}

bool send_usage_report(const UsageReport& report, const UsageReportSettings& settings) {
    platform::HttpsRequest request;
    request.url = settings.url;
    request.method = "POST";
    request.headers = {"Content-Type: application/json"};
    request.body = usage_report_json(report);
    // One time-out for the whole request; the connection gets no shorter one of its own.
    request.connect_timeout_ms = settings.timeout_ms;
    request.timeout_ms = settings.timeout_ms;
    request.ca_file = settings.ca_file;
    StatusOnly receiver;
    const auto answer = platform::https_request(request, receiver);
    return answer && answer->status == 204;
}

bool is_reportable_id(std::string_view id) {
    return id.size() == 32 && std::ranges::all_of(id, [](unsigned char c) { return std::isxdigit(c) != 0; });
}

}  // namespace tesk::infrastructure::usage_store
