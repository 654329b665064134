/*
 * Checks how work reaches the UI loop and what becomes of it when its owner goes first: background
 * jobs, posted tasks, timers, channels, prompts and closing windows. The queue, executor and
 * channel are also tested bare; the rest runs in a headless UiHarness. There a test typically sets
 * something going, lets the loop run with settle() or advance(), and then reads counters that the
 * callbacks captured by reference. Checks placed before that step show that nothing ran early.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/ui/ui_harness.hpp"
#include "ui/ui.hpp"

namespace tesk::ui {
namespace {

using namespace std::chrono_literals;
using test::UiHarness;

// Jobs still queued at shutdown are dropped; what they hold may itself ask for more work then
// (here: spawn), which must be refused, not wait for the executor forever.
TEST(Executor, DroppedJobsMayTouchTheExecutorAsTheyAreReleased) {
    // The single worker is parked on the latch, so the second job is still queued when the
    // executor is destroyed. Dropping that job runs ~Holder, which first spawns and then opens the
    // latch. If the spawn blocked, the latch would stay shut and the test would hang instead of
    // failing.
    auto executor = std::make_unique<BackgroundExecutor>(1);
    std::latch release_worker(1);
    std::atomic<bool> ran_late = false;
    executor->spawn([&] { release_worker.wait(); });
    struct Holder {
        // A raw pointer, because executor.reset() empties the unique_ptr before the destructor
        // runs, and ~Holder needs the executor during that time.
        BackgroundExecutor* executor;
        std::latch* release;
        std::atomic<bool>* ran;
        ~Holder() {
            // Copies the pointer out of the Holder, which is already being destroyed, so the new
            // job would not refer back to it.
            executor->spawn([r = ran] { *r = true; });
            release->count_down();
        }
    };
    auto holder = std::make_shared<Holder>(executor.get(), &release_worker, &ran_late);
    executor->spawn([holder] {});
    // Leaves the queued job as the only owner; otherwise ~Holder would not run until the end of
    // the test, after the executor is gone.
    holder.reset();
    executor.reset();
    EXPECT_FALSE(ran_late);
}

// A timer's callback may own the handle of another timer; dropping the callback cancels that
// one while the queue is being cleared or cancelled.
// A task that finds its work already done posts the step that shows it; that step runs on the
// same turn of the loop, before the frame, not one frame later.
TEST(Foreground, ATaskPostedByATaskRunsOnTheSameTurn) {
    UiHarness h;
    int ran = 0;
    h.app().post([&](App& app) {
        app.post([&](App& again) { again.post([&](App&) { ++ran; }); });
    });
    // One turn, called directly. settle() runs until nothing is left and would hide a step that
    // slipped to a later turn.
    static_cast<PlatformLoopHandler&>(h.app()).run_pending();
    EXPECT_EQ(ran, 1);
}

TEST(TimerQueue, CallbacksOwningOtherTimersCanBeDropped) {
    // Clearing and cancelling are tried separately, since either one releases callbacks while the
    // queue is being changed.
    for (bool clear : {true, false}) {
        auto queue = std::make_shared<TimerQueue>();
        MonotonicTime t{};
        std::vector<TimerId> owners;
        for (int i = 0; i < 8; ++i) {
            // After this iteration only the owner's callback holds the inner timer's handle. The
            // queue thus has 16 timers, and cancelling the 8 owners has to bring it down to 0.
            auto other = std::make_shared<Timer>(queue, queue->add(t, std::nullopt, [] {}));
            owners.push_back(queue->add(t, std::nullopt, [other] {}));
        }
        if (clear) {
            queue->clear();
        } else {
            for (TimerId id : owners) queue->cancel(id);
        }
        EXPECT_EQ(queue->size(), 0u) << (clear ? "clear" : "cancel");
    }
}

TEST(Timers, OneShotFiresOnceWhenDue) {
    UiHarness h;
    int fired = 0;
    // The handle is kept in t because a timer stops with its handle. The two steps below add up to
    // exactly 2 s, which shows that a timer is due at its time and not after it.
    Timer t = h.app().start_timer(2s, [&](App&) { ++fired; });
    h.advance(1999ms);
    EXPECT_EQ(fired, 0);
    h.advance(1ms);
    EXPECT_EQ(fired, 1);
    h.advance(10s);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(t.active());
}

TEST(Timers, RepeatingKeepsItsPeriodAndStopsWithItsHandle) {
    UiHarness h;
    int fired = 0;
    {
        Timer t = h.app().start_repeating(3s, [&](App&) { ++fired; });
        for (int i = 0; i < 4; ++i) h.advance(3s);
        EXPECT_EQ(fired, 4);
        // A late loop fires once, not once per missed period.
        h.advance(10s);
        // The jump goes from 12 s to 22 s, past the times 15, 18 and 21, yet adds a single call.
        EXPECT_EQ(fired, 5);
    }
    h.advance(30s);
    EXPECT_EQ(fired, 5);
}

TEST(Timers, DetachedTimerOutlivesItsHandle) {
    UiHarness h;
    int fired = 0;
    // The returned handle is a temporary that dies at the end of this statement; without detach()
    // the timer would go with it.
    h.app().start_timer(1s, [&](App&) { ++fired; }).detach();
    h.advance(1s);
    EXPECT_EQ(fired, 1);
}

TEST(TimerQueue, CancelledByAnEarlierTimerInTheSameTurn) {
    TimerQueue q;
    MonotonicTime t0{};
    TimerId second = 0;
    int fired = 0;
    // Captures second by reference, as its id is not known until the next line. Both timers are
    // due at t0 + 5s, so run_due has to notice a cancellation made by a callback it has just run.
    q.add(t0 + 1s, std::nullopt, [&] { q.cancel(second); });
    second = q.add(t0 + 2s, std::nullopt, [&] { ++fired; });
    q.run_due(t0 + 5s);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(q.size(), 0u);
}

TEST(Channel, TrySendReportsFullAndNeverBlocks) {
    auto [tx, rx] = bounded_channel<int>(2);
    EXPECT_EQ(tx.try_send(1), SendResult::Sent);
    EXPECT_EQ(tx.try_send(2), SendResult::Sent);
    // The refused 3 is not kept for later: once a slot is free, 4 goes in and the receiver sees 1,
    // 2, 4.
    EXPECT_EQ(tx.try_send(3), SendResult::Full);
    EXPECT_EQ(rx.try_receive(), 1);
    EXPECT_EQ(tx.try_send(4), SendResult::Sent);
    EXPECT_EQ(rx.try_receive(), 2);
    EXPECT_EQ(rx.try_receive(), 4);
    EXPECT_EQ(rx.try_receive(), std::nullopt);
}

TEST(Channel, ClosesWhenTheLastSenderGoes) {
    auto [tx, rx] = bounded_channel<std::string>(4);
    {
        Sender<std::string> copy = tx;
        EXPECT_EQ(copy.try_send("a"), SendResult::Sent);
        // Moving tx leaves the original without a share in the channel, so both live senders end
        // with this block although tx itself is still in scope.
        Sender<std::string> moved = std::move(tx);
        EXPECT_FALSE(rx.is_closed());
    }
    // Closed means that the senders are gone and the queue is empty as well, so a reader that
    // stops at is_closed() loses no item.
    EXPECT_FALSE(rx.is_closed());  // one item is still waiting
    EXPECT_EQ(rx.try_receive(), "a");
    EXPECT_TRUE(rx.is_closed());
}

TEST(Channel, SendingToADroppedReceiverReportsClosed) {
    auto pair = bounded_channel<int>(1);
    Sender<int> tx = pair.first;
    { auto gone = std::move(pair.second); }
    // The channel is empty with room for one, so the missing receiver is the only reason to
    // refuse.
    EXPECT_EQ(tx.try_send(1), SendResult::Closed);
}

TEST(Channel, DrainedOnTheUiThreadThenClosed) {
    UiHarness h;
    auto [tx, rx] = bounded_channel<int>(64);
    std::vector<int> got;
    bool closed = false;
    const auto ui_thread = std::this_thread::get_id();
    bool all_on_ui = true;
    h.app().drain(
        std::move(rx),
        [&](int v, App&) {
            got.push_back(v);
            all_on_ui = all_on_ui && std::this_thread::get_id() == ui_thread;
        },
        [&](App&) { closed = true; });
    // The job takes the sender with it, so the channel closes once the job is done and released; a
    // sender left behind in the test would keep closed false. The capacity of 64 exceeds the ten
    // items, and the retry loop covers a full channel should that change.
    h.app().background().spawn([tx = std::move(tx)]() mutable {
        for (int i = 0; i < 10; ++i)
            while (tx.try_send(i) == SendResult::Full) std::this_thread::yield();
    });
    h.settle();
    EXPECT_EQ(got, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_TRUE(closed);
    EXPECT_TRUE(all_on_ui);
}

// A minimal view for these tests; applied counts deliveries, so a result applied twice would show
// even though value looks right.
struct Loader {
    std::string value;
    int applied = 0;
    Element render(Window&, App&) { return div(); }
};

TEST(Jobs, ResultAppliedThroughTheWeakHandle) {
    UiHarness h;
    auto view = h.open<Loader>([](Window&, App& app) {
        return app.new_entity<Loader>([](WeakEntity<Loader>) { return Loader{}; });
    });
    // The job gets only a weak handle and returns its result by value; the second function
    // receives that together with the view, so the job itself does not touch the view.
    h.app().spawn_for(view.downgrade(), [] { return std::string("loaded"); },
                      [](Loader& l, std::string v, App&) {
                          l.value = std::move(v);
                          ++l.applied;
                      });
    h.settle();
    EXPECT_EQ(view->value, "loaded");
    EXPECT_EQ(view->applied, 1);
}

TEST(Jobs, ReleasedViewDropsThePendingResult) {
    UiHarness h;
    // Holds the job until the view has been released. Without it the job could finish first, and
    // the test would not show what happens to a late result.
    std::atomic<bool> release{false};
    std::atomic<bool> job_done{false};
    int applied = 0;
    WeakEntity<Loader> weak;
    {
        auto view = h.app().new_entity<Loader>([](WeakEntity<Loader>) { return Loader{}; });
        weak = view.downgrade();
        h.app().spawn_for(weak,
                          [&] {
                              while (!release) std::this_thread::yield();
                              job_done = true;
                              return std::string("late");
                          },
                          [&](Loader&, std::string, App&) { ++applied; });
    }
    // The pending job does not keep the view alive: the entity is gone as soon as the block drops
    // its last strong handle.
    EXPECT_TRUE(weak.is_gone());
    EXPECT_EQ(h.app().live_entities(), 0u);
    release = true;
    h.settle();
    // The job itself runs to its end; only its result is dropped.
    EXPECT_TRUE(job_done);
    EXPECT_EQ(applied, 0);
    // Updating through a dead handle returns false and does not call the function.
    EXPECT_FALSE(weak.update([&](Loader&) { ++applied; }));
}

TEST(Entities, NotifyRedrawsTheWindowThatShowsTheView) {
    UiHarness h;
    auto view = h.open<Loader>([](Window&, App& app) {
        return app.new_entity<Loader>([](WeakEntity<Loader>) { return Loader{}; });
    });
    // The baseline is taken after the first frame. Settling with nothing changed draws no frame,
    // and one notify() draws exactly one.
    auto frames = h.window().frame_count();
    h.settle();
    EXPECT_EQ(h.window().frame_count(), frames);
    view.notify();
    h.settle();
    EXPECT_EQ(h.window().frame_count(), frames + 1);
}

TEST(Entities, ClosingTheWindowReleasesItsRootViewAndQuitsWhenLast) {
    UiHarness h;
    int hooks = 0;
    auto sub = h.app().on_quit([&](App&) { ++hooks; });
    WeakEntity<Loader> weak;
    {
        auto view = h.open<Loader>([](Window&, App& app) {
            return app.new_entity<Loader>([](WeakEntity<Loader>) { return Loader{}; });
        });
        // Only a weak handle leaves the block, so from here on the window alone keeps the view
        // alive, and is_gone() tells when it lets go.
        weak = view.downgrade();
    }
    bool veto = true;
    // veto is captured by reference, so the same handler refuses the first request and allows the
    // second.
    h.window().on_should_close([&](Window&, App&) { return !veto; });
    h.window().request_close();
    h.settle();
    EXPECT_EQ(h.app().windows().size(), 1u);
    EXPECT_FALSE(weak.is_gone());
    veto = false;
    h.window().request_close();
    h.settle();
    EXPECT_TRUE(h.app().windows().empty());
    EXPECT_TRUE(weak.is_gone());
    EXPECT_TRUE(h.app().is_quitting());
    EXPECT_EQ(hooks, 1);
    EXPECT_TRUE(h.platform().quit_requested());
}

TEST(App, QuitRunsHooksAndBypassesCloseVetoes) {
    UiHarness h;
    h.open_tree([](Window&, App&) -> Element { return div(); });
    std::vector<std::string> log;
    // This handler would refuse to close, and it logs if it is asked. The log holding just "hook"
    // shows that quit() did not consult it.
    h.window().on_should_close([&](Window&, App&) {
        log.push_back("asked");
        return false;
    });
    auto sub = h.app().on_quit([&](App&) { log.push_back("hook"); });
    h.app().quit();
    h.settle();
    EXPECT_EQ(log, std::vector<std::string>{"hook"});
    EXPECT_TRUE(h.app().windows().empty());
    // Once the app is quitting, opening a window comes back as an error instead of a new window.
    auto opened = h.app().open_window<Loader>({}, [](Window&, App& app) {
        return app.new_entity<Loader>([](WeakEntity<Loader>) { return Loader{}; });
    });
    EXPECT_FALSE(opened.has_value());
}

TEST(App, FailedWindowReportsItsCauses) {
    UiHarness h;
    h.platform().fail_next_window({"Could not create the window", {"no display", "EGL failed"}});
    auto opened = h.app().open_window<Loader>({}, [](Window&, App& app) {
        return app.new_entity<Loader>([](WeakEntity<Loader>) { return Loader{}; });
    });
    ASSERT_FALSE(opened.has_value());
    // The message comes first, then the causes in order, joined by a colon and a space.
    EXPECT_EQ(opened.error().to_string(), "Could not create the window: no display: EGL failed");
}

TEST(App, FindsWindowsByRootViewType) {
    UiHarness h;
    h.open_tree([](Window&, App&) -> Element { return div(); });
    auto second = h.app().open_window<Loader>({}, [](Window&, App& app) {
        return app.new_entity<Loader>([](WeakEntity<Loader>) { return Loader{}; });
    });
    ASSERT_TRUE(second);
    // open_tree used a LambdaView as its root, so each of the two root types must match one
    // window.
    EXPECT_EQ(h.app().windows_with_root<Loader>().size(), 1u);
    EXPECT_EQ(h.app().windows_with_root<Loader>().front().id, second->id);
    EXPECT_EQ(h.app().windows_with_root<test::LambdaView>().size(), 1u);
}

TEST(Services, PromptResultsArriveOnTheUiThread) {
    UiHarness h;
    std::vector<PromptOutcome> outcomes;
    // Only one answer is scripted. It goes to the folder prompt, and the save prompt stays open
    // until drop_all(), which must still call back, with Dropped.
    h.platform().fake_prompts().scripted.push_back({PromptOutcome::Chosen, "/repo", ""});
    h.app().prompt_for_folder({"Open Git repository", std::nullopt},
                              [&](PromptResult r, App&) { outcomes.push_back(r.outcome); });
    h.app().prompt_for_save({"/tmp", "TeskSetup.exe", "Save installer"},
                            [&](PromptResult r, App&) { outcomes.push_back(r.outcome); });
    EXPECT_TRUE(outcomes.empty());  // delivered on a later turn of the loop
    h.settle();
    EXPECT_EQ(outcomes, std::vector<PromptOutcome>{PromptOutcome::Chosen});
    h.platform().fake_prompts().drop_all();
    h.settle();
    EXPECT_EQ(outcomes, (std::vector<PromptOutcome>{PromptOutcome::Chosen, PromptOutcome::Dropped}));
    EXPECT_EQ(h.platform().fake_prompts().prompts_shown,
              (std::vector<std::string>{"Open Git repository", "Save installer"}));
}

TEST(Services, WindowTitleIsPushedOnlyWhenItChanges) {
    UiHarness h;
    h.open_tree([](Window& w, App&) -> Element {
        w.set_title("Tesk");
        return div();
    });
    // The body sets the same title in each frame, so three more redraws must leave this count as
    // it is.
    int pushes = h.input().title_pushes();
    for (int i = 0; i < 3; ++i) {
        h.window().request_redraw();
        h.settle();
    }
    EXPECT_EQ(h.input().title_pushes(), pushes);
    // Set outside a frame, the new title is pushed at once. No settle() follows, as another frame
    // would run the body and set the old title back.
    h.window().set_title("Tesk — repo");
    EXPECT_EQ(h.input().title_pushes(), pushes + 1);
    EXPECT_EQ(h.input().title(), "Tesk — repo");
}

TEST(Services, NextFrameCallbackRunsOnceAfterTheFrame) {
    UiHarness h;
    h.open_tree([](Window&, App&) -> Element { return div(); });
    int calls = 0;
    std::uint64_t seen = 0;
    h.window().on_next_frame([&](Window& w, App&) {
        ++calls;
        seen = w.frame_count();
    });
    h.settle();
    // Draws a further frame, which would raise calls to 2 if the callback were kept after its
    // first run.
    h.window().request_redraw();
    h.settle();
    EXPECT_EQ(calls, 1);
    EXPECT_GT(seen, 0u);
}

}  // namespace
}  // namespace tesk::ui
