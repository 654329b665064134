/*
 * Runs the update flow of the main window on a headless platform, from checking and progress to
 * saving an installer, installing, and the texts drawn on the way. The fixture gives the window a
 * fake updater: its callbacks script the outcomes, and its records tell how far a flow got. A test
 * typically writes a state straight into the view, calls one flow method, lets the app run until
 * nothing is pending, then compares the state, the notice flag and the records. Flows change the
 * state at once and finish later, so several tests look both before and after settling. Time comes
 * from a manual clock, so the schedule needs no real waiting.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <atomic>
#include <memory>

#include "domain/build_settings.hpp"
#include "domain/version.hpp"
#include "infrastructure/git_cli/git_cli.hpp"
#include "presentation/app/actions.hpp"
#include "presentation/app/tesk.hpp"
#include "presentation/update/update_elements.hpp"
#include "presentation/update/update_schedule.hpp"
#include "support/fake_updater.hpp"
#include "ui/headless/headless_platform.hpp"

namespace tesk::presentation::app {
namespace {

using domain::AvailableUpdate;
using domain::UpdateCheckOutcome;
using domain::UpdateProgress;
using domain::UpdateState;
using Kind = domain::UpdateState::Kind;

// A main window with no repository whose updater is scripted by the test.
class UpdateFlowTest : public ::testing::Test {
protected:
    // m_app is built from m_platform, so m_platform must stay declared before it: members are
    // initialised in declaration order, whatever this list says. In reverse, m_view lets go of the
    // window's root before the app and the platform are destroyed.
    UpdateFlowTest() : m_platform(std::make_shared<ui::headless::HeadlessPlatform>()), m_app(m_platform) {
        register_actions(m_app.action_registry());
        m_app.bind_keys(key_bindings());
    }

    // One GitCli serves as both reader and runner. The builder moves `args` out, so it can run
    // only once for each call. Settling before the return lets the startup work finish, so that it
    // cannot overwrite a state the test sets next.
    Tesk& open(bool open_last = true) {
        auto git = std::make_shared<infrastructure::git_cli::GitCli>();
        TeskArgs args;
        args.open_last = open_last;
        args.reader = git;
        args.runner = git;
        args.updater = m_updater;
        auto opened = m_app.open_window<Tesk>({}, [&](ui::Window& window, ui::App& app) {
            m_window = &window;
            return Tesk::create(std::move(args), window, app);
        });
        // EXPECT rather than ASSERT, because the ASSERT macros return without a value and this
        // function returns a reference.
        EXPECT_TRUE(opened.has_value());
        m_view = *opened->root.upgrade();
        settle();
        return m_view.get();
    }

    Tesk& view() { return m_view.get(); }
    void settle() { m_app.run_until_parked(); }
    // The clock moves first and the work runs after, so a timer that comes due within `d` has
    // fired, and its results are applied, when this returns. settle() alone moves no time.
    void advance(ui::Duration d) {
        m_platform->manual_clock().advance(d);
        settle();
    }
    // Settles first, so that a change announced with notify() is drawn before the text is looked
    // up.
    bool shows(std::string_view text) {
        settle();
        return m_window->bounds_of_text(text).has_value();
    }
    // Clicks the centre of the element as it was last drawn. The ASSERT leaves only this helper:
    // with a missing element the failure names the id and the test goes on to its own checks.
    void click(std::string_view id) {
        settle();
        auto bounds = m_window->bounds_of(ui::ElementId(std::string(id)));
        ASSERT_TRUE(bounds.has_value()) << id;
        m_platform->last_window()->click(bounds->center());
        settle();
    }

    // Created with the fixture, not in open(), so a test can script a callback before the window
    // exists. The window shares it, so counts and saved paths can be read here after a flow has
    // run.
    std::shared_ptr<testing::FakeUpdater> m_updater = std::make_shared<testing::FakeUpdater>();
    std::shared_ptr<ui::headless::HeadlessPlatform> m_platform;
    ui::App m_app;
    // Not owned: the app holds the window. It is null until open() runs the builder, so shows()
    // and click() need open() first.
    ui::Window* m_window = nullptr;
    ui::Entity<Tesk> m_view;
};

// The schedule is stricter than a check by hand. Downloaded, Saved and Unavailable accept a manual
// check but no scheduled one, so a timer cannot replace an installer still to be saved. Only Idle,
// UpToDate and Failed accept both, and no state accepts a scheduled check alone.
TEST(UpdateScheduleRules, ChecksStartOnlyFromSettledStates) {
    struct Case {
        Kind kind;
        bool manual;
        bool scheduled;
    };
    const Case cases[] = {
        {Kind::Idle, true, true},           {Kind::Checking, false, false},  {Kind::Downloading, false, false},
        {Kind::Verifying, false, false},    {Kind::UpToDate, true, true},    {Kind::ReadyToInstall, false, false},
        {Kind::Downloaded, true, false},    {Kind::Saving, false, false},    {Kind::Saved, true, false},
        {Kind::Unavailable, true, false},   {Kind::Failed, true, true},      {Kind::Installing, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(update::check_allowed(c.kind), c.manual) << static_cast<int>(c.kind);
        EXPECT_EQ(update::scheduled_check_allowed(c.kind), c.scheduled) << static_cast<int>(c.kind);
    }
}

TEST_F(UpdateFlowTest, ProgressEventsMapToStatesAndClampThePercent) {
    open(false);
    // A percent of 150 ends as 100. The 7 sent with kVerifying is dropped, since that state
    // carries no percent.
    const std::pair<UpdateProgress, UpdateState> cases[] = {
        {{UpdateProgress::kDownload, 0}, UpdateState::downloading(0)},
        {{UpdateProgress::kDownload, 42}, UpdateState::downloading(42)},
        {{UpdateProgress::kDownload, 150}, UpdateState::downloading(100)},
        {{UpdateProgress::kVerifying, 7}, UpdateState::verifying()},
    };
    for (const auto& [event, expected] : cases) {
        // Starting each row from checking makes the result depend on this event alone, not on the
        // state the row before left behind.
        view().update_state = UpdateState::checking();
        view().apply_update_progress(event);
        EXPECT_EQ(view().update_state, expected);
    }
}

TEST_F(UpdateFlowTest, OutcomesSetTheStateAndOnlyADownloadRaisesTheNotice) {
    open(false);
    struct Case {
        Result<UpdateCheckOutcome> result;
        UpdateState expected;
        bool notice;
    };
    const Case cases[] = {
        {std::unexpected(std::string("offline")), UpdateState::failed("offline"), false},
        {UpdateCheckOutcome::unavailable("packaged"), UpdateState::unavailable("packaged"), false},
        {UpdateCheckOutcome::up_to_date(), UpdateState::up_to_date(), false},
        {UpdateCheckOutcome::available_update(AvailableUpdate::installer("0.3.0")),
         UpdateState::ready_to_install(AvailableUpdate::installer("0.3.0")), false},
        {UpdateCheckOutcome::downloaded_only("0.3.0"), UpdateState::downloaded("0.3.0"), true},
    };
    // Both fields are reset for each row. With the flag starting at false, a true afterwards can
    // only come from applying the result, which is how the downloaded row differs from the others.
    for (const auto& c : cases) {
        view().update_state = UpdateState::checking();
        view().update_notice_visible = false;
        view().apply_update_check_result(c.result);
        EXPECT_EQ(view().update_state, c.expected);
        EXPECT_EQ(view().update_notice_visible, c.notice);
    }
}

// An event applied after the outcome would leave the view in Downloading or Verifying. The final
// ready state therefore shows that the outcome came last, behind all 102 events: 101 percents from
// 0 to 100 and one for verifying.
TEST_F(UpdateFlowTest, EveryEventOfACheckIsAppliedBeforeItsOutcome) {
    // Atomic, so the updater callback may write it from another thread than the one that reads it.
    std::atomic<int> sent{0};
    m_updater->on_check = [&](const domain::UpdateProgressSink& sink) -> Result<UpdateCheckOutcome> {
        for (int p = 0; p <= 100; ++p) sink({UpdateProgress::kDownload, static_cast<std::uint8_t>(p)});
        sink({UpdateProgress::kVerifying, 0});
        sent = 102;
        return UpdateCheckOutcome::available_update(AvailableUpdate::installer("0.3.0"));
    };
    open(false);
    view().check_for_updates(m_app, true);
    // The state changes inside the call. The updater's outcome is applied only once the app runs,
    // in settle() below.
    EXPECT_EQ(view().update_state.kind, Kind::Checking);
    settle();
    EXPECT_EQ(sent, 102);
    EXPECT_EQ(view().update_state, UpdateState::ready_to_install(AvailableUpdate::installer("0.3.0")));
    EXPECT_TRUE(view().update_notice_visible) << "a check by hand keeps its notice";
    EXPECT_EQ(m_updater->checks, 1);
}

// A refusal has to come before anything is touched: the state stays equal, a visible notice stays
// visible, and the updater is never asked, so its count is still 0 after all six states.
TEST_F(UpdateFlowTest, ACheckIsRefusedWhileOneRunsOrAnUpdateWaits) {
    open(false);
    for (UpdateState state : {UpdateState::checking(), UpdateState::downloading(3), UpdateState::verifying(),
                              UpdateState::saving("0.3.0"), UpdateState::installing(),
                              UpdateState::ready_to_install(AvailableUpdate::package())}) {
        view().update_state = state;
        view().update_notice_visible = true;
        view().check_for_updates(m_app, false);
        settle();
        EXPECT_EQ(view().update_state, state);
        EXPECT_TRUE(view().update_notice_visible);
    }
    EXPECT_EQ(m_updater->checks, 0);
}

TEST_F(UpdateFlowTest, ScheduleChecksAfterTwoSecondsThenEveryHalfHourFromAllowedStates) {
    // With no on_check set, the fake reports that the program is up to date, which gives the
    // UpToDate state after the first check.
    open(true);
    // 1900 ms is just short of the delay, and 100 ms more reaches 2000 ms. The same pattern
    // follows for the interval: 1799 s brings nothing, one more second makes 1800 s and the second
    // check.
    advance(std::chrono::milliseconds(1900));
    EXPECT_EQ(m_updater->checks, 0);
    advance(std::chrono::milliseconds(100));
    EXPECT_EQ(m_updater->checks, 1);
    EXPECT_EQ(view().update_state.kind, Kind::UpToDate);
    EXPECT_FALSE(view().update_notice_visible) << "a scheduled check shows no up-to-date notice";

    advance(std::chrono::seconds(1799));
    EXPECT_EQ(m_updater->checks, 1);
    advance(std::chrono::seconds(1));
    EXPECT_EQ(m_updater->checks, 2);

    // A downloaded installer waits to be saved: the schedule leaves it alone and keeps running.
    m_updater->on_check = [](const domain::UpdateProgressSink&) -> Result<UpdateCheckOutcome> {
        return UpdateCheckOutcome::downloaded_only("0.3.0");
    };
    // Failed is a state the schedule may check from, so the next interval makes the third check,
    // and that one returns the downloaded installer.
    view().update_state = UpdateState::failed("x");
    advance(std::chrono::seconds(1800));
    EXPECT_EQ(m_updater->checks, 3);
    EXPECT_EQ(view().update_state, UpdateState::downloaded("0.3.0"));
    EXPECT_TRUE(view().update_notice_visible);
    // This interval passes in Downloaded, where a scheduled check is not allowed, so the count
    // stays at 3. Back in Idle, the next one makes it 4: a skipped turn must still arm the timer
    // for the following one.
    advance(std::chrono::seconds(1800));
    EXPECT_EQ(m_updater->checks, 3);
    view().update_state = UpdateState::idle();
    advance(std::chrono::seconds(1800));
    EXPECT_EQ(m_updater->checks, 4);
}

TEST_F(UpdateFlowTest, AScheduledCheckClearsANoticeStillShowing) {
    open(false);
    view().update_state = UpdateState::up_to_date();
    view().update_notice_visible = true;
    view().run_scheduled_update_check(m_app);
    // Looked at twice: the flag falls as soon as the check starts, and the up-to-date outcome
    // applied by settle() must not raise it again.
    EXPECT_FALSE(view().update_notice_visible);
    settle();
    EXPECT_FALSE(view().update_notice_visible);
}

// No answer is scripted here, so the prompt stays open and the Saving state can be seen before
// answer() completes it. The start folder depends on the machine, so the test asks only that there
// is one.
TEST_F(UpdateFlowTest, SavingOffersTheDownloadsFolderAndTheInstallerName) {
    open(false);
    view().update_state = UpdateState::downloaded("0.3.0");
    auto& prompts = m_platform->fake_prompts();
    view().save_installer_as(m_app);
    EXPECT_EQ(view().update_state, UpdateState::saving("0.3.0"));
    ASSERT_EQ(prompts.save_prompts.size(), 1u);
    EXPECT_EQ(prompts.save_prompts[0].suggested_name, "TeskSetup-0.3.0-x64.exe");
    EXPECT_FALSE(prompts.save_prompts[0].start_folder.empty());

    ASSERT_TRUE(prompts.answer({ui::PromptOutcome::Chosen, "/somewhere/TeskSetup-0.3.0-x64.exe", {}}));
    settle();
    EXPECT_EQ(view().update_state, UpdateState::saved("0.3.0"));
    EXPECT_TRUE(view().update_notice_visible);
    EXPECT_EQ(m_updater->saved_to(), std::vector<std::filesystem::path>{"/somewhere/TeskSetup-0.3.0-x64.exe"});
    EXPECT_FALSE(view().error_banner.has_value());
}

// Whatever ends the save early, the installer is still there to be saved, so the state goes back
// to Downloaded and the notice returns. Cancelling is the user's choice and sets no banner; the
// other three rows set one with the reason.
TEST_F(UpdateFlowTest, SaveCancelAndFailuresReturnToDownloaded) {
    open(false);
    auto& prompts = m_platform->fake_prompts();
    struct Case {
        ui::PromptResult answer;
        std::optional<std::string> banner;
    };
    // Only the Chosen row gets as far as this callback. The others end at the prompt, as their
    // banners show.
    m_updater->on_save = [](const std::filesystem::path&) -> Result<void> {
        return std::unexpected(std::string("File exists"));
    };
    const Case cases[] = {
        {{ui::PromptOutcome::Cancelled, {}, {}}, std::nullopt},
        {{ui::PromptOutcome::Failed, {}, "no file chooser"}, "Could not save update: no file chooser"},
        {{ui::PromptOutcome::Dropped, {}, {}}, "Could not save update: oneshot canceled"},
        {{ui::PromptOutcome::Chosen, "/exists", {}}, "Could not save update: File exists"},
    };
    for (const auto& c : cases) {
        view().update_state = UpdateState::downloaded("0.3.0");
        // Cleared for each row, since the notice and banner of the row before could otherwise
        // satisfy the checks below.
        view().update_notice_visible = false;
        view().error_banner.reset();
        // A scripted answer must be queued before the call that opens the prompt; settle() then
        // carries the save to its end without answer().
        prompts.scripted.push_back(c.answer);
        view().save_installer_as(m_app);
        settle();
        EXPECT_EQ(view().update_state, UpdateState::downloaded("0.3.0"));
        EXPECT_TRUE(view().update_notice_visible);
        EXPECT_EQ(view().error_banner, c.banner);
    }
}

TEST_F(UpdateFlowTest, SavingTwiceCopiesTheSameStagedInstallerAgain) {
    open(false);
    auto& prompts = m_platform->fake_prompts();
    view().update_state = UpdateState::downloaded("0.3.0");
    prompts.scripted.push_back({ui::PromptOutcome::Chosen, "/a.exe", {}});
    view().save_installer_as(m_app);
    settle();
    ASSERT_EQ(view().update_state, UpdateState::saved("0.3.0"));
    // Saved offers no button any more; a new check brings the downloaded state back first.
    view().update_state = UpdateState::downloaded("0.3.0");
    prompts.scripted.push_back({ui::PromptOutcome::Chosen, "/b.exe", {}});
    view().save_installer_as(m_app);
    settle();
    // The extra parentheses keep the preprocessor from splitting the macro's arguments at the
    // comma inside the braces.
    EXPECT_EQ(m_updater->saved_to(), (std::vector<std::filesystem::path>{"/a.exe", "/b.exe"}));
}

// save_installer_as() acts only on a downloaded installer and install_update() only on one ready
// to install. From the states listed here neither changes the state, opens a prompt or reaches the
// updater. The first loop can compare without settling, because an accepted save would show Saving
// at once.
TEST_F(UpdateFlowTest, FlowsIgnoreStatesTheyDoNotBelongTo) {
    open(false);
    for (UpdateState state : {UpdateState::idle(), UpdateState::saved("1"), UpdateState::failed("x"),
                              UpdateState::ready_to_install(AvailableUpdate::package())}) {
        view().update_state = state;
        view().save_installer_as(m_app);
        EXPECT_EQ(view().update_state, state);
    }
    for (UpdateState state : {UpdateState::idle(), UpdateState::downloaded("1"), UpdateState::checking()}) {
        view().update_state = state;
        view().install_update(m_app);
        settle();
        EXPECT_EQ(view().update_state, state);
    }
    EXPECT_TRUE(m_platform->fake_prompts().save_prompts.empty());
    EXPECT_EQ(m_updater->installs, 0);
}

// The state is the right one for installing, so the running operation alone causes the refusal.
// The update stays ready, so installing can be tried again later, and the status line carries the
// error.
TEST_F(UpdateFlowTest, InstallIsRefusedByTheLeaveGuardWhileAGitOperationRuns) {
    open(false);
    view().update_state = UpdateState::ready_to_install(AvailableUpdate::installer("0.3.0"));
    view().operation_running = true;
    view().install_update(m_app);
    settle();
    EXPECT_EQ(view().update_state.kind, Kind::ReadyToInstall);
    EXPECT_EQ(m_updater->installs, 0);
    EXPECT_TRUE(view().status.error);
}

// Installing is visible before the updater's answer is applied. After a failure the program must
// go on running with the message on show, so no quit may have been requested.
TEST_F(UpdateFlowTest, AFailedInstallShowsItsMessageInTheNotice) {
    m_updater->on_install = []() -> Result<void> { return std::unexpected(std::string("installer exited with 1")); };
    open(false);
    view().update_state = UpdateState::ready_to_install(AvailableUpdate::installer("0.3.0"));
    view().install_update(m_app);
    EXPECT_EQ(view().update_state.kind, Kind::Installing);
    settle();
    EXPECT_EQ(view().update_state, UpdateState::failed("installer exited with 1"));
    EXPECT_TRUE(view().update_notice_visible);
    EXPECT_FALSE(m_platform->quit_requested());
}

// With no on_install set, the fake's install succeeds.
TEST_F(UpdateFlowTest, ASuccessfulInstallQuitsTheApplication) {
    open(false);
    view().update_state = UpdateState::ready_to_install(AvailableUpdate::package());
    view().install_update(m_app);
    settle();
    EXPECT_TRUE(m_app.is_quitting());
    EXPECT_EQ(m_updater->installs, 1);
}

TEST_F(UpdateFlowTest, TheTitleBarAndNoticeShowTheStatesTexts) {
    open(true);
    const std::string version(domain::kProgramVersion);
    struct Case {
        UpdateState state;
        std::vector<std::string> title_bar;
        std::optional<std::string> notice;
    };
    const Case cases[] = {
        {UpdateState::idle(), {}, std::nullopt},
        {UpdateState::checking(), {"Checking for updates…"}, std::nullopt},
        {UpdateState::downloading(42), {"Downloading update… 42%"}, std::nullopt},
        {UpdateState::verifying(), {"Verifying update…"}, std::nullopt},
        {UpdateState::up_to_date(), {}, fmt::format("Tesk {} is up to date.", version)},
        {UpdateState::ready_to_install(AvailableUpdate::installer("0.3.0")), {"What's New", "Restart to Update"},
         std::nullopt},
        {UpdateState::downloaded("0.3.0"), {"Save Update…"},
         "Tesk 0.3.0 downloaded. Release signature and installer hash verified. Save to install manually."},
        {UpdateState::saving("0.3.0"), {"Saving update…"}, std::nullopt},
        {UpdateState::saved("0.3.0"), {}, "Tesk 0.3.0 installer saved. Close Tesk before installing."},
        {UpdateState::unavailable("Updates are managed by the package."), {}, "Updates are managed by the package."},
        {UpdateState::failed("disk full"), {}, "Update failed: disk full"},
        {UpdateState::installing(), {"Restarting…"}, std::nullopt},
    };
    for (const auto& c : cases) {
        view().update_state = c.state;
        // The flag is true in every row, so a notice that is absent is due to the state having no
        // text, not to a hidden flag. The dismiss button must come and go with that text.
        view().update_notice_visible = true;
        // The fields were written directly, so the view has to be told that it changed before the
        // new texts are drawn.
        view().notify();
        for (const auto& text : c.title_bar) EXPECT_TRUE(shows(text)) << text;
        EXPECT_EQ(update::update_notice_text(c.state), c.notice);
        if (c.notice) {
            EXPECT_TRUE(shows(*c.notice)) << *c.notice;
        }
        EXPECT_EQ(m_window->bounds_of(ui::ElementId("dismiss-update-notice")).has_value(), c.notice.has_value());
    }
}

// A failure's message is shown on one line and bounded, whatever text a library or the system
// put into it; a short one stays as it is.
TEST(UpdateNoticeText, AFailureIsOneBoundedLine) {
    // The start holds a line break and U+202E, a control character that reverses the direction of
    // the text after it. The padding takes the message past 9000 bytes, far over the limit.
    std::string long_text = "first line\n\u202Esecond";
    while (long_text.size() < 9000) long_text += " more words";
    const auto shown = update::update_notice_text(UpdateState::failed(long_text));
    ASSERT_TRUE(shown);
    // The expected text has a space for the line break and nothing for the control character.
    // Taking size() of the raw start skips it by bytes, as U+202E fills three of them in UTF-8.
    // What remains is plain ASCII, so the message is cut to 299 characters and the ellipsis makes
    // 300.
    const std::string flat = "first line second" + long_text.substr(std::string("first line\n\u202Esecond").size());
    EXPECT_EQ(*shown, "Update failed: " + flat.substr(0, 299) + "…");
    EXPECT_EQ(update::update_notice_text(UpdateState::failed("Release service returned HTTP 503 Service Unavailable")),
              "Update failed: Release service returned HTTP 503 Service Unavailable");
}

// Dismissing hides only the message. The save button in the title bar depends on the state, so it
// stays as the way to the installer.
TEST_F(UpdateFlowTest, DismissHidesTheNoticeAndKeepsTheState) {
    open(true);
    view().update_state = UpdateState::downloaded("0.3.0");
    view().update_notice_visible = true;
    view().notify();
    click("dismiss-update-notice");
    EXPECT_FALSE(view().update_notice_visible);
    EXPECT_EQ(view().update_state, UpdateState::downloaded("0.3.0"));
    EXPECT_TRUE(shows("Save Update…"));
}

TEST_F(UpdateFlowTest, ButtonsReachTheFlowsAndTheNotesLink) {
    open(true);
    const std::string changelog(domain::build_settings::kChangeLogUrl);
    view().update_state = UpdateState::ready_to_install(AvailableUpdate::installer("0.3.0"));
    view().notify();
    click("update-notes");
    view().update_state = UpdateState::ready_to_install(AvailableUpdate::package());
    view().notify();
    click("update-notes");
    // An installer carries its version, so its link ends in "#v0.3.0". A package update has none
    // and opens the plain change log.
    EXPECT_EQ(m_platform->fake_urls().opened, (std::vector<std::string>{changelog + "#v0.3.0", changelog}));

    view().update_state = UpdateState::downloaded("0.3.0");
    view().notify();
    // Cancelling lets the save finish without writing anything. One recorded prompt is enough to
    // show that the button reached the flow.
    m_platform->fake_prompts().scripted.push_back({ui::PromptOutcome::Cancelled, {}, {}});
    click("save-verified-update");
    EXPECT_EQ(m_platform->fake_prompts().save_prompts.size(), 1u);

    // Kept for last, because a successful install makes the application quit.
    view().update_state = UpdateState::ready_to_install(AvailableUpdate::package());
    view().notify();
    click("restart-to-update");
    EXPECT_EQ(m_updater->installs, 1);
}

}  // namespace
}  // namespace tesk::presentation::app
