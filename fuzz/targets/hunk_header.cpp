// The start numbers of a hunk header "@@ -a[,b] +c[,d] @@ ...": the first two words after "@@ ",
// each after its sign up to a comma, decimal with one optional "+", within 64 bits.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "domain/split_diff/hunk_header.hpp"
#include "domain/text/utf8.hpp"
#include "support/check.hpp"
#include "support/plain_diff.hpp"

namespace {

void check_line(std::string_view line) {
    const auto got = tesk::domain::parse_hunk_start(line);
    const auto expected = tesk::fuzz::plain_hunk_start(line);
    FUZZ_CHECK(got.has_value() == expected.has_value());
    if (got) FUZZ_CHECK(got->old_start == expected->old_start && got->new_start == expected->new_start);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Lines reach the header parse decoded, so the input is decoded first; it is tried as it is and
    // with the header's opening in front.
    const std::string line =
        tesk::domain::text::decode_utf8_lossy(std::string_view(reinterpret_cast<const char*>(data), size));
    check_line(line);
    check_line("@@ " + line);
    check_line("@@ -" + line);
    return 0;
}
