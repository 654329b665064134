#pragma once
// Comparison and lookups on snapshots: the test before every write, and the reference lookups the
// remote and upstream logic shares.

#include <span>
#include <string_view>

#include "domain/repository/snapshot.hpp"

namespace tesk::domain {

// Every field equal; `root` compared as a path, component by component.
bool snapshot_equals(const RepositorySnapshot& a, const RepositorySnapshot& b);

// The first reference with that full name.
const Reference* find_reference(std::span<const Reference> references, std::string_view full_name);

// The first reference with that full name that is not symbolic and has a commit.
const Reference* find_tracking_reference(std::span<const Reference> references, std::string_view full_name);

bool has_remote(std::span<const Remote> remotes, std::string_view name, std::string_view fingerprint);

}  // namespace tesk::domain
