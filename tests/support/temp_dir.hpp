#pragma once

#include <filesystem>
#include <string>

namespace tesk::testing {

// A fresh directory under the system temporary folder, removed with everything in it.
class TempDir {
public:
    explicit TempDir(const std::string& label = "tmp");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    TempDir(TempDir&& other) noexcept;
    TempDir& operator=(TempDir&&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

}  // namespace tesk::testing
