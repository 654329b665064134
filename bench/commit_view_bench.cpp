// The commit on screen: opening a file's patch up to the frame that shows it, one frame of the
// side-by-side view and of a commit with very many changed files, and selecting a commit.
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <memory>

#include "domain/diff/diff_line_classifier.hpp"
#include "infrastructure/git_cli/commit_details_reader.hpp"
#include "infrastructure/git_cli/git_cli.hpp"
#include "infrastructure/session_store/session_store.hpp"
#include "patch_fixture.hpp"
#include "presentation/app/tesk.hpp"
#include "support/fake_updater.hpp"
#include "support/git_repo.hpp"
#include "support/temp_dir.hpp"
#include "ui/headless/headless_platform.hpp"

namespace {

namespace fs = std::filesystem;
using tesk::presentation::app::Tesk;
using tesk::presentation::app::TeskArgs;

// The main window of a normal run in a headless app; `session_file` turns the session on.
struct Window {
    std::shared_ptr<tesk::ui::headless::HeadlessPlatform> platform =
        std::make_shared<tesk::ui::headless::HeadlessPlatform>();
    tesk::ui::App app{platform};
    tesk::ui::Window* window = nullptr;
    tesk::ui::Entity<Tesk> view;

    explicit Window(std::optional<fs::path> repository,
                    std::shared_ptr<const tesk::infrastructure::git_cli::RepositoryReader> reader = nullptr,
                    std::optional<fs::path> session_file = std::nullopt) {
        auto git = std::make_shared<tesk::infrastructure::git_cli::GitCli>();
        TeskArgs args;
        args.repository_arg = std::move(repository);
        args.reader = reader ? reader : git;
        args.runner = git;
        args.updater = std::make_shared<tesk::testing::FakeUpdater>();
        if (session_file) {
            args.session = tesk::presentation::app::SessionSlot{
                std::make_unique<tesk::infrastructure::session_store::SessionFile>(*session_file), {}};
        }
        auto opened = app.open_window<Tesk>(tesk::ui::WindowOptions{}, [&](tesk::ui::Window& w, tesk::ui::App& a) {
            window = &w;
            return Tesk::create(std::move(args), w, a);
        });
        view = *opened->root.upgrade();
        app.run_until_parked();
    }
    Tesk& get() { return view.get(); }
    void frame() {
        window->request_redraw();
        window->draw();
    }
};

// A repository whose last commit rewrites one large file into the benchmark patch shape (about
// 40 MB of patch); made once per process.
struct PatchRepository {
    tesk::testing::GitRepo repo;
    tesk::domain::Commit commit;
    tesk::domain::ChangedFile file{"big.cpp", std::nullopt, tesk::domain::ChangeKind::Modified};

    PatchRepository() {
        repo.commit("Old", {{"big.cpp", tesk::bench::patch_file_version(false)}});
        const std::string parent = repo.head();
        commit.id = repo.commit("New", {{"big.cpp", tesk::bench::patch_file_version(true)}});
        commit.parents = {parent};
    }
};

const PatchRepository& patch_repository() {
    static const PatchRepository fixture;
    return fixture;
}

// From `open_file_diff` to the end of the first frame that shows the patch's rows.
void BM_OpenFileDiff(benchmark::State& state) {
    const PatchRepository& fixture = patch_repository();
    Window w(fixture.repo.root());
    w.get().select_commit(w.app, fixture.commit.id);
    w.app.run_until_parked();
    std::size_t lines = 0;
    for (auto _ : state) {
        w.get().open_file_diff(w.app, fixture.file);
        w.app.run_until_parked();
        const auto* patch = std::get_if<std::vector<tesk::domain::DiffLine>>(&w.get().diff_content);
        if (!patch || !w.window->bounds_of("diff-lines")) {
            state.SkipWithError("the patch was not shown");
            return;
        }
        lines = patch->size();
        state.PauseTiming();
        w.get().on_close_diff_click();
        w.app.run_until_parked();
        state.ResumeTiming();
    }
    state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_OpenFileDiff)->Unit(benchmark::kMillisecond)->UseRealTime();

// The identical git command alone, its output dropped.
void BM_OpenFileDiff_GitOnly(benchmark::State& state) {
    const PatchRepository& fixture = patch_repository();
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto raw = tesk::infrastructure::git_cli::run_file_patch(fixture.repo.root(), fixture.commit, fixture.file);
        if (!raw) {
            state.SkipWithError(raw.error().c_str());
            return;
        }
        bytes = raw->size();
        benchmark::DoNotOptimize(raw->data());
    }
    state.counters["patch_mb"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_OpenFileDiff_GitOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

// A patch of `count` lines in hunks of context, removed and added runs.
std::vector<tesk::domain::DiffLine> generated_lines(std::size_t count) {
    std::string patch = "diff --git a/big.cpp b/big.cpp\nindex 1111111..2222222 100644\n--- a/big.cpp\n+++ b/big.cpp\n";
    std::size_t line = 4;
    std::size_t number = 1;
    while (line < count) {
        patch += fmt::format("@@ -{0},10 +{0},10 @@ namespace big {{\n", number);
        ++line;
        for (int k = 0; k < 10 && line < count; ++k, ++line, ++number) {
            const char sign = k < 3 ? ' ' : k < 6 ? '-' : k < 9 ? '+' : ' ';
            patch += fmt::format("{}    int value_{} = compute(\"ärger\", {}) + offset;\t// line {}\n", sign, number,
                                 number * 7, number);
        }
    }
    return tesk::domain::parse_patch_lines(patch);
}

// One headless frame of the side-by-side view, scrolled into the middle of the patch.
void BM_FrameSplitDiff(benchmark::State& state) {
    Window w(std::nullopt);
    Tesk& view = w.get();
    view.selected_file = tesk::domain::ChangedFile{"big.cpp", std::nullopt, tesk::domain::ChangeKind::Modified};
    view.diff_content = generated_lines(static_cast<std::size_t>(state.range(0)));
    view.build_split_diff_state();
    view.split_diff->scroll_handle.scroll_to_item_centered(view.split_diff->split.rows.size() / 2);
    w.frame();
    w.frame();
    for (auto _ : state) w.frame();
    state.counters["rows"] = static_cast<double>(view.split_diff->split.rows.size());
}
BENCHMARK(BM_FrameSplitDiff)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Loaded history of `count` commits with graph rows; the first one gets `first_subject` when given.
void load_history(Tesk& view, std::size_t count, const std::string& first_subject = {}) {
    tesk::domain::HistoryPage page;
    page.has_more = true;
    page.commits.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        tesk::domain::Commit commit;
        commit.id = fmt::format("{:040x}", i + 1);
        if (i + 1 < count) commit.parents = {fmt::format("{:040x}", i + 2)};
        commit.author_name = "Ada Lovelace";
        commit.author_email = "ada@example.com";
        commit.author_date = "2024-03-14T09:26:53+01:00";
        commit.subject = i == 0 && !first_subject.empty() ? first_subject : fmt::format("Change number {}", i);
        page.commits.push_back(std::move(commit));
    }
    view.history_page = std::make_shared<const tesk::domain::LoadedCommits>(
        tesk::domain::LoadedCommits{tesk::domain::CommitList(std::move(page.commits)), page.has_more});
    view.graph = tesk::domain::CommitGraph();
    for (std::size_t i = 0; i < count; ++i) view.graph.push_back(tesk::domain::GraphRow{});
    view.graph.lane_count = 1;
    tesk::domain::RepositorySnapshot snapshot;
    snapshot.root = "/work/projects/big";
    snapshot.branch = "main";
    snapshot.head = fmt::format("{:040x}", 1);
    view.snapshot = snapshot;
}

// One frame of the main window showing a commit with `count` changed files in the details panel.
void BM_FrameChangedFiles(benchmark::State& state) {
    Window w(std::nullopt);
    Tesk& view = w.get();
    load_history(view, 10);
    tesk::domain::CommitDetails details;
    details.message = "Generate the whole tree";
    const auto count = static_cast<std::size_t>(state.range(0));
    for (std::size_t i = 0; i < count; ++i) {
        details.files.push_back({fmt::format("src/module_{:03}/part_{:02}/file_{:06}.cpp", i / 1000, (i / 50) % 20, i),
                                 std::nullopt, tesk::domain::ChangeKind::Modified});
    }
    view.selected_commit = (*view.history_page)->commits.front().id;
    view.commit_details = std::move(details);
    w.frame();
    w.frame();
    for (auto _ : state) w.frame();
}
BENCHMARK(BM_FrameChangedFiles)->Arg(100000)->Unit(benchmark::kMillisecond);

// One frame of the main window with a commit selected whose message is 100 KB (a 50 KB first line
// as its subject, then paragraphs): the details panel wraps it and the history row cuts the
// subject. Each frame must cost what a short message costs.
void BM_FrameLongMessage(benchmark::State& state) {
    std::string subject;
    for (int i = 0; subject.size() < 50000; ++i) subject += fmt::format("subject{} ", i);
    std::string message = subject + "\n\n";
    for (int i = 0; message.size() < 100000; ++i) message += fmt::format("word{}{}", i, i % 11 == 10 ? ".\n\n" : " ");
    Window w(std::nullopt);
    Tesk& view = w.get();
    load_history(view, 10, subject);
    tesk::domain::CommitDetails details;
    details.message = message;
    view.selected_commit = (*view.history_page)->commits.front().id;
    view.commit_details = std::move(details);
    w.frame();
    w.frame();
    for (auto _ : state) w.frame();
    state.counters["message_bytes"] = static_cast<double>(message.size());
}
BENCHMARK(BM_FrameLongMessage)->Unit(benchmark::kMillisecond);

// A reader that answers at once, so that only the UI thread's share of a selection is measured.
class InstantReader final : public tesk::infrastructure::git_cli::RepositoryReader {
public:
    tesk::Result<tesk::domain::RepositorySnapshot> read_repository(const fs::path&) const override {
        return std::unexpected(std::string("not used"));
    }
    tesk::Result<tesk::domain::HistoryPage> read_first_page(const tesk::domain::RepositorySnapshot&,
                                                            std::uint64_t) const override {
        return std::unexpected(std::string("not used"));
    }
    tesk::Result<tesk::domain::HistoryPage> read_history_page(const tesk::domain::RepositorySnapshot&, std::uint64_t,
                                                              std::uint64_t,
                                                              const tesk::domain::HistoryFilter&) const override {
        return std::unexpected(std::string("not used"));
    }
    tesk::Result<tesk::domain::HistoryPage> read_filtered_first_page(const tesk::domain::RepositorySnapshot&,
                                                                     std::uint64_t,
                                                                     const tesk::domain::HistoryFilter&) const override {
        return std::unexpected(std::string("not used"));
    }
    tesk::Result<tesk::domain::CommitDetails> read_commit_details(const fs::path&,
                                                                  const tesk::domain::Commit& c) const override {
        return tesk::domain::CommitDetails{c.subject, {}};
    }
    tesk::Result<std::vector<tesk::domain::DiffLine>> read_file_patch(const fs::path&, const tesk::domain::Commit&,
                                                                      const tesk::domain::ChangedFile&) const override {
        return std::vector<tesk::domain::DiffLine>{};
    }
};

// The UI thread's time for one `select_commit` with 100,000 commits loaded, its session save
// included as built (queued for the background writer).
void BM_SelectCommit(benchmark::State& state) {
    tesk::testing::TempDir app_data{"bench-session"};
    Window w(std::nullopt, std::make_shared<InstantReader>(), app_data.path() / "Tesk" / "session.json");
    Tesk& view = w.get();
    load_history(view, 100000);
    const auto& commits = (*view.history_page)->commits;
    std::size_t next = 0;
    for (auto _ : state) {
        // Ids spread over the whole list, the last one included.
        const std::string& id = commits[commits.size() - 1 - (next * 7919) % commits.size()].id;
        ++next;
        view.select_commit(w.app, id);
        state.PauseTiming();
        w.app.run_until_parked();
        state.ResumeTiming();
    }
    view.on_app_quit();
}
BENCHMARK(BM_SelectCommit)->Unit(benchmark::kMicrosecond);

}  // namespace
