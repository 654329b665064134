/*
 * Builds the Windows download mark as INI text, inserting the URL verbatim.
 */
#include "platform/files/provenance.hpp"

#include <fmt/format.h>

namespace tesk::platform {

std::string zone_identifier_text(std::string_view url) {
    return fmt::format("[ZoneTransfer]\r\nZoneId=3\r\nHostUrl={}\r\n", url);
}

}  // namespace tesk::platform
