// The commit on screen, over real repositories: selecting a commit, its details and changed
// files, the inline diff, the side-by-side view and the status bar.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <map>

#include "infrastructure/session_store/session_store.hpp"
#include "presentation/details/commit_view_fixture.hpp"
#include "support/temp_dir.hpp"

namespace tesk::presentation::app::test {
namespace {

// Both ends are included, so 1 to 40 gives forty lines, each ended by a line break.
std::string lines_text(int from, int to, const std::string& tag) {
    std::string out;
    for (int i = from; i <= to; ++i) out += fmt::format("line {} {}\n", i, tag);
    return out;
}

// root: README, docs/a.txt, old/name.txt, run.sh; then a rename, a mode change, and an edit of
// README (two separate changes) and docs/a.txt.
struct History {
    // The repository comes first because the constructor body commits into it. The strings hold
    // the ids of the four commits in the order they were made, each the parent of the next.
    testing::GitRepo repo;
    std::string root, renamed, mode_only, edited;

    History() {
        root = repo.commit("Root", {{"README", lines_text(1, 40, "readme")},
                                    {"docs/a.txt", "alpha\n"},
                                    {"old/name.txt", "the name\n"},
                                    {"run.sh", "echo hi\n"}});
        // The old file goes and a new one with the same contents comes in a single commit. Equal
        // contents let git report a rename instead of a deletion and an addition.
        repo.remove("old/name.txt");
        renamed = repo.commit("Move the name", {{"new/name.txt", "the name\n"}});
        // The permission is changed on disk and no file contents are passed to the commit, so the
        // mode is the whole change and its patch has header lines but no hunks.
        fs::permissions(repo.root() / "run.sh", fs::perms::owner_exec, fs::perm_options::add);
        mode_only = repo.commit("Make run.sh executable");
        std::string readme = lines_text(1, 40, "readme");
        readme.replace(readme.find("line 3 readme"), 13, "line 3 README");
        readme.replace(readme.find("line 30 readme"), 14, "line 30 README changed");
        edited = repo.commit("Edit README and a\n\nThe body explains the edit.",
                             {{"README", readme}, {"docs/a.txt", "alpha\tbeta\n"}});
    }
};

// GoogleTest builds a new fixture object for each test, so each one gets its own freshly committed
// History and cannot disturb another. Tests that need a different repository use CommitViewTest
// directly and save these commits.
class CommitView : public CommitViewTest {
protected:
    History h;
};

TEST_F(CommitView, DetailsShowTheMessageFieldsAndTheRenamedFile) {
    open(h.repo.root());
    select(h.renamed);
    EXPECT_TRUE(shows_text("Move the name"));
    EXPECT_TRUE(shows_text("name.txt (from old/name.txt)"));
    EXPECT_TRUE(shows_text("R"));
    EXPECT_TRUE(shows_text(h.renamed));   // "Commit"
    EXPECT_TRUE(shows_text(h.root));      // "Parents"
    EXPECT_TRUE(shows_text("Test Author"));
    EXPECT_TRUE(shows_text("author@example.com"));
    EXPECT_FALSE(shows_text("Changes relative to first parent"));
    // The directory of the new path is a row of its own.
    EXPECT_TRUE(shows_text("new/"));
}

TEST_F(CommitView, FullMessageReplacesTheSubjectOnceLoaded) {
    open(h.repo.root());
    // The hold must be in place before the selection. Otherwise the details could arrive before
    // the intermediate state, subject shown and files still missing, has been checked.
    m_reader->hold(h.edited);
    view().select_commit(m_app, h.edited);
    pump_until([&] { return shows_text("Edit README and a"); });
    EXPECT_TRUE(shows_text("Select a commit to load changed files."));
    m_reader->release(h.edited);
    settle();
    EXPECT_TRUE(shows_text("Edit README and a\n\nThe body explains the edit."));
}

TEST_F(CommitView, RootCommitAndNothingSelected) {
    open(h.repo.root());
    EXPECT_TRUE(shows_text("Select a commit to view its metadata."));
    select(h.root);
    EXPECT_TRUE(shows_text("Root commit"));
}

TEST_F(CommitViewTest, ACommitWithoutAReadableDateShowsNoDate) {
    // Author lines git cannot date, written as raw commit objects on top of a normal commit.
    testing::GitRepo repo;
    const std::string base = repo.commit("Dated", {{"a.txt", "1\n"}});
    // The raw commits reuse the tree of the normal commit, so they need no files of their own.
    const std::string tree = repo.git({"rev-parse", "HEAD^{tree}"});
    std::string parent = base;
    // Each round takes the previous commit as its parent: the first undated commit sits on base,
    // the second on the first. After the loop, parent is the newest one.
    for (const char* author : {"Broken Date <b@example.com> notadate +0000", "No Date <n@example.com>"}) {
        repo.write(".git/raw-commit", fmt::format("tree {}\nparent {}\nauthor {}\n"
                                                  "committer C <c@example.com> 1704067200 +0000\n\nUndated\n",
                                                  tree, parent, author));
        // An alias that begins with an exclamation mark runs as a shell command from the top of
        // the repository, so the relative path finds the file just written. --literally makes git
        // store the object although its author line would fail the format check.
        parent = repo.git({"-c", "alias.raw=!git hash-object -t commit -w --literally .git/raw-commit", "raw"});
    }
    // hash-object stores the commits without moving a branch. Until main points at the last one,
    // the history would not contain them.
    repo.git({"update-ref", "refs/heads/main", parent});
    // Checks the condition the test rests on: for an author line without a date, this git prints
    // the placeholder itself, which must not reach the screen.
    ASSERT_EQ(repo.git({"log", "-1", "--format=%aI", parent}), "%aI");

    open(repo.root());
    ASSERT_TRUE(m_window->bounds_of(ui::ElementId(parent)).has_value());
    EXPECT_TRUE(shows_text("No Date"));
    EXPECT_FALSE(shows_text("%aI"));
    // history_page is checked twice because it may be unset and may also hold a null pointer, and
    // the loop below goes through both.
    ASSERT_TRUE(view().history_page && *view().history_page);
    for (const auto& commit : (*view().history_page)->commits) {
        // Compares two truths: the date is empty exactly for the commits other than base. This
        // also fails if the normal commit loses its date.
        EXPECT_EQ(commit.author_date.empty(), commit.id != base) << commit.author_name;
    }
    select(parent);
    EXPECT_TRUE(shows_text("n@example.com"));
    EXPECT_FALSE(shows_text("%aI"));
}

TEST_F(CommitView, AnIdThatIsNotLoadedKeepsTheSelection) {
    open(h.repo.root());
    select(h.renamed);
    const auto generation = view().details_generation;
    // The id has a valid form but belongs to no loaded commit. The unchanged generation shows that
    // the call left the details state alone instead of starting over.
    select(std::string(40, 'a'));
    EXPECT_EQ(view().selected_commit, h.renamed);
    EXPECT_EQ(view().details_generation, generation);
}

TEST_F(CommitView, ThreeQuickSelectionsShowOnlyTheLast) {
    open(h.repo.root());
    // Holding the three reads makes the order of arrival the test's choice and not a matter of
    // timing.
    for (const auto& id : {h.root, h.renamed, h.mode_only}) m_reader->hold(id);
    view().select_commit(m_app, h.root);
    view().select_commit(m_app, h.renamed);
    view().select_commit(m_app, h.mode_only);
    // The last one finishes first; the two older ones arrive after it and are dropped.
    m_reader->release(h.mode_only);
    // The newest result must have arrived before the older two are released, or the test would not
    // show that a late result leaves newer details in place.
    pump_until([&] { return std::holds_alternative<domain::CommitDetails>(view().commit_details); });
    m_reader->release(h.renamed);
    m_reader->release(h.root);
    settle();
    // Checked again after settling, because a late result could have replaced the details since
    // the wait above.
    ASSERT_TRUE(std::holds_alternative<domain::CommitDetails>(view().commit_details));
    EXPECT_EQ(std::get<domain::CommitDetails>(view().commit_details).message, "Make run.sh executable");
    EXPECT_EQ(view().selected_commit, h.mode_only);
}

TEST_F(CommitView, ModeOnlyChangeHasNoTextualDifferences) {
    open(h.repo.root());
    open_file(h.mode_only, "run.sh");
    EXPECT_TRUE(shows_text("Diff · run.sh"));
    EXPECT_TRUE(shows_text("No textual differences"));
    // Side by side, its header lines are the rows, and there is no change to step to.
    press("ctrl-d");
    ASSERT_TRUE(view().split_diff.has_value());
    EXPECT_TRUE(view().split_diff->split.change_starts.empty());
    EXPECT_TRUE(shows_text("new mode 100755"));
    EXPECT_FALSE(window().bounds_of("next-change").has_value());
}

TEST_F(CommitView, InlineDiffShowsThePatchRows) {
    open(h.repo.root());
    open_file(h.edited, "docs/a.txt");
    EXPECT_TRUE(shows_text("Diff · docs/a.txt"));
    EXPECT_TRUE(shows_text("-alpha"));
    EXPECT_TRUE(shows_text("+alpha\tbeta"));
    EXPECT_TRUE(window().bounds_of("diff-lines").has_value());
    // The selected file's row is the selected one.
    ASSERT_TRUE(view().selected_file.has_value());
    EXPECT_EQ(view().selected_file->path, "docs/a.txt");
}

TEST_F(CommitView, ASecondFileBeforeTheFirstPatchArrivesShowsOnlyTheSecond) {
    open(h.repo.root());
    select(h.edited);
    // The reader can hold a read by file path as well as by commit id. With README held, the first
    // lines to arrive can only be those of docs/a.txt.
    m_reader->hold("README");
    view().open_file_diff(m_app, file_named("README"));
    view().open_file_diff(m_app, file_named("docs/a.txt"));
    pump_until([&] { return std::holds_alternative<std::vector<domain::DiffLine>>(view().diff_content); });
    m_reader->release("README");
    settle();
    ASSERT_TRUE(view().selected_file.has_value());
    EXPECT_EQ(view().selected_file->path, "docs/a.txt");
    EXPECT_TRUE(shows_text("-alpha"));
    EXPECT_FALSE(shows_text("-line 3 readme"));
}

TEST_F(CommitView, ClosingThePaneWhileAPatchLoadsKeepsItClosed) {
    open(h.repo.root());
    select(h.edited);
    m_reader->hold("README");
    view().open_file_diff(m_app, file_named("README"));
    // The wait makes sure the pane has been drawn, since the click below needs the bounds of its
    // close button.
    pump_until([&] { return window().bounds_of("close-diff").has_value(); });
    EXPECT_TRUE(shows_text("Loading diff…"));
    input().click(window().bounds_of("close-diff")->center());
    pump_until([&] { return !window().bounds_of("close-diff").has_value(); });
    m_reader->release("README");
    settle();
    EXPECT_FALSE(view().selected_file.has_value());
    // The late patch must leave no trace: neither the file nor its lines come back, and the
    // content is the empty state, not a loading one.
    EXPECT_TRUE(std::holds_alternative<DiffEmpty>(view().diff_content));
    EXPECT_FALSE(window().bounds_of("close-diff").has_value());
}

TEST_F(CommitView, ClickingAChangedFileOpensItsPatch) {
    open(h.repo.root());
    select(h.edited);
    click("README");
    ASSERT_TRUE(view().selected_file.has_value());
    EXPECT_EQ(view().selected_file->path, "README");
    EXPECT_TRUE(shows_text("-line 3 readme"));
}

TEST_F(CommitView, SideBySideWithNoFileSelectedOpensTheFirstFile) {
    open(h.repo.root());
    select(h.edited);
    press("ctrl-d");
    ASSERT_TRUE(view().split_diff.has_value());
    ASSERT_TRUE(view().selected_file.has_value());
    EXPECT_EQ(view().selected_file->path, "README");
    EXPECT_FALSE(view().split_diff->split.rows.empty());
    EXPECT_TRUE(shows_text("Before"));
    // The left side is labelled with the parent, which for the edited commit is mode_only. Both
    // ids are cut to 12 characters.
    EXPECT_TRUE(shows_text(h.mode_only.substr(0, 12)));
    EXPECT_TRUE(shows_text(h.edited.substr(0, 12)));
    EXPECT_TRUE(shows_text("File 1 / 2"));
    EXPECT_TRUE(shows_text("Change 1 / 2"));
    // README has two edited lines, and each counts once as added and once as removed. The removed
    // count is written with the minus sign U+2212, not with a hyphen.
    EXPECT_TRUE(shows_text("+2"));
    EXPECT_TRUE(shows_text("\u22122"));
    // The history and the details panel make way for the view.
    EXPECT_FALSE(window().bounds_of("commit-details-scroll").has_value());
    press("escape");
    EXPECT_FALSE(view().split_diff.has_value());
    EXPECT_TRUE(window().bounds_of("commit-details-scroll").has_value());
}

TEST_F(CommitView, SideBySideKeysStepThroughChangesAndFiles) {
    open(h.repo.root());
    open_file(h.edited, "README");
    press("ctrl-d");
    ASSERT_TRUE(view().split_diff.has_value());
    ASSERT_EQ(view().split_diff->split.change_starts.size(), 2u);
    // Stepping wraps at both ends. With two changes, f7 goes from 0 to 1 and back to 0, and
    // shift-f7 from 0 goes to 1.
    press("f7");
    EXPECT_EQ(view().split_diff->current_change, 1u);
    EXPECT_TRUE(shows_text("Change 2 / 2"));
    press("f7");
    EXPECT_EQ(view().split_diff->current_change, 0u);
    press("shift-f7");
    EXPECT_EQ(view().split_diff->current_change, 1u);
    // One press moves the text by 8 columns. The second press to the left starts at 0 and has to
    // stay there, as an unsigned offset must not go below zero.
    press("right");
    EXPECT_EQ(view().split_diff->column_offset, 8u);
    press("left");
    press("left");
    EXPECT_EQ(view().split_diff->column_offset, 0u);
    // The current change is 1 at this point, so the 0 expected afterwards shows that moving to
    // another file starts again at its first change.
    press("alt-right");
    ASSERT_TRUE(view().selected_file.has_value());
    EXPECT_EQ(view().selected_file->path, "docs/a.txt");
    EXPECT_TRUE(shows_text("File 2 / 2"));
    EXPECT_EQ(view().split_diff->current_change, 0u);
    // The tab shows as four blanks.
    EXPECT_TRUE(shows_text("alpha    beta"));
    // From the last file the step wraps round to the first.
    press("alt-right");
    EXPECT_EQ(view().selected_file->path, "README");
    click("exit-split");
    EXPECT_FALSE(view().split_diff.has_value());
}

TEST_F(CommitView, SelectingACommitClosesTheSideBySideViewOfThePrevious) {
    open(h.repo.root());
    open_file(h.edited, "README");
    press("ctrl-d");
    ASSERT_TRUE(view().split_diff.has_value());
    // The new selection has to clear the side-by-side state, the selected file and the diff
    // content together. Keeping one of them would show a file of the old commit under the new one.
    select(h.renamed);
    EXPECT_FALSE(view().split_diff.has_value());
    EXPECT_FALSE(view().selected_file.has_value());
    EXPECT_TRUE(std::holds_alternative<DiffEmpty>(view().diff_content));
}

TEST_F(CommitView, StatusBarNamesTheRepositoryBranchAndCount) {
    open(h.repo.root());
    EXPECT_TRUE(shows_text(fmt::format("{}  ·  main", h.repo.root().filename().string())));
    EXPECT_TRUE(shows_text("4 commits"));
    EXPECT_TRUE(shows_text("Tesk 0.2.13"));
}

TEST_F(CommitView, TheSelectionSavedInTheBackgroundIsOnDiskWhenQuitReturns) {
    testing::TempDir app_data{"appdata"};
    const fs::path file = app_data.path() / "Tesk" / "session.json";
    open(h.repo.root(), SessionSlot{std::make_unique<infrastructure::session_store::SessionFile>(file), {}});
    for (const auto& id : {h.root, h.renamed, h.edited}) select(id);
    // Nothing waits between the last selection and this call, so quitting itself has to see the
    // pending save through.
    view().on_app_quit();
    // A second SessionFile on the same path reads what is on disk and not what the view's own slot
    // may hold in memory.
    auto stored = infrastructure::session_store::SessionFile(file).load_session();
    ASSERT_TRUE(stored.has_value()) << stored.error();
    EXPECT_EQ(stored->selected_commit, h.edited);
}

TEST_F(CommitViewTest, MergeShowsTheFirstParentNoteAndEveryParent) {
    testing::GitRepo repo;
    repo.commit("Base", {{"a.txt", "a\n"}});
    repo.git({"checkout", "-q", "-b", "side"});
    const std::string side = repo.commit("Side", {{"b.txt", "b\n"}});
    repo.git({"checkout", "-q", "main"});
    // This commit gives main a tip of its own, so the merge has two parents that both differ from
    // the base. As main is checked out during the merge, main_tip is the first parent.
    const std::string main_tip = repo.commit("Main", {{"c.txt", "c\n"}});
    repo.git_with_env({"merge", "-q", "--no-ff", "-m", "Merge side", "side"}, repo.next_dates());
    const std::string merge = repo.head();

    open(repo.root());
    select(merge);
    EXPECT_TRUE(shows_text("Changes relative to first parent"));
    EXPECT_TRUE(shows_text(main_tip + "\n" + side));
    // Relative to the first parent only the side's file changed.
    const auto& files = std::get<domain::CommitDetails>(view().commit_details).files;
    // c.txt is in the first parent already and a.txt is in both, which leaves b.txt as the
    // difference.
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].path, "b.txt");
}

TEST_F(CommitViewTest, LongIdsAndWordsWrapInsideThePanel) {
    // A SHA-256 repository has ids of 64 characters instead of 40. Like the word of 300 letters,
    // they hold no space to break at, so wrapping has to split them.
    testing::GitRepo repo(testing::RepoOptions{"main", "sha256", false});
    const std::string word(300, 'w');
    const std::string id = repo.commit("Subject\n\n" + word, {{"a.txt", "a\n"}});
    ASSERT_EQ(id.size(), 64u);

    open(repo.root());
    select(id);
    const auto panel = window().bounds_of("commit-details-scroll");
    ASSERT_TRUE(panel.has_value());
    EXPECT_FLOAT_EQ(panel->size.width, 240 - 1);
    for (const std::string& text : {id, "Subject\n\n" + word}) {
        // The sidebar may show the id too: take the text inside the panel's column.
        std::optional<ui::Bounds> shown;
        for (const auto& record : window().elements()) {
            // Text that ends left of the panel belongs to another column and is passed over. If
            // several records match, the last one counts.
            if (record.kind == ui::NodeKind::Text && record.text == text && record.bounds.right() > panel->origin.x) {
                shown = record.bounds;
            }
        }
        ASSERT_TRUE(shown.has_value()) << text;
        EXPECT_GE(shown->origin.x, panel->origin.x);
        EXPECT_LE(shown->right(), panel->right() + 0.5f) << text;
        EXPECT_GT(shown->size.height, 20) << "wrapped onto several lines: " << text;
    }
}

TEST_F(CommitViewTest, AFileFarDownALongListIsScrolledToSelectedAndOpened) {
    testing::GitRepo repo;
    std::map<std::string, std::string> files;
    // Forty files go into each directory, which gives dir_00 to dir_14: file 599 lands in 599 / 40
    // = 14. The zero-padded numbers make the order by name the same as the order by number.
    for (int i = 0; i < 600; ++i) files[fmt::format("src/dir_{:02}/file_{:03}.txt", i / 40, i)] = fmt::format("{}\n", i);
    const std::string id = repo.commit("Many files", files);
    const std::string last = "src/dir_14/file_599.txt";

    open(repo.root());
    select(id);
    ASSERT_EQ(std::get<domain::CommitDetails>(view().commit_details).files.size(), 600u);
    // Only the rows in view are built: the top of the tree shows, the end of it does not.
    EXPECT_TRUE(shows_text("src/"));
    EXPECT_TRUE(window().bounds_of(ui::ElementId(std::string("src/dir_00/file_000.txt"))).has_value());
    EXPECT_FALSE(window().bounds_of(ui::ElementId(last)).has_value());

    const auto list = window().bounds_of("changed-files");
    ASSERT_TRUE(list.has_value());
    // A million pixels is far more than 600 rows take up, so the list has to stop at its end. The
    // exact height of the list need not be known here.
    input().scroll(list->center(), {0, -1e6f});
    settle();
    EXPECT_FALSE(shows_text("src/"));
    const auto row = window().bounds_of(ui::ElementId(last));
    ASSERT_TRUE(row.has_value());
    // The list ends with the last file's row at its bottom edge.
    EXPECT_FLOAT_EQ(row->bottom(), list->bottom());

    // The row can be clicked because it has been built since the scroll; before that it had no
    // bounds.
    click(ui::ElementId(last));
    ASSERT_TRUE(view().selected_file.has_value());
    EXPECT_EQ(view().selected_file->path, last);
    EXPECT_TRUE(shows_text("Diff · " + last));
    // The list kept its place while the diff pane opened.
    EXPECT_TRUE(window().bounds_of(ui::ElementId(last)).has_value());
}

}  // namespace
}  // namespace tesk::presentation::app::test
