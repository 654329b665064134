// A file's patch as Git prints it: split into lines (LF, or CR LF, removed; a lone CR stays; no empty
// line after a final LF), decoded with replacement and given their kinds in one walk. The result
// equals a plain split and classification, and classifying the split lines
// again gives the same kinds.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "domain/diff/diff_line_classifier.hpp"
#include "support/check.hpp"
#include "support/plain_diff.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto lines = tesk::domain::parse_patch_lines(bytes);

    std::vector<std::string> plain_lines;
    for (const auto& line : tesk::fuzz::plain_lines(bytes)) plain_lines.push_back(tesk::fuzz::plain_lossy(line));
    FUZZ_CHECK(lines == tesk::fuzz::plain_classify(plain_lines));

    // The split lines classified on their own give the same list; no line is dropped or changed.
    std::vector<std::string_view> views(plain_lines.begin(), plain_lines.end());
    FUZZ_CHECK(tesk::domain::classify_diff_lines(views) == lines);

    return 0;
}
