/*
 * Exercises the usage-report consent and sending from a main view to a local HTTPS server, with
 * the preference kept in a real file. A test usually stores a preference, opens the view, loads
 * the preference and lets the app settle, then compares the requests received with what is on
 * disk. Time comes from a manual clock, so day changes and retry delays are reached by advancing
 * it and calling the tick by hand. The last tests look at the wording of the consent prompt and
 * the error banner in the drawn window.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "infrastructure/git_cli/git_cli.hpp"
#include "infrastructure/session_store/session_store.hpp"
#include "infrastructure/usage_store/usage_json.hpp"
#include "presentation/app/actions.hpp"
#include "presentation/app/tesk.hpp"
#include "support/fake_updater.hpp"
#include "support/https_server.hpp"
#include "support/temp_dir.hpp"
#include "ui/headless/headless_platform.hpp"

namespace tesk::presentation::app {
namespace {

namespace fs = std::filesystem;
using domain::Preference;
using infrastructure::usage_store::UsageService;

// It has 32 hex digits, the length the sending code accepts; a test below drops one digit to see
// it refused.
const std::string kId = "0123456789abcdef0123456789abcdef";

class UsageReportingTest : public ::testing::Test {
protected:
    UsageReportingTest() : m_platform(std::make_shared<ui::headless::HeadlessPlatform>()), m_app(m_platform) {
        register_actions(m_app.action_registry());
        m_app.bind_keys(key_bindings());
        // The handler reads m_hang and m_status when a request arrives, so a test can change the
        // server's answer between two reports without opening the view again.
        m_server.route("/v1/usage", [this](const testing::HttpsRequestRecord&, testing::HttpsConnection& c) {
            if (m_hang) {
                // The wait is at most 40 times 50 ms, or 2000 ms, well past the 300 ms limit used
                // in the hanging test, and it ends early once the connection stops running.
                // Returning without a write leaves the client with no response.
                for (int i = 0; i < 40 && c.running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
                return;
            }
            c.write(testing::HttpsTestServer::response(m_status, m_status == 204 ? "No Content" : "OK", ""));
        });
    }

    // Opens the view with its store and report settings pointing at the temporary folder and the
    // test server. It does not load the preference; tests call load_usage_preference themselves
    // and choose whether the start follows an update.
    Tesk& open() {
        auto git = std::make_shared<infrastructure::git_cli::GitCli>();
        infrastructure::usage_store::UsageReportSettings report;
        report.url = m_server.base_url() + "/v1/usage";
        report.ca_file = m_server.ca_file();
        // The limit is taken over here, so m_timeout_ms must be set before open(); changing it
        // later has no effect on this view.
        report.timeout_ms = m_timeout_ms;
        TeskArgs args;
        args.reader = git;
        args.runner = git;
        args.updater = std::make_shared<testing::FakeUpdater>();
        args.session = SessionSlot{std::make_unique<infrastructure::session_store::SessionFile>(m_dir.path() / "s.json"),
                                   domain::SessionState{}};
        args.usage = std::make_shared<UsageService>(
            UsageService{infrastructure::usage_store::UsageStore(m_folder, {}, "0.2.13"), report});
        auto opened = m_app.open_window<Tesk>({}, [&](ui::Window& window, ui::App& app) {
            return Tesk::create(std::move(args), window, app);
        });
        EXPECT_TRUE(opened.has_value());
        m_view = *opened->root.upgrade();
        settle();
        return m_view.get();
    }
    Tesk& view() { return m_view.get(); }
    void settle() { m_app.run_until_parked(); }
    void advance(std::chrono::seconds s) { m_platform->manual_clock().advance(s); }
    void store(const Preference& p) {
        fs::create_directories(m_folder);
        std::ofstream(m_folder / "usage.json") << infrastructure::usage_store::write_preference_json(p);
    }
    // A new store reads the file each time, so this shows what was saved rather than what the view
    // holds. The result is dereferenced unchecked, so a readable preference must exist.
    Preference stored() {
        return *infrastructure::usage_store::UsageStore(m_folder, {}, "0.2.13").read_usage_preference();
    }
    std::vector<std::string> bodies() {
        std::vector<std::string> out;
        for (const auto& r : m_server.requests()) out.push_back(r.body);
        return out;
    }
    // Integer division drops the time of day: 172805 seconds after the epoch is day 2. It uses the
    // manual clock, so the value moves when a test advances time.
    std::uint64_t today() {
        return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(
                                              m_platform->manual_clock().system_now().time_since_epoch())
                                              .count() /
                                          86400);
    }
    // Bodies are compared as plain strings, so field order and the lack of spaces matter as well
    // as the values.
    std::string body(bool updated) {
        return "{\"id\":\"" + kId + "\",\"version\":\"0.2.13\",\"updated\":" + (updated ? "true" : "false") + "}";
    }

    // Declared first, the server outlives the app during teardown, since members are destroyed in
    // reverse order.
    testing::HttpsTestServer m_server;
    int m_status = 204;
    bool m_hang = false;
    long m_timeout_ms = 5000;
    testing::TempDir m_dir{"usage-view"};
    fs::path m_folder = m_dir.path() / "Tesk";
    std::shared_ptr<ui::headless::HeadlessPlatform> m_platform;
    ui::App m_app;
    ui::Entity<Tesk> m_view;
};

TEST_F(UsageReportingTest, TheFirstRunAsksAndSendsNothingUntilAllowed) {
    open();
    view().load_usage_preference(m_app, false);
    settle();
    EXPECT_TRUE(view().usage.started);
    EXPECT_TRUE(view().usage.prompt_visible);
    EXPECT_FALSE(view().usage.enabled);
    EXPECT_EQ(m_server.request_count(), 0u);

    // Consent is what triggers the first report; no tick is needed. The id is created along the
    // way, so the expected body below is built from the stored preference instead of kId.
    view().on_usage_on(m_app);
    settle();
    EXPECT_FALSE(view().usage.prompt_visible);
    EXPECT_TRUE(view().usage.enabled);
    ASSERT_EQ(m_server.request_count(), 1u);
    const auto request = m_server.requests()[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.header("content-type"), "application/json");
    const Preference now = stored();
    EXPECT_EQ(request.body, "{\"id\":\"" + now.id + "\",\"version\":\"0.2.13\",\"updated\":false}");
    EXPECT_EQ(now.last_day, today());

    // Within 300 s nothing is tried; after them, nothing more on the same day.
    advance(std::chrono::seconds(299));
    view().usage_report_tick(m_app);
    settle();
    // 299 + 2 makes 301 seconds, just past the delay, so the day already recorded is what holds
    // the report back here.
    advance(std::chrono::seconds(2));
    view().usage_report_tick(m_app);
    settle();
    EXPECT_EQ(m_server.request_count(), 1u);
    // A full 86400 seconds raises the day number by one whatever the hour, and also exceeds the
    // 300-second delay, so both conditions allow the second report.
    advance(std::chrono::seconds(86400));
    view().usage_report_tick(m_app);
    settle();
    EXPECT_EQ(m_server.request_count(), 2u);
}

TEST_F(UsageReportingTest, AStartAfterAnUpdateReportsItOnceEvenOnADayAlreadyReported) {
    store(Preference::enabled(kId, 0));
    open();
    const auto day = today();
    // The file is rewritten after open() and before loading, so the view reads a record saying
    // today is already reported. The update flag passed next must then be the reason a report goes
    // out.
    store(Preference::enabled(kId, day));
    view().load_usage_preference(m_app, true);
    settle();
    EXPECT_FALSE(view().usage.prompt_visible);
    EXPECT_EQ(bodies(), std::vector<std::string>{body(true)});
    EXPECT_EQ(stored(), Preference::enabled(kId, day)) << "success clears the pending mark";
}

TEST_F(UsageReportingTest, AFailedReportLeavesTheDayForALaterTry) {
    store(Preference::enabled(kId));
    // Although 200 is a success in HTTP, the report is expected to accept 204 and treat this
    // answer as a failure, leaving the stored preference without a day.
    m_status = 200;
    open();
    view().load_usage_preference(m_app, false);
    settle();
    EXPECT_EQ(m_server.request_count(), 1u);
    EXPECT_EQ(stored(), Preference::enabled(kId));
    EXPECT_FALSE(view().usage.in_flight);
    m_status = 204;
    // Exactly 300 seconds is enough for another try, so the lower bound of the delay is inclusive.
    advance(std::chrono::seconds(300));
    view().usage_report_tick(m_app);
    settle();
    EXPECT_EQ(m_server.request_count(), 2u);
    EXPECT_EQ(stored(), Preference::enabled(kId, today()));
}

TEST_F(UsageReportingTest, AServerThatHangsIsGivenUpOnAfterTheTimeOut) {
    store(Preference::enabled(kId));
    m_hang = true;
    m_timeout_ms = 300;
    open();
    view().load_usage_preference(m_app, false);
    // Settling has to last until the request times out; in_flight must then be cleared, or later
    // ticks could take the old request for one still running.
    settle();
    EXPECT_FALSE(view().usage.in_flight);
    EXPECT_EQ(stored(), Preference::enabled(kId));
}

TEST_F(UsageReportingTest, AnIdThatIsNotThirtyTwoHexDigitsIsNeverSent) {
    // substr(1) drops the first character and leaves 31 digits.
    store(Preference::enabled(kId.substr(1)));
    open();
    view().load_usage_preference(m_app, false);
    settle();
    // Two days pass so that neither the daily limit nor the 300-second delay can explain the
    // missing request, leaving the malformed id as the cause.
    advance(std::chrono::seconds(86400 * 2));
    view().usage_report_tick(m_app);
    settle();
    EXPECT_EQ(m_server.request_count(), 0u);
}

TEST_F(UsageReportingTest, AConsentThatCannotBeSavedKeepsThePromptWithItsRetryText) {
    fs::create_directories(m_folder);
    // The existing file cannot be read as a preference, which makes saving the consent fail. The
    // prompt is then shown by setting its flag directly, since this test never loads the
    // preference.
    std::ofstream(m_folder / "usage.json") << "broken";
    open();
    view().usage.prompt_visible = true;
    view().notify();
    view().on_usage_on(m_app);
    settle();
    EXPECT_TRUE(view().usage.prompt_visible);
    EXPECT_TRUE(view().usage.save_failed);
    // Consent must not take effect in memory when it could not be stored, so enabled stays false.
    EXPECT_FALSE(view().usage.enabled);
    auto* window = m_app.windows().front();
    EXPECT_TRUE(window->bounds_of_text("Could not save your choice. Please retry.").has_value());
    EXPECT_TRUE(window->bounds_of_text("Allow").has_value());
}

TEST_F(UsageReportingTest, ThePromptIsWordedForTheCurrentConsent) {
    open();
    auto* window = m_app.windows().front();
    view().usage.prompt_visible = true;
    view().notify();
    settle();
    EXPECT_TRUE(window->bounds_of_text("Share usage statistics with Tesk?").has_value());
    EXPECT_TRUE(window->bounds_of_text("No thanks").has_value());
    // The enabled flag alone switches the wording: the same prompt now offers to turn statistics
    // off. Its confirming button shares on_usage_on with "Allow", so that method has to tell the
    // two situations apart.
    view().usage.enabled = true;
    view().notify();
    settle();
    EXPECT_TRUE(window->bounds_of_text("Usage statistics are on").has_value());
    EXPECT_TRUE(window->bounds_of_text("Turn off").has_value());
    EXPECT_TRUE(window->bounds_of_text("Done").has_value());
    view().on_usage_on(m_app);  // "Done" only closes the prompt
    EXPECT_FALSE(view().usage.prompt_visible);
    EXPECT_TRUE(view().usage.enabled);
}

TEST_F(UsageReportingTest, TheBannerShowsTheLoadErrorBeforeThePollError) {
    open();
    auto* window = m_app.windows().front();
    view().poll_error = "gone";
    view().notify();
    settle();
    EXPECT_TRUE(window->bounds_of_text("Repository error: gone").has_value());
    // poll_error is still set at this point, so the final check shows that the load error hides it
    // rather than appearing beside it.
    view().error_banner = "bad date";
    view().notify();
    settle();
    EXPECT_TRUE(window->bounds_of_text("Repository error: bad date").has_value());
    EXPECT_FALSE(window->bounds_of_text("Repository error: gone").has_value());
}

}  // namespace
}  // namespace tesk::presentation::app
