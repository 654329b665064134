/*
 * Builds deterministic source text and patches out of numbered blocks, each with shared lines
 * followed by changed ones. Both public functions go through append_block, which writes either one
 * side of a file or both sides with patch prefixes, so a file pair and a generated patch hold the
 * same lines. generated_patch adds the file and hunk headers around the blocks.
 */
#include "patch_fixture.hpp"

#include <fmt/format.h>

namespace tesk::bench {
namespace {

constexpr std::size_t kContext = 2;
constexpr std::size_t kChanged = 5;
// Must divide kBlocksPerFile for each full file to end on a whole hunk: 1,000 / 25 gives 40 hunks
// per file.
constexpr std::size_t kBlocksPerHunk = 25;
constexpr std::size_t kBlocksPerFile = 1'000;

// One line of the file without its line end; `side` tells the old, new and shared lines apart.
void append_line(std::string& out, char side, std::size_t block, std::size_t k) {
    // Block 2, k 3, side 'o' gives value_000002_3, the number 2 * 7 + 3 = 17 and 0x3c6ef362, the
    // product cut to 32 bits. As k stays below 7, no two lines of one side share that number.
    fmt::format_to(std::back_inserter(out),
                   "\tvalue_{:06}_{} = compute(\"r\xC3\xA9sum\xC3\xA9 {}\", {}, 0x{:08x}); // {} \xE2\x86\x92 keep it stable across all runs",
                   block, k, side, block * 7 + k, static_cast<unsigned>(block * 2654435761u), side);
}

void append_block(std::string& out, std::size_t block, bool as_patch, bool new_side) {
    for (std::size_t k = 0; k < kContext; ++k) {
        if (as_patch) out += ' ';
        append_line(out, 's', block, k);
        out += '\n';
    }
    for (int side = 0; side < 2; ++side) {
        // A plain file version takes just the side asked for; a patch takes both, old first, and
        // ignores new_side.
        if (!as_patch && (side == 1) != new_side) continue;
        for (std::size_t k = 0; k < kChanged; ++k) {
            if (as_patch) out += side == 0 ? '-' : '+';
            append_line(out, side == 0 ? 'o' : 'n', block, k);
            out += '\n';
        }
    }
}

}  // namespace

std::string patch_file_version(bool new_side, std::size_t blocks) {
    std::string out;
    out.reserve(blocks * (kContext + kChanged) * 100);
    for (std::size_t block = 0; block < blocks; ++block) append_block(out, block, false, new_side);
    return out;
}

std::string generated_patch(std::size_t blocks) {
    constexpr std::size_t kLinesPerBlock = kContext + kChanged;
    std::string out;
    out.reserve(blocks * (kContext + 2 * kChanged) * 102);
    for (std::size_t block = 0; block < blocks; ++block) {
        const std::size_t in_file = block % kBlocksPerFile;
        if (in_file == 0) {
            const std::size_t file = block / kBlocksPerFile;
            fmt::format_to(std::back_inserter(out),
                           "diff --git a/src/file_{0}.cpp b/src/file_{0}.cpp\n"
                           "index 1234567..89abcde 100644\n--- a/src/file_{0}.cpp\n+++ b/src/file_{0}.cpp\n",
                           file);
        }
        if (in_file % kBlocksPerHunk == 0) {
            // Block 1,025 is number 25 in its file, so its hunk starts at 25 * 7 + 1 = 176 and
            // spans 175 lines. Each block removes as many lines as it adds, so one start and one
            // length serve both sides. The length is fixed, so it holds when blocks is a multiple
            // of 25.
            const std::size_t start = in_file * kLinesPerBlock + 1;
            fmt::format_to(std::back_inserter(out), "@@ -{0},{1} +{0},{1} @@ void section_{2}()\n", start,
                           kBlocksPerHunk * kLinesPerBlock, in_file / kBlocksPerHunk);
        }
        append_block(out, block, true, false);
        // The second test closes a last file that is not full, such as the one ending at block
        // 1,499 of 1,500.
        if (in_file + 1 == kBlocksPerFile || block + 1 == blocks) out += "\\ No newline at end of file\n";
    }
    return out;
}

}  // namespace tesk::bench
