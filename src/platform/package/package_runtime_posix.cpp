/*
 * Answers for systems without packages: the identity query succeeds with false, so a caller learns
 * that it is unpackaged without meeting an error, while the other calls that return a result fail
 * with one shared message.
 */
#include "platform/package/package_runtime.hpp"

namespace tesk::platform {
namespace {

constexpr const char* kNotPackaged = "This installation is not packaged";

// No package identity exists outside Windows.
class UnpackagedRuntime final : public PackageRuntime {
public:
    Result<bool> query_package_identity() override { return false; }
    Result<void> initialise() override { return fail(kNotPackaged); }
    // Nothing to undo, because initialise never succeeds here.
    void uninitialise() override {}
    Result<std::string> package_name() override { return fail(kNotPackaged); }
    Result<std::string> package_family_name() override { return fail(kNotPackaged); }
    Result<std::optional<std::string>> app_installer_uri() override { return fail(kNotPackaged); }
    Result<FeedAvailability> check_update_availability() override { return fail(kNotPackaged); }
    Result<std::filesystem::path> system_directory() override { return fail(kNotPackaged); }
    Result<void> start_hidden(const HiddenCommand&) override { return fail(kNotPackaged); }
};

}  // namespace

std::shared_ptr<PackageRuntime> system_package_runtime() {
    // Created on the first call and then shared; the object has no state, so callers cannot affect
    // one another through it.
    static const auto runtime = std::make_shared<UnpackagedRuntime>();
    return runtime;
}

}  // namespace tesk::platform
