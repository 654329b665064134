#pragma once
// session.json: one compact JSON object holding a SessionState. Pure functions from a value to
// bytes and back; the file itself is the session store's business.

#include <string>
#include <string_view>

#include "domain/result.hpp"
#include "domain/session/session_state.hpp"

namespace tesk::infrastructure::session_store {

// The compact text: the ten keys in their fixed order, no blanks, no line break at the end.
// What cannot be written faithfully is left out so that the rest still reaches the disk: a
// repository path that is not valid UTF-8 is written as null and such a recent project is
// dropped; a window placement with a coordinate that is not finite is written as null. Other
// texts that are not valid UTF-8 are written with replacement characters.
Result<std::string> write_session_json(const domain::SessionState& state);

// Exactly one JSON value, optionally surrounded by blanks, tabs, carriage returns and line feeds.
// Missing keys take their defaults, unknown keys are skipped, a key given twice is refused, and
// each record may also be given as an array of its values in key order. The error names the
// offending key, type or position.
Result<domain::SessionState> read_session_json(std::string_view bytes);

}  // namespace tesk::infrastructure::session_store
