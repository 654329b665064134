#pragma once
// A strict JSON reader for the two flat records of the release metadata. A record is one JSON
// object whose members are exactly the listed fields (each once, in any order), or a JSON array of
// the field values in their listed order. Every member value is a string or an unsigned integer.
// Messages end with " at line L column C": where reading stopped, one-based line, column counted
// in bytes consumed on that line.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "domain/result.hpp"

namespace tesk::infrastructure::release_verifier {

enum class FieldType : std::uint8_t { String, U32, U64 };

struct FieldSpec {
    std::string_view name;
    FieldType type;
};

struct RecordSpec {
    std::string_view name;  // "Envelope" or "Manifest", as in "struct Envelope"
    std::span<const FieldSpec> fields;
};

using FieldValue = std::variant<std::string, std::uint64_t>;

// The values in the order of `layout.fields`; whitespace around the record is allowed, anything else
// after it is an error.
Result<std::vector<FieldValue>> read_record(std::string_view text, const RecordSpec& layout);

}  // namespace tesk::infrastructure::release_verifier
