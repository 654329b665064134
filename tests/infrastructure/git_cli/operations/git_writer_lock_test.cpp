/*
 * Tests the lock that admits one Git writer at a time, both directly and through
 * run_git_operation. The tests hold the lock themselves, start operations on other threads, and
 * use the lock's count of waiting callers to learn when those threads are blocked. A guard is
 * released by moving it out of its result into a local that dies at once. Operations given no lock
 * argument share the one from git_writer_lock(), while the others use the lock passed to them, so
 * a poisoned lock stays local to its test.
 */
#include "infrastructure/git_cli/operations/git_writer_lock.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

#include "infrastructure/git_cli/operations/git_operation.hpp"
#include "infrastructure/git_cli/operations/repository_fixture.hpp"
#include "support/git_repo.hpp"

namespace tesk::infrastructure::git_cli {
namespace {

using domain::OperationKind;
using namespace std::chrono_literals;

constexpr auto kPatience = 60s;  // only a hang takes this long

// Polls until count callers are queued, so a test knows its threads have reached the lock before
// it looks at the repository. After the deadline the loop gives up and the assertion shows the
// count it found.
void wait_for_waiters(const GitWriterLock& lock, std::size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (lock.waiting() < count && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
    ASSERT_EQ(lock.waiting(), count);
}

TEST(GitWriterLock, HolderEndingByExceptionPoisonsIt) {
    GitWriterLock lock;
    {
        // The inner scope ends the guard normally, so the check below sees a released lock.
        auto guard = lock.acquire();
        ASSERT_TRUE(guard);
    }
    EXPECT_FALSE(lock.poisoned()) << "a normal release leaves the lock usable";

    // The guard is destroyed while the exception unwinds the stack, and that ending poisons the
    // lock.
    EXPECT_THROW(
        {
            auto guard = lock.acquire();
            if (guard) throw std::runtime_error("internal failure");
        },
        std::runtime_error);
    EXPECT_TRUE(lock.poisoned());

    // The second attempt shows that a refusal neither clears the poison nor leaves the next caller
    // blocked.
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto again = lock.acquire();
        ASSERT_FALSE(again);
        EXPECT_EQ(again.error(), "Git writer unavailable");
    }
}

TEST(GitWriterLock, PoisonedLockRefusesWritersAtOnceButNotReaders) {
    testing::GitRepo repo;
    const auto first = repo.commit("first", {{"a.txt", "a\n"}});
    GitWriterLock lock;
    // Poisons the lock, then swallows the exception so that the test can go on.
    try {
        auto guard = lock.acquire();
        throw std::runtime_error("internal failure");
    } catch (const std::runtime_error&) {
    }
    const auto snapshot = test::read_snapshot(repo.root());
    const std::string before = test::repository_state(repo);

    auto writer = run_git_operation(lock, snapshot, OperationKind::CreateTag, first, "v1");
    ASSERT_FALSE(writer);
    EXPECT_EQ(writer.error(), "Git writer unavailable");
    EXPECT_EQ(test::repository_state(repo), before);

    auto reader = run_git_operation(lock, snapshot, OperationKind::CopyHash, first, "");
    ASSERT_TRUE(reader) << reader.error();
    EXPECT_EQ(*reader, first);
}

TEST(GitWriterLock, WritersWaitWhileReadOnlyKindsRun) {
    testing::GitRepo repo;
    const auto first = repo.commit("first", {{"a.txt", "a\n"}});
    // Leaves main at "b" and side at "a", so comparing side with HEAD has a line to show.
    repo.commit("second", {{"a.txt", "b\n"}});
    repo.git({"branch", "side", first});
    const auto snapshot = test::read_snapshot(repo.root());
    // The operations below name no lock, so the test must hold the shared one to block them.
    GitWriterLock& lock = git_writer_lock();

    auto held = lock.acquire();
    ASSERT_TRUE(held);
    auto writer = std::async(std::launch::async, [&] {
        return run_git_operation(snapshot, OperationKind::DetachHead, first, "");
    });
    // Without this wait the HEAD check could pass merely because the writer's thread had not
    // started.
    wait_for_waiters(lock, 1);
    EXPECT_EQ(repo.git({"symbolic-ref", "HEAD"}), "refs/heads/main") << "the writer ran while the lock was held";

    // Read-only kinds take no lock, so they finish while the writer still waits.
    auto copy = std::async(std::launch::async,
                           [&] { return run_git_operation(snapshot, OperationKind::CopyHash, first, ""); });
    auto compare = std::async(std::launch::async,
                              [&] { return run_git_operation(snapshot, OperationKind::CompareWithHead, "side", ""); });
    ASSERT_EQ(copy.wait_for(kPatience), std::future_status::ready);
    ASSERT_EQ(compare.wait_for(kPatience), std::future_status::ready);
    EXPECT_TRUE(copy.get());
    auto patch = compare.get();
    ASSERT_TRUE(patch) << patch.error();
    EXPECT_NE(patch->find("+b"), std::string::npos);
    // A zero wait only asks for the state: timeout means the writer is still blocked after both
    // readers finished.
    EXPECT_EQ(writer.wait_for(0s), std::future_status::timeout);

    { auto release = std::move(*held); }
    ASSERT_EQ(writer.wait_for(kPatience), std::future_status::ready);
    auto done = writer.get();
    ASSERT_TRUE(done) << done.error();
    EXPECT_EQ(repo.head(), first);
    // symbolic-ref fails when HEAD is detached, so a non-zero status is the expected outcome.
    EXPECT_NE(repo.try_git({"symbolic-ref", "-q", "HEAD"}).status, 0u);
}

TEST(GitWriterLock, ConcurrentWritersRunOneAtATime) {
    // Two writers on one snapshot: the second sees the repository the first changed and refuses,
    // which it could not if the re-read and the change of the two interleaved.
    testing::GitRepo repo;
    const auto first = repo.commit("first", {{"a.txt", "a\n"}});
    repo.commit("second", {{"a.txt", "b\n"}});
    const auto snapshot = test::read_snapshot(repo.root());
    GitWriterLock lock;

    auto held = lock.acquire();
    ASSERT_TRUE(held);
    auto one = std::async(std::launch::async,
                          [&] { return run_git_operation(lock, snapshot, OperationKind::CreateTag, first, "one"); });
    auto two = std::async(std::launch::async,
                          [&] { return run_git_operation(lock, snapshot, OperationKind::CreateTag, first, "two"); });
    // Both writers must be queued before the release, so that they compete for the lock with the
    // same snapshot.
    wait_for_waiters(lock, 2);
    { auto release = std::move(*held); }
    ASSERT_EQ(one.wait_for(kPatience), std::future_status::ready);
    ASSERT_EQ(two.wait_for(kPatience), std::future_status::ready);
    auto a = one.get();
    auto b = two.get();
    EXPECT_NE(a.has_value(), b.has_value()) << "exactly one writer acts on the unchanged snapshot";
    // Either thread may win, so the loser is picked by its result: if a succeeded, b is the
    // refused one.
    const auto& refused = a ? b : a;
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "Repository changed. Refresh history and try again.");
}

}  // namespace
}  // namespace tesk::infrastructure::git_cli
