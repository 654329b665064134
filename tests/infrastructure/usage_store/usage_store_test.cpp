/*
 * Checks how a usage preference becomes JSON and comes back, and how UsageStore keeps that JSON in
 * usage.json next to a usage.lock file. The first tests work on strings alone; the fixture tests
 * run a store in a temporary folder and compare its results with the raw bytes on disk. Within
 * such a test the store calls build on each other, since each one starts from the file the
 * previous one left, so their order matters. Failures are expected as results without a value, not
 * as exceptions.
 */
#include "infrastructure/usage_store/usage_store.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "infrastructure/usage_store/usage_json.hpp"
#include "infrastructure/usage_store/usage_report.hpp"
#include "platform/files/file_lock.hpp"
#include "support/temp_dir.hpp"

namespace tesk::infrastructure::usage_store {
namespace {

namespace fs = std::filesystem;
using domain::Preference;

// Has 32 hex digits, so it passes is_reportable_id. The JSON code has no such demand, which is why
// other cases get by with "x".
const std::string kId = "0123456789abcdef0123456789abcdef";

TEST(UsageJson, WritesTheThreeShapesCompactly) {
    EXPECT_EQ(write_preference_json(Preference::undecided()), "\"Undecided\"");
    EXPECT_EQ(write_preference_json(Preference::disabled()), "\"Disabled\"");
    EXPECT_EQ(write_preference_json(Preference::enabled(kId)),
              "{\"Enabled\":{\"id\":\"" + kId + "\",\"last_day\":null,\"pending_update\":null}}");
    // A quote inside the id has to be escaped, the day is a bare number, and the version is a
    // quoted string. Left out, as in the case before, the last two are written as null, not
    // dropped.
    EXPECT_EQ(write_preference_json(Preference::enabled("a\"b", 20000, "0.2.13")),
              "{\"Enabled\":{\"id\":\"a\\\"b\",\"last_day\":20000,\"pending_update\":\"0.2.13\"}}");
}

TEST(UsageJson, ReadsWhatTheWriterWritesAndTheLenientForms) {
    // Besides the writer's own form, the reader takes surrounding whitespace, keys in any order,
    // unknown keys with nested values, and missing optional keys, which count as null. The array
    // form goes by position: id, last_day, pending_update, so ["x", 3, null] equals enabled("x",
    // 3).
    const std::pair<std::string, Preference> accepted[] = {
        {"\"Undecided\"", Preference::undecided()},
        {" \"Disabled\" \n", Preference::disabled()},
        {"{\"Enabled\":{\"id\":\"x\",\"last_day\":null,\"pending_update\":null}}", Preference::enabled("x")},
        {"{\"Enabled\":{\"pending_update\":\"0.3.0\",\"extra\":[1,{}],\"id\":\"x\",\"last_day\":7}}",
         Preference::enabled("x", 7, "0.3.0")},
        {"{\"Enabled\":{\"id\":\"x\"}}", Preference::enabled("x")},
        {"{ \"Enabled\" : [ \"x\" , 3 , null ] }", Preference::enabled("x", 3)},
    };
    for (const auto& [text, expected] : accepted) {
        auto read = read_preference_json(text);
        ASSERT_TRUE(read.has_value()) << text << ": " << read.error();
        EXPECT_EQ(*read, expected) << text;
        // Lenient input is written back in the compact form, and that form must mean the same, so
        // loading and saving a file loses nothing the preference holds.
        auto again = read_preference_json(write_preference_json(*read));
        ASSERT_TRUE(again.has_value());
        EXPECT_EQ(*again, expected);
    }
    // Unlike unknown keys, repeated ones are errors at both levels, so neither value silently
    // wins. The id is required and must be a string, and the day must be a whole number of at
    // least zero. The array form needs its three elements: ["x",1] fails although the object form
    // may leave keys out.
    const char* rejected[] = {
        "\"Enabled\"",
        "\"Maybe\"",
        "{\"Enabled\":{\"last_day\":1}}",
        "{\"Enabled\":{\"id\":\"x\",\"id\":\"y\"}}",
        "{\"Enabled\":{\"id\":\"x\"},\"Enabled\":{\"id\":\"y\"}}",
        "\"Disabled\" x",
        "{\"Enabled\":{\"id\":\"x\",\"last_day\":-1}}",
        "{\"Enabled\":{\"id\":\"x\",\"last_day\":1.5}}",
        "{\"Enabled\":{\"id\":7}}",
        "{\"Enabled\":[\"x\",1]}",
        "{\"Disabled\":{}}",
        "null",
        "",
    };
    for (const char* text : rejected) EXPECT_FALSE(read_preference_json(text).has_value()) << text;
}

TEST(UsageReportBody, KeepsItsKeyOrder) {
    // The whole text is compared, so key order and the absence of spaces are part of what the
    // report promises.
    EXPECT_EQ(usage_report_json({kId, "0.2.13", false}), "{\"id\":\"" + kId + "\",\"version\":\"0.2.13\",\"updated\":false}");
    EXPECT_EQ(usage_report_json({"x", "1", true}), "{\"id\":\"x\",\"version\":\"1\",\"updated\":true}");
    EXPECT_TRUE(is_reportable_id(kId));
    EXPECT_TRUE(is_reportable_id("0123456789ABCDEF0123456789ABCDEF"));
    // Dropping the first digit leaves 31 characters, one too few; the next case has the right
    // length but starts with a letter that is no hex digit.
    EXPECT_FALSE(is_reportable_id(kId.substr(1)));
    EXPECT_FALSE(is_reportable_id("g123456789abcdef0123456789abcdef"));
}

class UsageStoreTest : public ::testing::Test {
protected:
    // Reads the file without going through the store. A file that cannot be opened gives an empty
    // string, so a missing file and an empty one look alike here.
    std::string content() const {
        std::ifstream in(m_folder / "usage.json", std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Plants a file behind the store's back, without taking the lock. The stream is a temporary,
    // so it is closed and flushed at the end of the statement, before the test's next store call.
    void write(const std::string& text) const {
        fs::create_directories(m_folder);
        std::ofstream(m_folder / "usage.json", std::ios::binary) << text;
    }
    std::vector<std::string> folder_entries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(m_folder)) names.push_back(e.path().filename().string());
        // Directory iteration has no defined order, so the names are sorted to allow comparison
        // with a fixed list.
        std::ranges::sort(names);
        return names;
    }

    // Declaration order matters: the folder is built from the directory, and the store from the
    // folder. Destruction runs the other way round, so the directory outlives the store.
    testing::TempDir m_dir{"usage"};
    fs::path m_folder = m_dir.path() / "Tesk";
    UsageStore m_store{m_folder, {}, "0.2.13"};
};

TEST_F(UsageStoreTest, AllowingCreatesAFreshIdAndKeepsIt) {
    // No usage.json has been written yet, and that reads as undecided, not as an error.
    auto first = m_store.read_usage_preference();
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(*first, Preference::undecided());

    auto allowed = m_store.set_usage_consent(true);
    ASSERT_TRUE(allowed.has_value()) << allowed.error();
    ASSERT_TRUE(allowed->is_enabled());
    EXPECT_TRUE(is_reportable_id(allowed->id));
    // is_reportable_id also accepts capitals; this narrows freshly made ids to lowercase digits.
    EXPECT_EQ(allowed->id.find_first_not_of("0123456789abcdef"), std::string::npos);
    // An exact listing shows two things: the lock file stays after the change is done, and no
    // temporary file is left over.
    EXPECT_EQ(folder_entries(), (std::vector<std::string>{"usage.json", "usage.lock"}));
    EXPECT_EQ(content(), write_preference_json(*allowed));

    auto sent = m_store.mark_usage_sent(*allowed, 20000);
    ASSERT_TRUE(sent.has_value());
    auto again = m_store.set_usage_consent(true);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(*again, *sent) << "allowing again keeps the id and the report state";

    // The disabled form has no room for an id, so declining erases it from disk. Allowing once
    // more therefore has to draw a new one, unlike the repeated consent above.
    auto declined = m_store.set_usage_consent(false);
    ASSERT_TRUE(declined.has_value());
    EXPECT_EQ(content(), "\"Disabled\"");
    auto renewed = m_store.set_usage_consent(true);
    ASSERT_TRUE(renewed.has_value());
    EXPECT_NE(renewed->id, allowed->id);
}

TEST_F(UsageStoreTest, MarksApplyOnlyToTheSnapshotTheyWereMadeFor) {
    write(write_preference_json(Preference::enabled(kId, 5)));
    // Differs from the file only in its day, 4 against 5. That is enough to make the mark a no-op:
    // the call still succeeds, but returns what is on disk and drops day 9.
    const auto stale = Preference::enabled(kId, 4);
    auto sent = m_store.mark_usage_sent(stale, 9);
    ASSERT_TRUE(sent.has_value());
    EXPECT_EQ(*sent, Preference::enabled(kId, 5)) << "another copy's change wins";

    // This snapshot equals the file, so the mark is applied. The pending version is the one the
    // store was constructed with.
    auto updated = m_store.mark_usage_updated(Preference::enabled(kId, 5));
    ASSERT_TRUE(updated.has_value());
    EXPECT_EQ(*updated, Preference::enabled(kId, 5, "0.2.13"));
    // Marking as sent sets the day and clears the pending update in one step: (5, "0.2.13")
    // becomes (9, null). The value returned by the previous mark serves as the matching snapshot.
    auto reported = m_store.mark_usage_sent(*updated, 9);
    ASSERT_TRUE(reported.has_value());
    EXPECT_EQ(*reported, Preference::enabled(kId, 9));

    write("\"Disabled\"");
    // Here the snapshot matches too, but a disabled preference has no update state to record, so
    // it comes back unchanged.
    auto not_enabled = m_store.mark_usage_updated(Preference::disabled());
    ASSERT_TRUE(not_enabled.has_value());
    EXPECT_EQ(*not_enabled, Preference::disabled());
}

TEST_F(UsageStoreTest, AMalformedFileFailsEveryOperationAndIsLeftAlone) {
    write("{\"Enabled\":{\"id\":\"x\"}} trailing");
    EXPECT_FALSE(m_store.read_usage_preference().has_value());
    // Even declining, whose outcome does not depend on the old content, refuses to overwrite a
    // file it cannot parse.
    EXPECT_FALSE(m_store.set_usage_consent(false).has_value());
    EXPECT_FALSE(m_store.mark_usage_sent(Preference::enabled("x"), 1).has_value());
    EXPECT_EQ(content(), "{\"Enabled\":{\"id\":\"x\"}} trailing");
}

TEST_F(UsageStoreTest, ALockHeldElsewhereFailsAtOnceAndWritesNothing) {
    write("\"Undecided\"");
    // The pipe tells the parent when the child has tried for the lock. Without it the parent might
    // call the store before the lock is taken.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child keeps the lock in a local variable while it sleeps. It sends '0' if it could not
    // get the lock, which stops the test at the parent's check instead of giving misleading
    // results later.
    if (child == 0) {
        auto held = platform::FileLock::try_lock(m_folder / "usage.lock");
        const char ok = held ? '1' : '0';
        (void)!::write(ready[1], &ok, 1);
        ::sleep(30);  // ended by the parent
        ::_exit(0);
    }
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, '1');
    EXPECT_FALSE(m_store.set_usage_consent(true).has_value());
    // The snapshot equals the file in both marks, so these failures come from the lock and not
    // from a mismatch.
    EXPECT_FALSE(m_store.mark_usage_sent(Preference::undecided(), 1).has_value());
    EXPECT_FALSE(m_store.mark_usage_updated(Preference::undecided()).has_value());
    EXPECT_EQ(content(), "\"Undecided\"");
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    // The child has been killed and reaped by now, so the system has released its lock. The lock
    // file's mere existence does not block anyone.
    EXPECT_TRUE(m_store.set_usage_consent(true).has_value()) << "the lock goes with its holder";
}

TEST_F(UsageStoreTest, AFailingRandomSourceGivesItsMessage) {
    // The second constructor argument fills a buffer with random bytes and reports success. When
    // it returns false, consent fails before a preference is written.
    UsageStore store(m_folder, [](std::span<std::byte>) { return false; }, "0.2.13");
    auto allowed = store.set_usage_consent(true);
    ASSERT_FALSE(allowed.has_value());
    EXPECT_EQ(allowed.error(), "Random ID unavailable");
    EXPECT_FALSE(fs::exists(m_folder / "usage.json"));
}

TEST(UsageStoreWithoutFolder, EveryOperationFails) {
    // Without a folder there is nowhere to read from, and this is an error, unlike a folder that
    // holds no file yet.
    UsageStore store(std::nullopt);
    EXPECT_FALSE(store.read_usage_preference().has_value());
    EXPECT_FALSE(store.set_usage_consent(true).has_value());
    EXPECT_FALSE(store.write_usage_preference(Preference::disabled()).has_value());
}

}  // namespace
}  // namespace tesk::infrastructure::usage_store
