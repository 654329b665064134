#include "support/temp_dir.hpp"

#include <cstdlib>
#include <random>
#include <stdexcept>
#include <system_error>

namespace tesk::testing {

#ifdef _WIN32
TempDir::TempDir(const std::string& label) {
    // Windows has no mkdtemp: a random name, created only if it does not exist yet.
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device device;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = "tesk-" + label + "-";
        for (int i = 0; i < 6; ++i) name += kLetters[device() % (sizeof kLetters - 1)];
        const auto candidate = std::filesystem::temp_directory_path() / name;
        std::error_code error;
        if (std::filesystem::create_directory(candidate, error)) {
            m_path = std::filesystem::canonical(candidate);
            return;
        }
        if (error) throw std::runtime_error("cannot create " + candidate.string() + ": " + error.message());
    }
    throw std::runtime_error("no free temporary folder name for " + label);
}
#else
TempDir::TempDir(const std::string& label) {
    std::string pattern = (std::filesystem::temp_directory_path() / ("tesk-" + label + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed for " + pattern);
    // Canonical, so tests can compare it with what git prints for the same folder.
    m_path = std::filesystem::canonical(pattern);
}
#endif

TempDir::TempDir(TempDir&& other) noexcept : m_path(std::move(other.m_path)) { other.m_path.clear(); }

TempDir::~TempDir() {
    if (m_path.empty()) return;
    std::error_code ignored;
    // Make read-only trees (git objects) removable first.
    for (auto it = std::filesystem::recursive_directory_iterator(m_path, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(m_path, ignored);
}

}  // namespace tesk::testing
