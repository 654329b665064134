#pragma once
// The rules of a branch or tag name typed by the user that need no repository: the view checks
// them before anything runs, and the operation checks them again before it asks git.

#include <optional>
#include <string>
#include <string_view>

#include "domain/operations/operation_kind.hpp"

namespace tesk::domain {

// "Invalid tag name." for CreateTag, "Invalid branch name." for the branch kinds.
inline std::string invalid_ref_name_text(OperationKind kind) {
    return kind == OperationKind::CreateTag ? "Invalid tag name." : "Invalid branch name.";
}

// The refusal of an empty name, one that starts with "-" (an option), "HEAD", or one holding a
// NUL; nothing when git has to decide the rest.
inline std::optional<std::string> ref_name_refusal(OperationKind kind, std::string_view name) {
    if (name.empty() || name.starts_with('-') || name == "HEAD" || name.find('\0') != std::string_view::npos) {
        return invalid_ref_name_text(kind);
    }
    return std::nullopt;
}

}  // namespace tesk::domain
