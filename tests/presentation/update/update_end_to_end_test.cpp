// The update flow from the menu to a saved installer, with the real updater against a loopback
// release service that offers a newer signed release.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <fstream>
#include <iterator>

#include "infrastructure/git_cli/git_cli.hpp"
#include "infrastructure/updater/windows_updater.hpp"
#include "platform/crypto/sha256.hpp"
#include "presentation/app/actions.hpp"
#include "presentation/app/tesk.hpp"
#include "support/https_server.hpp"
#include "support/release_signing.hpp"
#include "support/temp_dir.hpp"
#include "ui/headless/headless_platform.hpp"

namespace tesk::presentation::app {
namespace {

namespace fs = std::filesystem;
using Kind = domain::UpdateState::Kind;

// Binary mode keeps line-end bytes untouched, which the hash comparison needs. A file that cannot
// be opened reads as an empty string, so a missing installer shows up as a hash mismatch.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Runs the whole chain with the real updater: fetch the signed envelope, download the installer,
// verify it, then copy it to the path chosen in the save prompt. Only the server, the signing key,
// the folders and the window platform are test versions.
TEST(UpdateEndToEnd, AManualCheckDownloadsVerifiesAndSavesTheInstaller) {
    testing::TempDir home{"update-e2e"};
    testing::HttpsTestServer server;
    testing::ReleaseSigner signer;
    std::string installer(300'000, '\0');
    // The bytes run through all 251 values before repeating (0, 131, 11, …), so lost or misplaced
    // data changes the hash, which a block of equal bytes would not show as clearly.
    for (std::size_t i = 0; i < installer.size(); ++i) installer[i] = static_cast<char>((i * 131) % 251);
    // The envelope states the version, size and hash of the very bytes served below; changing the
    // installer after this line would make the check fail.
    server.serve("/win32-release.json", signer.envelope_for("0.3.0", installer.size(), platform::sha256_hex(installer)));
    server.serve("/TeskSetup-0.3.0-x64.exe", installer);

    infrastructure::updater::UpdaterSettings settings;
    settings.trust_mode = "ed25519-only";
    // The key must come from the same signer that made the envelope, or the signature will not
    // verify.
    settings.public_key_hex = signer.public_key_hex();
    settings.client.base_url = server.base_url();
    settings.client.ca_file = server.ca_file();
    // Starts from the real system hooks and replaces the ones that would read this machine's
    // installation, environment and temporary folder.
    infrastructure::updater::UpdaterSystem system = infrastructure::updater::system_updater_system();
    system.installation_record = [] { return std::optional<platform::InstallationRecord>{}; };  // unregistered
    const fs::path app_data = home.path() / "AppData";
    // Every other variable reads as unset, so the machine's environment cannot affect the result.
    // The lambda holds `app_data` by reference; the path is declared before the app and outlives
    // it.
    system.env = [&](std::string_view name) -> std::optional<std::string> {
        if (name == "LOCALAPPDATA") return app_data.string();
        return std::nullopt;
    };
    const fs::path staging = home.path() / "staging";
    // The folder is created before the updater is told to stage its download there.
    fs::create_directories(staging);
    system.temporary_folder = [&] { return staging; };

    auto headless = std::make_shared<ui::headless::HeadlessPlatform>();
    ui::App app(headless);
    register_actions(app.action_registry());
    app.bind_keys(key_bindings());
    auto git = std::make_shared<infrastructure::git_cli::GitCli>();
    TeskArgs args;
    args.open_last = false;
    args.reader = git;
    args.runner = git;
    args.updater = std::make_shared<infrastructure::updater::WindowsUpdater>(settings, system);
    // The callback moves `args` out, so they cannot be used again after the window is open.
    auto opened = app.open_window<Tesk>({}, [&](ui::Window& window, ui::App& a) {
        return Tesk::create(std::move(args), window, a);
    });
    ASSERT_TRUE(opened.has_value());
    auto view = *opened->root.upgrade();

    view.get().check_for_updates(app, true);
    app.run_until_parked();
    // Without an installation record the flow ends in Downloaded, with the installer waiting to be
    // saved by hand. On failure the state's text is printed, which carries the reason.
    ASSERT_EQ(view.get().update_state.kind, Kind::Downloaded) << view.get().update_state.text;
    EXPECT_EQ(view.get().update_state.text, "0.3.0");
    EXPECT_TRUE(view.get().update_notice_visible);

    const fs::path target = home.path() / "TeskSetup-0.3.0-x64.exe";
    // The answer is queued before saving starts, so the prompt finds it as soon as it is shown.
    headless->fake_prompts().scripted.push_back({ui::PromptOutcome::Chosen, target.string(), {}});
    view.get().save_installer_as(app);
    app.run_until_parked();
    ASSERT_EQ(view.get().update_state.kind, Kind::Saved) << view.get().error_banner.value_or("");
    // Compares the saved copy with the bytes the server offered, covering download, staging and
    // copy in one check.
    EXPECT_EQ(platform::sha256_hex(read_file(target)), platform::sha256_hex(installer));
    ASSERT_EQ(headless->fake_prompts().save_prompts.size(), 1u);
    EXPECT_EQ(headless->fake_prompts().save_prompts[0].suggested_name, "TeskSetup-0.3.0-x64.exe");
}

}  // namespace
}  // namespace tesk::presentation::app
