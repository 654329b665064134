#include "platform/process/process.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/temp_dir.hpp"

namespace tesk::platform {
namespace {

// Large outputs are collected in pieces and joined; every byte must arrive once and in order,
// whatever size the output has against the pieces.
TEST(ProcessOutput, EveryByteInOrderAcrossPieceBoundaries) {
    constexpr std::size_t kMiB = 1 << 20;
    testing::TempDir dir("output");
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, kMiB - 1, kMiB, kMiB + 1, 3 * kMiB + kMiB / 2}) {
        std::string content(size, '\0');
        for (std::size_t i = 0; i < size; ++i) content[i] = static_cast<char>((i * 131 + i / 7919) & 0xFF);
        const auto path = dir.path() / "data.bin";
        std::ofstream(path, std::ios::binary | std::ios::trunc).write(content.data(), static_cast<std::streamsize>(size));

        ProcessRequest request;
        request.program = "sh";
        // The same bytes on both pipes, so both are collected in pieces at once.
        request.arguments = {"-c", "cat \"$1\"; cat \"$1\" >&2", "sh", path.string()};
        request.environment = Environment::inherit();
        const auto out = run_process(request);
        ASSERT_TRUE(out) << out.error();
        EXPECT_EQ(out->stdout_bytes.size(), size);
        EXPECT_TRUE(out->stdout_bytes == content) << size;
        EXPECT_TRUE(out->stderr_bytes == content) << size;
    }
}

}  // namespace
}  // namespace tesk::platform
