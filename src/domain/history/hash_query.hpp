#pragma once
// A query that looks like a commit id searches by id prefix instead of by message. The one rule,
// shared by filter validation and the history reader.

#include <optional>
#include <string_view>

namespace tesk::domain {

// For an already trimmed query: the id prefix it asks for (as typed, not lower-cased), or no value
// when it is a message search. A query of at least 5 bytes is a hash query when it begins with
// "hash:" (the prefix is the rest, trimmed again; it may be empty or invalid, validation refuses
// that) or when it consists of 7 to 64 hexadecimal digits (the prefix is the query itself).
std::optional<std::string_view> hash_query_prefix(std::string_view trimmed_query);

// Leading and trailing Unicode white space removed. Bytes that are not valid UTF-8 cannot be
// decoded, so such a text loses only its ASCII white space.
std::string_view trim_filter_text(std::string_view text);

}  // namespace tesk::domain
