/*
 * Judges an address by its text alone, without parsing the URL.
 */
#include "platform/desktop/web_address.hpp"

#include <algorithm>
#include <cctype>
#include <string>

namespace tesk::platform {

bool is_web_address(std::string_view url) {
    std::string prefix(url.substr(0, 8));
    std::ranges::transform(prefix, prefix.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const bool scheme = prefix.starts_with("https://") || prefix.starts_with("http://");
    const bool clean = std::ranges::none_of(url, [](unsigned char c) { return c < 0x20 || c == 0x7F || c == ' '; });
    return scheme && clean && url.size() > prefix.find("//") + 2;
}

}  // namespace tesk::platform
