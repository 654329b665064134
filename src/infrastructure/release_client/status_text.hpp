#pragma once
// An HTTP status code with its standard reason phrase, as error messages show it.

#include <string>
#include <string_view>

namespace tesk::infrastructure::release_client {

// The registered reason phrase; empty for a code that has none.
std::string_view reason_phrase(long status);

// "404 Not Found"; "599 <unknown status code>" for a code without a phrase.
std::string status_text(long status);

}  // namespace tesk::infrastructure::release_client
