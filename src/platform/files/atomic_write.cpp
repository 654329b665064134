#include "platform/files/atomic_write.hpp"

#include <cerrno>

#include "platform/random/random.hpp"

namespace tesk::platform {

namespace {

// Enough to step over any plausible run of collisions with 62^6 names, and still finite.
constexpr int kTempNameAttempts = 100;

}  // namespace

const FileSteps& system_file_steps() {
    static const FileSteps steps;
    return steps;
}

Result<void> write_file_atomically(const std::filesystem::path& target, std::string_view bytes,
                                   const FileSteps& steps, std::optional<std::filesystem::perms> mode) {
    const auto folder = target.parent_path();
    if (!mode) mode = steps.file_mode(target);
    for (int attempt = 0; attempt < kTempNameAttempts; ++attempt) {
        const auto temp = folder / (".tmp" + random_alphanumerics(6));
        auto created = steps.write_new_file(temp, bytes, mode);
        if (!created) return fail(created.error());
        if (!*created) continue;  // the name is taken: draw another
        auto renamed = steps.rename_replacing(temp, target);
        if (!renamed) {
            steps.remove_file(temp);
            return fail(renamed.error());
        }
        return {};
    }
    return fail(os_error_text(EEXIST));
}

}  // namespace tesk::platform
