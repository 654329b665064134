#pragma once
// Generated patches for the diff benchmarks: about 40 MB with about 330,000 changed lines, in
// blocks of 2 context lines, 5 removed and 5 added lines of about 100 bytes each (some non-ASCII
// characters and tabs, as in real source code).

#include <cstddef>
#include <string>

namespace tesk::bench {

inline constexpr std::size_t kPatchBlocks = 33'000;

// The two versions of one file whose patch has that shape: every line is unique, so Git's diff
// finds exactly the blocks' changes.
std::string patch_file_version(bool new_side, std::size_t blocks = kPatchBlocks);

// A unified patch of several files and many hunks with the same blocks, as Git prints it.
std::string generated_patch(std::size_t blocks = kPatchBlocks);

}  // namespace tesk::bench
