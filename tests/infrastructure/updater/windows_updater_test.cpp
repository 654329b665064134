/*
 * Runs the updater's check, save and install paths against a local HTTPS server, a fake package
 * runtime and a fake installer program. An unpackaged copy fetches a signed release description,
 * downloads and stages the installer, and then either offers it for saving or hands over to it,
 * depending on the installation record. A packaged copy asks the fake runtime instead. The order
 * matters: saving and installing an unpackaged copy need a successful updater_check first, because
 * they work from the release it staged. The fixture's callbacks read its members when called, so
 * tests can change the record after building the updater.
 */
#include "infrastructure/updater/windows_updater.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "infrastructure/win32_restart/installer_handover.hpp"
#include "platform/crypto/sha256.hpp"
#include "platform/events/named_event.hpp"
#include "platform/files/atomic_write.hpp"
#include "platform/files/exclusive_create.hpp"
#include "platform/files/provenance.hpp"
#include "support/https_server.hpp"
#include "support/release_signing.hpp"
#include "support/temp_dir.hpp"

namespace tesk::infrastructure::updater {
namespace {

namespace fs = std::filesystem;
using domain::UpdateCheckOutcome;

// Returns an empty string for a file that cannot be opened, so comparing with expected text also
// catches a missing file.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Does not create parent folders. If the file cannot be opened the bytes are silently dropped, so
// the folder has to exist first.
void write_file(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// A package runtime whose answers the test sets.
class FakePackageRuntime final : public platform::PackageRuntime {
public:
    Result<bool> packaged = false;
    Result<std::string> name = std::string("Tesk");
    Result<std::string> family = std::string("Tesk_1abcdefgh2jk");
    Result<std::optional<std::string>> uri = std::optional<std::string>("https://feed.tesk.example/Tesk.appinstaller");
    // The tests below tie the first number to an outcome: 1 is up to date, 2 and 3 offer an
    // update, and 4 is an error whose code is the second value. That second value is itself a
    // Result, because reading the code can fail.
    Result<platform::FeedAvailability> availability = platform::FeedAvailability{1, std::uint32_t{0}};
    Result<fs::path> system_folder = fs::path("C:/Windows/System32");
    Result<void> start_result;
    std::optional<platform::HiddenCommand> started;
    // A running balance, raised by initialise and lowered by uninitialise. Zero after a call means
    // that the two were paired, also on paths that end in an error.
    int initialised = 0;

    Result<bool> query_package_identity() override { return packaged; }
    Result<void> initialise() override {
        ++initialised;
        return {};
    }
    void uninitialise() override { --initialised; }
    Result<std::string> package_name() override { return name; }
    Result<std::string> package_family_name() override { return family; }
    Result<std::optional<std::string>> app_installer_uri() override { return uri; }
    Result<platform::FeedAvailability> check_update_availability() override { return availability; }
    Result<fs::path> system_directory() override { return system_folder; }
    Result<void> start_hidden(const platform::HiddenCommand& command) override {
        // Kept before the answer is returned, so a command is recorded even when the start is set
        // to fail.
        started = command;
        return start_result;
    }
};

// One line per result, so results and expected results compare as text.
std::string describe(const Result<UpdateCheckOutcome>& result) {
    // The prefix keeps a failure from ever reading like an outcome, whose line starts with another
    // word.
    if (!result) return "error: " + result.error();
    const auto& o = *result;
    std::string text = fmt::format("outcome {} '{}'", static_cast<int>(o.kind), o.text);
    if (o.available) text += fmt::format(" update {} '{}'", static_cast<int>(o.available->kind), o.available->version);
    return text;
}

// Builds a small installed copy in temporary folders and the parts an updater needs around it. The
// environment variables set here steer the fake installer: one names the file it records its run
// in, the other selects how it behaves.
class WindowsUpdaterTest : public ::testing::Test {
protected:
    WindowsUpdaterTest() {
        // The fake installer is a real program from the build. Its bytes are what the server
        // offers, so a verified download can actually be started.
        installer = read_file(TESK_FAKE_INSTALLER_PATH);
        fs::create_directories(install_folder());
        // The executable must exist on disk, since a path that cannot be resolved does not match a
        // registration.
        write_file(install_folder() / "tesk.exe", "the running program");
        runtime = std::make_shared<FakePackageRuntime>();
        ::setenv("TESK_FAKE_INSTALLER_RECORD", record_file().c_str(), 1);
        ::setenv("TESK_FAKE_INSTALLER", "ready", 1);
    }
    // The environment belongs to the process, so the variables are removed before another test can
    // inherit them.
    ~WindowsUpdaterTest() override {
        ::unsetenv("TESK_FAKE_INSTALLER_RECORD");
        ::unsetenv("TESK_FAKE_INSTALLER");
    }

    fs::path install_folder() const { return home.path() / "Programs" / "Tesk"; }
    fs::path local_app_data() const { return home.path() / "AppData" / "Local"; }
    fs::path updates_folder() const { return local_app_data() / "Tesk" / "updates"; }
    fs::path record_file() const { return home.path() / "installer-record.txt"; }

    // Publishes a signed description with the installer's size and digest, and the installer under
    // the name built from the same version: 0.2.14 is served as /TeskSetup-0.2.14-x64.exe. Size,
    // digest and name have to agree with the served bytes for a check to succeed.
    void serve_release(const std::string& version = "0.2.14") {
        server.serve("/win32-release.json", signer.envelope_for(version, installer.size(), platform::sha256_hex(installer)));
        server.serve(fmt::format("/TeskSetup-{}-x64.exe", version), installer);
    }

    // Returns an updater wired to the fixture, which must outlive it because the callbacks capture
    // this. Passing true stores a record for the install folder at version 0.2.13. Passing false
    // does not clear an existing record, and updaters made earlier see the new one too, since they
    // share the member.
    WindowsUpdater make(bool registered = false) {
        UpdaterSettings settings;
        settings.trust_mode = "ed25519-only";
        settings.public_key_hex = signer.public_key_hex();
        settings.client.base_url = server.base_url();
        settings.client.ca_file = server.ca_file();
        settings.readiness = {2000, 20};
        UpdaterSystem system;
        // Hands over the object that runtime points to now. Answers may be changed later through
        // the pointer, but assigning a new fake to runtime has to happen before make().
        system.package_runtime = runtime;
        if (registered) {
            record = platform::InstallationRecord{install_folder().string(), std::string("0.2.13")};
        }
        // Asked again at each use, which lets a test alter the registration between a check and an
        // install.
        system.installation_record = [this] { return record; };
        system.running_executable = [this] { return std::optional<fs::path>(install_folder() / "tesk.exe"); };
        // Answers for one variable only, which keeps the updates folder inside the temporary home.
        system.env = [this](std::string_view name) -> std::optional<std::string> {
            if (name == "LOCALAPPDATA") return local_app_data().string();
            return std::nullopt;
        };
        system.temporary_folder = [this] { return staging.path(); };
        // The real process id, so the tests can predict the installer's /TESKPID argument and the
        // name of the restart event.
        system.process_id = [] { return win32_restart::current_process_id(); };
        return WindowsUpdater(settings, system);
    }

    testing::ReleaseSigner signer;
    testing::HttpsTestServer server;
    testing::TempDir home{"updater-home"};
    testing::TempDir staging{"updater-staging"};
    std::shared_ptr<FakePackageRuntime> runtime;
    std::optional<platform::InstallationRecord> record;
    std::string installer;
};

TEST_F(WindowsUpdaterTest, UnregisteredCopyDownloadsAndOffersToSave) {
    serve_release();
    auto updater = make();
    std::vector<domain::UpdateProgress> events;
    auto outcome = updater.updater_check([&](domain::UpdateProgress e) { events.push_back(e); });
    ASSERT_TRUE(outcome) << outcome.error();
    // There is no installation record, so the release is verified and staged but not offered for
    // installing.
    EXPECT_EQ(*outcome, UpdateCheckOutcome::downloaded_only("0.2.14"));
    ASSERT_FALSE(events.empty());
    // Verification has to be the last progress reported, after the download.
    EXPECT_EQ(events.back().kind, domain::UpdateProgress::kVerifying);

    // Saving twice works: the release stays staged. The copy carries its download mark.
    for (const char* name : {"first.exe", "second.exe"}) {
        const fs::path target = home.path() / name;
        auto saved = updater.updater_save_installer(target);
        ASSERT_TRUE(saved) << saved.error();
        // Comparing digests keeps a failure message short instead of printing a whole program.
        EXPECT_EQ(platform::sha256_hex(read_file(target)), platform::sha256_hex(installer));
        // The directory handle is a temporary that lives until the end of the full expression,
        // long enough for the file to be opened relative to it.
        auto fd = platform::open_read_only(platform::open_directory(home.path())->get(), name);
        ASSERT_TRUE(fd);
        EXPECT_EQ(platform::download_origin(fd->get()), server.base_url() + "/TeskSetup-0.2.14-x64.exe");
    }
    // An existing file is never replaced.
    write_file(home.path() / "taken.exe", "keep me");
    auto taken = updater.updater_save_installer(home.path() / "taken.exe");
    ASSERT_FALSE(taken);
    EXPECT_EQ(taken.error(), "taken.exe already exists; nothing was replaced.");
    EXPECT_EQ(read_file(home.path() / "taken.exe"), "keep me");
    // A bare name has no parent folder, and it is refused rather than resolved against the current
    // directory.
    EXPECT_EQ(updater.updater_save_installer("relative-name.exe").error(), "Missing destination directory");

    // Only the staging file and no temporary copy is left anywhere.
    EXPECT_EQ(std::distance(fs::directory_iterator(staging.path()), fs::directory_iterator()), 1);
    for (const auto& entry : fs::directory_iterator(home.path())) {
        // rfind with position 0 can match only at the start, so a result of 0 means that the name
        // begins with this prefix.
        EXPECT_NE(entry.path().filename().string().rfind(".tmp", 0), 0u) << entry.path();
        EXPECT_NE(entry.path().filename().string().rfind(".tesk-staging-", 0), 0u) << entry.path();
    }
}

TEST_F(WindowsUpdaterTest, RegistrationDecidesBetweenInstallAndSave) {
    serve_release();
    struct Case {
        const char* name;
        std::optional<platform::InstallationRecord> record;
        UpdateCheckOutcome outcome;
    };
    const auto available = UpdateCheckOutcome::available_update(domain::AvailableUpdate::installer("0.2.14"));
    const auto downloaded = UpdateCheckOutcome::downloaded_only("0.2.14");
    const std::string here = install_folder().string();
    fs::create_directories(home.path() / "Other");
    // This folder has its own tesk.exe, so the "another folder" case fails because the place
    // differs, not because the file is absent.
    write_file(home.path() / "Other" / "tesk.exe", "another copy");
    // An install is offered only if the record names the folder of the running program and exactly
    // its version. Folders are compared after resolving, so a "/./" ending still matches. Versions
    // are compared as they stand, so "0.2.13 " with a trailing space does not. In every other case
    // the release is still downloaded for saving.
    for (const Case& c : {
             Case{"registered", platform::InstallationRecord{here, "0.2.13"}, available},
             Case{"registered through a trailing slash and a dot", platform::InstallationRecord{here + "/./", "0.2.13"},
                  available},
             Case{"older registration", platform::InstallationRecord{here, "0.2.12"}, downloaded},
             Case{"version with a trailing space", platform::InstallationRecord{here, "0.2.13 "}, downloaded},
             Case{"another folder", platform::InstallationRecord{(home.path() / "Other").string(), "0.2.13"},
                  downloaded},
             Case{"no location", platform::InstallationRecord{std::nullopt, "0.2.13"}, downloaded},
             Case{"no record", std::nullopt, downloaded},
         }) {
        auto updater = make();
        // Set after make() on purpose: the updater reads the record through its callback during
        // the check.
        record = c.record;
        auto outcome = updater.updater_check({});
        ASSERT_TRUE(outcome) << c.name << ": " << outcome.error();
        EXPECT_EQ(*outcome, c.outcome) << c.name;
    }
}

TEST_F(WindowsUpdaterTest, LinkedExecutableMatchesItsRegisteredFolder) {
    fs::create_directories(home.path() / "bin");
    fs::create_symlink(install_folder() / "tesk.exe", home.path() / "bin" / "tesk");
    // The link sits in bin, but its target lies in the registered folder, so the link has to be
    // resolved before the folders are compared.
    EXPECT_TRUE(is_registered_installation(platform::InstallationRecord{install_folder().string(), "0.2.13"},
                                           home.path() / "bin" / "tesk", "0.2.13"));
    // A path that cannot be resolved counts as not registered; it does not throw.
    EXPECT_FALSE(is_registered_installation(platform::InstallationRecord{install_folder().string(), "0.2.13"},
                                            home.path() / "bin" / "missing", "0.2.13"));
}

TEST_F(WindowsUpdaterTest, RegisteredCopyRemovesTheInstallerThatInstalledIt) {
    // The release service fails at the first request, so a leftover that disappears was removed
    // independently of the check's success.
    server.route("/win32-release.json", [](const testing::HttpsRequestRecord&, testing::HttpsConnection& c) {
        c.write(testing::HttpsTestServer::response(503, "Down", ""));
    });
    fs::create_directories(updates_folder());
    // Carries the running version, 0.2.13, and is therefore the installer that produced this copy,
    // not a pending update.
    const fs::path leftover = updates_folder() / "TeskSetup-0.2.13-x64.exe";

    write_file(leftover, "old installer");
    // Has to run before the registered updater is made: the record is shared, and the file would
    // already be gone.
    auto unregistered = make(false);
    EXPECT_FALSE(unregistered.updater_check({}));
    EXPECT_TRUE(fs::exists(leftover)) << "an unregistered copy never deletes it";

    auto registered = make(true);
    auto failed = registered.updater_check({});
    ASSERT_FALSE(failed);
    // The reason phrase follows from the status code; the route's own word "Down" does not appear.
    EXPECT_EQ(failed.error(), "Release service returned HTTP 503 Service Unavailable");
    EXPECT_FALSE(fs::exists(leftover)) << "removed even though the check failed";
}

TEST_F(WindowsUpdaterTest, FailedCheckWithdrawsTheEarlierDownload) {
    serve_release();
    auto updater = make();
    ASSERT_TRUE(updater.updater_check({}));
    ASSERT_TRUE(updater.has_staged_release());
    // Replaces the route for the same path, so the second check fails where the first succeeded.
    server.route("/win32-release.json", [](const testing::HttpsRequestRecord&, testing::HttpsConnection& c) {
        c.write(testing::HttpsTestServer::response(404, "Not Found", ""));
    });
    EXPECT_FALSE(updater.updater_check({}));
    // A failed check must not leave the older download on offer. Both the state and the file in
    // the staging folder go, which the last line confirms with a count of zero.
    EXPECT_FALSE(updater.has_staged_release());
    EXPECT_EQ(updater.updater_save_installer(home.path() / "x.exe").error(), "No verified release is staged");
    EXPECT_EQ(std::distance(fs::directory_iterator(staging.path()), fs::directory_iterator()), 0);
}

// A check removes the staging files that killed runs left in the shared temporary folder, and
// nothing else there: not another program's files, not a young one, not one a running copy holds.
TEST_F(WindowsUpdaterTest, ACheckRemovesOnlyTheStagingFilesKilledRunsLeft) {
    serve_release();
    // Two hours back is old enough for removal, while the file written just now is too young, so
    // the age limit lies between them.
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(2);
    // Only the first name has both the staging prefix and the old date. The next two are old but
    // belong to others, and the last has the prefix but keeps its fresh date.
    for (const char* name : {".tesk-staging-Left01", ".tmpAbc123", "other-program.tmp", ".tesk-staging-young1"}) {
        write_file(staging.path() / name, "bytes");
        if (std::string_view(name) != ".tesk-staging-young1") fs::last_write_time(staging.path() / name, old);
    }
    // A staged release of another running copy, open and locked.
    auto folder = platform::open_directory(staging.path());
    ASSERT_TRUE(folder);
    // Same prefix and, below, the same old date as the file that gets removed, so only the open
    // handle can protect it. The variable must stay in scope until the check is over.
    auto held = platform::create_temporary_file(folder->get(), platform::TemporaryUse::kScratch, ".tesk-staging-");
    ASSERT_TRUE(held);
    fs::last_write_time(staging.path() / held->name, old);

    auto updater = make();
    ASSERT_TRUE(updater.updater_check({}));
    EXPECT_FALSE(fs::exists(staging.path() / ".tesk-staging-Left01"));
    for (const std::string& name : {std::string(".tmpAbc123"), std::string("other-program.tmp"),
                                    std::string(".tesk-staging-young1"), held->name}) {
        EXPECT_TRUE(fs::exists(staging.path() / name)) << name;
    }
}

TEST_F(WindowsUpdaterTest, RunningVersionIsUpToDate) {
    serve_release("0.2.13");
    auto updater = make(true);
    // The served version equals the running one, so even a registered copy gets no update and
    // nothing is staged.
    EXPECT_EQ(describe(updater.updater_check({})), describe(UpdateCheckOutcome::up_to_date()));
    EXPECT_FALSE(updater.has_staged_release());
}

TEST_F(WindowsUpdaterTest, SettingsThatFailTheCheck) {
    // A valid release is on offer, so each error below must come from the settings alone.
    serve_release();
    auto updater = make();
    struct Case {
        std::function<void(UpdaterSettings&)> change;
        std::string error;
    };
    // Each case starts from working settings and spoils one point. The mode name is compared with
    // its case, so "ED25519-only" is refused. An x in the key is no hex digit. With no trust mode
    // but a publisher fingerprint, the check would need Windows to verify the installer's
    // publisher.
    for (const Case& c : {
             Case{[](UpdaterSettings& s) { s.trust_mode = "ED25519-only"; },
                  "Missing or inconsistent Win32 release trust configuration"},
             Case{[](UpdaterSettings& s) { s.public_key_hex[5] = 'x'; }, "Invalid compiled release public key"},
             Case{[](UpdaterSettings& s) { s.public_key_hex = std::string(64, '0'); }, "Weak release verification key"},
             Case{[](UpdaterSettings& s) {
                      s.trust_mode.reset();
                      s.publisher_fingerprint = std::string(64, 'a');
                  },
                  "Installer publisher checks need Windows Authenticode"},
         }) {
        UpdaterSettings settings;
        settings.trust_mode = "ed25519-only";
        settings.public_key_hex = signer.public_key_hex();
        settings.client.base_url = server.base_url();
        settings.client.ca_file = server.ca_file();
        c.change(settings);
        // Starts from the real system functions and replaces just the package runtime and the
        // temporary folder, so that the copy counts as unpackaged and any staging would stay
        // inside the test's folder.
        UpdaterSystem system = system_updater_system();
        system.package_runtime = runtime;
        system.temporary_folder = [this] { return staging.path(); };
        WindowsUpdater configured(settings, system);
        auto outcome = configured.updater_check({});
        ASSERT_FALSE(outcome) << c.error;
        EXPECT_EQ(outcome.error(), c.error);
        EXPECT_FALSE(configured.has_staged_release());
    }
}

TEST_F(WindowsUpdaterTest, PackagedCopyAsksItsFeed) {
    runtime->packaged = true;
    struct Case {
        const char* name;
        std::function<void(FakePackageRuntime&)> change;
        // Holds either an outcome or an error; describe() turns both into text so that one
        // comparison covers them.
        Result<UpdateCheckOutcome> outcome;
    };
    const auto unavailable = [](const char* reason) { return Result<UpdateCheckOutcome>(UpdateCheckOutcome::unavailable(reason)); };
    for (const Case& c : {
             Case{"up to date", [](FakePackageRuntime&) {}, UpdateCheckOutcome::up_to_date()},
             Case{"available", [](FakePackageRuntime& r) { r.availability = platform::FeedAvailability{2, 0u}; },
                  UpdateCheckOutcome::available_update(domain::AvailableUpdate::package())},
             Case{"required", [](FakePackageRuntime& r) { r.availability = platform::FeedAvailability{3, 0u}; },
                  UpdateCheckOutcome::available_update(domain::AvailableUpdate::package())},
             Case{"error answer",
                  [](FakePackageRuntime& r) { r.availability = platform::FeedAvailability{4, 0x80070005u}; },
                  fail("Windows App Installer could not check for updates: HRESULT(0x80070005)")},
             Case{"error code unreadable",
                  [](FakePackageRuntime& r) {
                      // The query itself succeeds but its error code cannot be read. That inner
                      // failure must be passed on instead of being taken for a code.
                      r.availability = platform::FeedAvailability{0, Result<std::uint32_t>(fail("No code (0x80004005)"))};
                  },
                  fail("No code (0x80004005)")},
             Case{"other package", [](FakePackageRuntime& r) { r.name = std::string("Other"); },
                  unavailable("Unexpected package identity.")},
             Case{"no feed", [](FakePackageRuntime& r) { r.uri = std::optional<std::string>(); },
                  unavailable("Tesk is not associated with an App Installer feed.")},
             Case{"http feed",
                  [](FakePackageRuntime& r) { r.uri = std::optional<std::string>("http://feed.tesk.example/a"); },
                  unavailable("Updates require an HTTPS App Installer feed.")},
             Case{"upper-case scheme",
                  [](FakePackageRuntime& r) { r.uri = std::optional<std::string>("HTTPS://feed.tesk.example/a"); },
                  UpdateCheckOutcome::up_to_date()},
             Case{"identity unreadable", [](FakePackageRuntime& r) { r.name = fail("Access is denied. (0x80070005)"); },
                  fail("Access is denied. (0x80070005)")},
         }) {
        // A fresh fake for each case keeps one case's change out of the next. It is assigned
        // before make(), which hands over the current pointer.
        auto fake = std::make_shared<FakePackageRuntime>();
        fake->packaged = true;
        c.change(*fake);
        runtime = fake;
        auto updater = make();
        EXPECT_EQ(describe(updater.updater_check({})), describe(c.outcome)) << c.name;
        EXPECT_EQ(fake->initialised, 0) << c.name << ": the runtime is uninitialised again";
    }
    EXPECT_EQ(server.request_count(), 0u) << "a packaged copy never asks the release service";
}

TEST_F(WindowsUpdaterTest, PackageIdentityQueryFailure) {
    // Not knowing whether the copy is packaged stops both operations. Taking the failure for
    // "unpackaged" could send a packaged copy down the installer path.
    runtime->packaged = fail("Could not query Windows package identity: 87");
    auto updater = make();
    EXPECT_EQ(updater.updater_check({}).error(), "Could not query Windows package identity: 87");
    EXPECT_EQ(updater.updater_install().error(), "Could not query Windows package identity: 87");
}

TEST_F(WindowsUpdaterTest, InstallHandsOverToTheVerifiedInstaller) {
    serve_release();
    auto updater = make(true);
    // Installing needs the release staged here; without a check it would be refused.
    ASSERT_TRUE(updater.updater_check({}));
    auto installed = updater.updater_install();
    ASSERT_TRUE(installed) << installed.error();

    // What the fake installer wrote about its run: a first word, the updates folder with links
    // resolved, then its arguments one per line. They carry this process's id, the version being
    // replaced and the version to install.
    const std::string expected = fmt::format(
        "ran\n{}\n/VERYSILENT\n/SUPPRESSMSGBOXES\n/NORESTART\n/NOCLOSEAPPLICATIONS\n/TESKPID={}\n/TESKFROM=0.2.13\n"
        "/TESKTARGET=0.2.14\n",
        fs::canonical(updates_folder()).string(), win32_restart::current_process_id());
    EXPECT_EQ(read_file(record_file()), expected);
    const fs::path copy = updates_folder() / "TeskSetup-0.2.14-x64.exe";
    EXPECT_EQ(platform::sha256_hex(read_file(copy)), platform::sha256_hex(installer));
    // The copy has to be executable by its owner, or it could not be started.
    EXPECT_TRUE((fs::status(copy).permissions() & fs::perms::owner_exec) != fs::perms::none);
    EXPECT_TRUE(updater.has_staged_release()) << "the release stays staged either way";
}

TEST_F(WindowsUpdaterTest, InstallerThatRejectsOrNeverSignals) {
    serve_release();
    auto updater = make(true);
    ASSERT_TRUE(updater.updater_check({}));
    const fs::path copy = updates_folder() / "TeskSetup-0.2.14-x64.exe";

    ::setenv("TESK_FAKE_INSTALLER", "reject", 1);
    // An installer that exits without signalling readiness counts as a rejection, and its exit
    // code goes into the message. The copy in the updates folder is removed, but the staged
    // release stays, which is why the later attempts need no new check.
    EXPECT_EQ(updater.updater_install().error(),
              "Installer rejected the update (exit code: 1). Tesk is still running.");
    EXPECT_FALSE(fs::exists(copy));

    ::setenv("TESK_FAKE_INSTALLER", "hang", 1);
    // An installer that neither exits nor signals is given up after the readiness limit, and its
    // copy is removed as well.
    EXPECT_EQ(updater.updater_install().error(), "Installer readiness timed out. Tesk is still running.");
    EXPECT_FALSE(fs::exists(copy));

    // A copy of the destination's name from before is replaced by the new verified copy.
    ::setenv("TESK_FAKE_INSTALLER", "ready", 1);
    // Old bytes under the expected name must not be run or kept; the digest below shows that the
    // new copy took their place.
    write_file(copy, "stale");
    ASSERT_TRUE(updater.updater_install());
    EXPECT_EQ(platform::sha256_hex(read_file(copy)), platform::sha256_hex(installer));
}

TEST_F(WindowsUpdaterTest, InstallRefusals) {
    serve_release();
    auto updater = make(true);
    // Even a registered copy cannot install before a check has staged something.
    EXPECT_EQ(updater.updater_install().error(), "No verified release is staged");
    ASSERT_TRUE(updater.updater_check({}));

    // A pending update (its restart event exists) starts nothing.
    {
        // Uses the name an install in this process would use, so the updater finds the event
        // already there. The event is released at the end of the block; otherwise the refusals
        // below would all report a pending update.
        auto pending = platform::NamedEvent::create(win32_restart::restart_event_name(win32_restart::current_process_id()));
        ASSERT_TRUE(pending && *pending);
        EXPECT_EQ(updater.updater_install().error(), "An update is already pending");
        EXPECT_FALSE(fs::exists(record_file()));
    }

    // Something of the destination's name that cannot be removed.
    fs::create_directories(updates_folder() / "TeskSetup-0.2.14-x64.exe" / "inside");
    auto blocked = updater.updater_install();
    ASSERT_FALSE(blocked);
    // The rest of the message is the system's own text, so only the beginning is compared.
    EXPECT_EQ(blocked.error().rfind("Cannot clear previous installer: ", 0), 0u) << blocked.error();
    fs::remove_all(updates_folder() / "TeskSetup-0.2.14-x64.exe");

    // The registration changed since the check: nothing is copied.
    record->install_location = (home.path() / "Elsewhere").string();
    EXPECT_EQ(updater.updater_install().error(),
              "The running application no longer matches the registered installation.");
    EXPECT_FALSE(fs::exists(updates_folder() / "TeskSetup-0.2.14-x64.exe"));
    EXPECT_FALSE(fs::exists(record_file()));
}

TEST_F(WindowsUpdaterTest, PackagedInstallStartsTheRelaunchCommand) {
    runtime->packaged = true;
    auto updater = make();
    // No check comes first: a packaged copy is updated through its feed and has no staged
    // installer.
    ASSERT_TRUE(updater.updater_install());
    ASSERT_TRUE(runtime->started);
    const auto& command = *runtime->started;
    // Built from the system folder the runtime reports, not looked up through a search path.
    EXPECT_EQ(command.program, fs::path("C:/Windows/System32/WindowsPowerShell/v1.0/powershell.exe"));
    EXPECT_EQ(command.creation_flags, 0x08000000u);
    // Asserted, not just expected, because the lines below index into the list.
    ASSERT_EQ(command.environment.size(), 3u);
    // The application id is the package family name followed by "!Tesk".
    EXPECT_EQ(command.environment[1], (std::pair<std::string, std::string>{"TESK_RESTART_AUMID", "Tesk_1abcdefgh2jk!Tesk"}));
    // explorer.exe lies in the parent of the system folder, so C:/Windows/System32 leads to
    // C:/Windows.
    EXPECT_EQ(command.environment[2].second, fs::path("C:/Windows/explorer.exe").string());
    EXPECT_EQ(runtime->initialised, 0);

    struct Case {
        const char* name;
        std::function<void(FakePackageRuntime&)> change;
        std::string error;
    };
    // The last steps depend on paths: an empty system folder is reported as missing, while the
    // bare name System32 has no parent and so gives no Windows folder. A family name with a space
    // is rejected before it can become part of an application id.
    for (const Case& c : {
             Case{"http feed", [](FakePackageRuntime& r) { r.uri = std::optional<std::string>("http://a.example/f"); },
                  "Updates require an HTTPS App Installer feed."},
             Case{"odd family name", [](FakePackageRuntime& r) { r.family = std::string("Tesk family"); },
                  "Invalid installed application identity."},
             Case{"no system folder", [](FakePackageRuntime& r) { r.system_folder = fs::path(); },
                  "Could not locate Windows system directory."},
             Case{"no Windows folder", [](FakePackageRuntime& r) { r.system_folder = fs::path("System32"); },
                  "Could not locate Windows directory."},
             Case{"start fails", [](FakePackageRuntime& r) { r.start_result = fail("The system cannot find the file specified."); },
                  "Could not start Windows application relaunch: The system cannot find the file specified."},
         }) {
        auto fake = std::make_shared<FakePackageRuntime>();
        fake->packaged = true;
        c.change(*fake);
        runtime = fake;
        auto packaged = make();
        EXPECT_EQ(packaged.updater_install().error(), c.error) << c.name;
        // The runtime must be released on each refusal too, not just after a successful start.
        EXPECT_EQ(fake->initialised, 0) << c.name;
    }
}

TEST(UpdatesDirectory, FromTheLocalApplicationDataFolder) {
    auto env = [](std::string_view name) -> std::optional<std::string> {
        if (name == "LOCALAPPDATA") return std::string("/home/u/AppData");
        return std::nullopt;
    };
    // The same Tesk/updates layout that the fixture's updates_folder() builds by hand; the two
    // have to change together.
    EXPECT_EQ(*updates_directory(env), fs::path("/home/u/AppData/Tesk/updates"));
    auto none = [](std::string_view) -> std::optional<std::string> { return std::nullopt; };
    // Without the variable there is an error and no fallback folder.
    EXPECT_EQ(updates_directory(none).error(), "Missing local application data directory");
}

}  // namespace
}  // namespace tesk::infrastructure::updater
