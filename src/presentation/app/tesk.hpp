#pragma once
// The root view of the main window: everything the window shows, and the jobs that feed it.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "domain/details/commit_details.hpp"
#include "domain/graph/lane.hpp"
#include "domain/history/commit.hpp"
#include "domain/history/commit_list.hpp"
#include "domain/history/history_filter.hpp"
#include "domain/repository/snapshot.hpp"
#include "domain/result.hpp"
#include "infrastructure/git_cli/operation_runner.hpp"
#include "infrastructure/git_cli/repository_reader.hpp"
#include "infrastructure/history_service/history_service.hpp"
#include "infrastructure/usage_store/usage_service.hpp"
#include "presentation/app/session_slot.hpp"
#include "presentation/app/session_writer.hpp"
#include "presentation/app/started_load.hpp"
#include "presentation/app/updater.hpp"
#include "presentation/app/view_state.hpp"
#include "presentation/details/commit_id_index.hpp"
#include "presentation/menu/menu_model.hpp"
#include "presentation/paging/paging.hpp"
#include "presentation/poll/poll.hpp"
#include "presentation/theme/theme.hpp"
#include "presentation/update/update_results.hpp"
#include "ui/app.hpp"
#include "ui/element.hpp"
#include "ui/entity.hpp"
#include "ui/focus.hpp"
#include "ui/scroll.hpp"
#include "ui/window.hpp"

namespace tesk::presentation::changes {
struct ChangedFileTree;
}

namespace tesk::presentation::app {

// What the start routine hands to the main view.
struct TeskArgs {
    bool open_last = true;  // false in "--empty" and start-up check runs
    std::optional<std::filesystem::path> repository_arg;
    std::shared_ptr<const infrastructure::git_cli::RepositoryReader> reader;
    std::shared_ptr<const infrastructure::git_cli::OperationRunner> runner;
    std::shared_ptr<Updater> updater;
    std::optional<SessionSlot> session;
    // The usage statistics' store and endpoint; none leaves statistics off for the run.
    std::shared_ptr<const infrastructure::usage_store::UsageService> usage;
    // The first load, when the start routine began it before the window opened; the view takes
    // it over when it is the load the view would start.
    std::optional<StartedLoad> started_load;
};

inline constexpr std::uint64_t kHistoryPageLimit = 1000;
inline constexpr std::size_t kRecentProjectsLimit = 8;

class Tesk {
public:
    // Creates the view in the app's entity store, restores its state from the session or the
    // command line, registers its window hooks and starts its first load.
    static ui::Entity<Tesk> create(TeskArgs args, ui::Window& window, ui::App& app);

    Tesk(ui::WeakEntity<Tesk> self, TeskArgs args);
    Tesk(Tesk&&) = default;
    Tesk& operator=(Tesk&&) = delete;

    ui::Element render(ui::Window& window, ui::App& app);

    // Copies the persisted view state into the session and saves it (nothing without a session).
    // A save in the background returns at once, so that a click never waits for the disk; only
    // the close request and the quit hook, after which the process ends, wait for it.
    enum class SessionSave : unsigned char { Wait, Background };
    void sync_session(SessionSave mode = SessionSave::Background);
    // Returns once every save given so far is on disk (or has failed).
    void flush_session();
    void notify() const { m_self.notify(); }
    ui::WeakEntity<Tesk> weak_self() const { return m_self; }

    // Loading
    void load_repository(ui::App& app, std::filesystem::path path, std::uint64_t limit, domain::HistoryFilter filter,
                         std::optional<StartedLoad> started = std::nullopt);
    void apply_repository_load(ui::App& app, std::uint64_t stamp, const domain::HistoryFilter& filter,
                               std::uint64_t limit, Result<infrastructure::history_service::LoadedHistory> result);
    void apply_repository_snapshot(infrastructure::history_service::LoadedHistory loaded, std::uint64_t limit);
    void prompt_open_repository(ui::App& app);
    void apply_chosen_folder(ui::App& app, const ui::PromptResult& answer);
    void refresh_repository(ui::App& app);

    // History paging: the history list asks for the page after `count` loaded commits.
    void on_history_end_reached(ui::App& app, std::uint64_t count);
    // No load, page, banner or side-by-side view is in the way, and exactly `count` commits of a
    // history with more are loaded.
    bool older_page_wanted(std::uint64_t count) const;
    void load_older_commits(ui::App& app, std::uint64_t count);
    void apply_older_commits(ui::App& app, Result<paging::OlderCommitsResult> result, std::uint64_t stamp,
                             std::shared_ptr<const domain::LoadedCommits> captured, std::uint64_t count);

    // Repository poll: one cycle's step, and the apply step of its job (`loaded` is the list the
    // request was made for).
    std::optional<poll::PollRequest> poll_tick(ui::App& app, poll::PollLoopState& loop);
    void apply_poll_result(poll::PollResult result, std::uint64_t stamp, std::uint64_t limit,
                           const std::shared_ptr<const domain::LoadedCommits>& loaded);

    // Selection and diff loading
    void on_commit_row_click(ui::Window& window, ui::App& app, const std::string& id);
    void select_commit(ui::App& app, const std::string& id);
    void open_file_diff(ui::App& app, const domain::ChangedFile& file);
    void clear_details();
    // `tree`: the files' tree rows when the job built them (else they are built when first shown).
    void apply_commit_details(std::uint64_t stamp, Result<domain::CommitDetails> result,
                              std::shared_ptr<const changes::ChangedFileTree> tree = nullptr);
    void apply_file_diff(std::uint64_t stamp, Result<std::vector<domain::DiffLine>> result);
    // The loaded commit whose id is `selected_commit` and its index, counted only while the index
    // is below the graph rows; kept with the loaded list instead of searched for every frame.
    struct SelectedCommit {
        const domain::Commit* commit = nullptr;
        std::size_t index = 0;
    };
    std::optional<SelectedCommit> selected_loaded_commit() const;

    // Changed files and the diff pane
    void on_changed_file_click(ui::App& app, const domain::ChangedFile& file);
    void on_open_split_click(ui::Window& window, ui::App& app);
    void on_close_diff_click();
    // The index of the longest patch line (by bytes, the last of equals), measured once per patch.
    std::optional<std::size_t> widest_diff_line() const;
    // The loaded changed files as tree rows, built once per loaded details; null while none are.
    std::shared_ptr<const changes::ChangedFileTree> changed_file_tree() const;

    // Side-by-side diff view
    void build_split_diff_state();
    // The index of the selected file among the loaded files, and their number.
    struct FilePosition {
        std::size_t index = 0;
        std::size_t count = 0;
    };
    std::optional<FilePosition> selected_file_position() const;
    void step_file(ui::App& app, bool forward);
    // True when the view used the key (it then stops propagating).
    bool split_diff_key(ui::Window& window, ui::App& app, const ui::KeyDownEvent& event);
    void on_previous_change();
    void on_next_change();
    void on_previous_file(ui::App& app);
    void on_next_file(ui::App& app);

    // Context menus of Git operations and their confirmation.
    void open_commit_menu(ui::Window& window, ui::App& app, const std::string& id, ui::Point position);
    void open_branch_menu(ui::Window& window, const std::string& name, ui::Point position);
    void open_remote_menu(ui::Window& window, const std::string& name, ui::Point position);
    void open_context_menu(ui::Window& window, std::string target, std::string label,
                           std::vector<domain::OperationKind> kinds, ui::Point position);
    void on_operation_button(ui::App& app, domain::OperationKind kind);
    // Every key press while a menu is open: escape drops it, the others edit the name.
    void handle_name_key(const ui::KeyDownEvent& event, ui::Window& window, ui::App& app);
    void on_cancel_operation();
    void on_confirm_operation(ui::App& app);
    void on_context_menu_outside_click();
    void on_toggle_conflict_details();

    // Running operations and auto-fetch.
    void run_operation(ui::App& app, domain::OperationKind kind);
    void apply_operation_result(ui::App& app, Result<std::string> result, const domain::HistoryFilter& reload_filter,
                                domain::OperationKind kind, const std::string& label);
    void set_auto_fetch(ui::App& app, std::uint64_t minutes);
    void on_auto_fetch_choice(ui::App& app, std::uint64_t minutes);
    // One poll cycle's auto-fetch step: switches it off when the remote changed, fetches when due.
    void check_auto_fetch(ui::App& app);
    void apply_auto_fetch_result(Result<std::string> result, std::uint64_t stamp);

    // Status line and the leave guard
    bool can_leave_repository();
    void on_dismiss_output();
    void set_status(std::optional<std::string> text, bool error);

    // Window and application hooks
    bool on_main_window_close(ui::Window& window);
    void on_app_quit();
    void on_window_bounds_changed(ui::Window& window);
    void on_window_activation_changed(ui::Window& window, ui::App& app);

    // Filter editing (the filters panel and the sidebar's filter choices)
    void handle_filter_key(const ui::KeyDownEvent& event, ui::Window& window, ui::App& app);
    void on_filter_field_click(FilterField field, ui::Window& window);
    void apply_filters(ui::App& app);
    void on_filter_reset_reference(ui::App& app);
    void on_all_refs(ui::App& app);
    void on_head_filter(ui::App& app);
    void on_filter_reset_all(ui::App& app);

    // Sidebar
    void select_sidebar_reference(ui::App& app, const std::string& full_name);
    void on_toggle_sidebar_section(std::size_t section);

    // Commands reached by the key bindings
    void on_quit(ui::App& app);
    void on_toggle_sidebar();
    void toggle_filters(ui::Window& window);
    void close_title_menu();

    // Title menus: the rows of a menu, the command a row runs, and the open/highlight state.
    std::vector<menu::MenuItem> menu_items(TitleMenuKind kind) const;
    void run_menu_command(ui::Window& window, ui::App& app, menu::MenuCommand command);
    void toggle_menu(TitleMenuKind kind);
    void on_menu_button_click(TitleMenuKind kind);
    void on_projects_click(ui::Window& window);
    void on_menu_button_hover(TitleMenuKind kind, bool entered);
    void on_menu_item_hover(std::uint64_t index, bool entered);
    void on_menu_item_click(ui::Window& window, ui::App& app, menu::MenuCommand command);
    void on_title_menu_outside_click(ui::Point position);
    void on_open_file_menu();
    void on_open_view_menu();
    void on_menu_next();
    void on_menu_previous();
    void on_menu_accept(ui::Window& window, ui::App& app);
    void on_close_menu();

    // Listener bodies the root wires to actions.
    void on_toggle_split_diff(ui::Window& window, ui::App& app);
    void on_open_repository(ui::App& app);
    void on_refresh_repository(ui::App& app);
    void on_toggle_filters(ui::Window& window);
    void on_search(ui::Window& window, ui::App& app);
    void on_themes(ui::Window& window, ui::App& app);
    bool is_open_repository(const std::filesystem::path& path) const;

    // Regions of the main window, in the order `render` places them. Each is built by the view
    // that owns it, in that view's folder; they read the state and change nothing.
    ui::Element render_update_status(ui::Window& window, ui::App& app, const theme::ThemeColors& colors);
    ui::Element render_usage_prompt(ui::Window& window, ui::App& app, const theme::ThemeColors& colors);
    ui::Element render_git_output(ui::Window& window, ui::App& app, const theme::ThemeColors& colors);
    // Nothing when the update state has no notice to show.
    std::optional<ui::Element> render_update_notice(ui::Window& window, ui::App& app, const theme::ThemeColors& colors);
    ui::Element render_error_banner(ui::Window& window, ui::App& app, const theme::ThemeColors& colors);
    ui::Element render_main_row(ui::Window& window, ui::App& app, const theme::ThemeColors& colors);
    ui::Element render_sidebar(ui::Window& window, ui::App& app, const theme::ThemeColors& colors);
    ui::Element render_filters_panel(ui::Window& window, ui::App& app, const theme::ThemeColors& colors);
    ui::Element render_history_pane(ui::Window& window, ui::App& app, const theme::ThemeColors& colors);
    ui::Element render_diff_pane(ui::Window& window, ui::App& app, const theme::ThemeColors& colors);
    ui::Element render_commit_details(ui::Window& window, ui::App& app, const theme::ThemeColors& colors);
    ui::Element render_split_diff_frame(ui::Window& window, ui::App& app, const theme::ThemeColors& colors);
    ui::Element render_conflict_details(ui::Window& window, ui::App& app, const theme::ThemeColors& colors);
    ui::Element render_status_bar(ui::Window& window, ui::App& app, const theme::ThemeColors& colors);
    ui::Element render_search_palette(ui::Window& window, ui::App& app, const theme::ThemeColors& colors);
    ui::Element render_context_menu(ui::Window& window, ui::App& app, const theme::ThemeColors& colors);
    // The palette's live preview of the theme on its selected row, if any.
    std::optional<theme::Theme> previewed_theme() const;
    // The colours every region of this frame draws with.
    theme::ThemeColors frame_colors() const;

    // Key listeners of the root, attached while their part of the window is in front.
    void on_history_key(const ui::KeyDownEvent& event, ui::Window& window, ui::App& app);
    void on_split_diff_key(const ui::KeyDownEvent& event, ui::Window& window, ui::App& app);
    void on_search_key(const ui::KeyDownEvent& event, ui::Window& window, ui::App& app);
    void on_name_key(const ui::KeyDownEvent& event, ui::Window& window, ui::App& app);
    void on_usage_activity(ui::Window& window, ui::App& app);

    // Commands whose views come with their own features.
    void toggle_split_diff(ui::Window& window, ui::App& app);
    void open_search_everywhere(ui::Window& window, ui::App& app);
    // The search palette: opening it in a mode, accepting a row, the click outside its panel.
    void open_search(ui::Window& window, search::SearchMode mode);
    void accept_search_result(ui::Window& window, ui::App& app, std::size_t index);
    void on_search_outside_click();
    std::vector<menu::MenuItem> search_commands() const;
    void open_theme_search(ui::Window& window, ui::App& app);
    void check_for_updates(ui::App& app, bool manual);
    void open_whats_new(ui::App& app, const theme::ThemeColors& colors);
    bool read_usage_enabled();
    // Usage statistics: the stored consent after the first frame, the report tick, the answer.
    void load_usage_preference(ui::App& app, bool started_after_update);
    void usage_report_tick(ui::App& app);
    void set_usage_preference(ui::App& app, bool allow);
    void on_usage_off(ui::App& app);
    void on_usage_on(ui::App& app);

    // Later concerns: the first frame's release-notes check, and what the constructor starts in a
    // normal run.
    void check_whats_new(ui::App& app, bool started_after_update);
    void start_repository_poll(ui::App& app);
    void start_update_schedule(ui::App& app);

    // Updates: the check and its schedule, saving the verified installer, the hand-over.
    void run_scheduled_update_check(ui::App& app);
    void apply_update_progress(domain::UpdateProgress event);
    void apply_update_check_result(Result<domain::UpdateCheckOutcome> result);
    void save_installer_as(ui::App& app);
    void apply_installer_save_result(const std::string& version, InstallerSaveResult result);
    void install_update(ui::App& app);
    void apply_update_install_result(ui::App& app, Result<void> result);
    void on_save_update(ui::App& app) { save_installer_as(app); }
    void on_restart_to_update(ui::App& app) { install_update(app); }
    void dismiss_update_notice();

    // Fields, in the order of the view's state table.
    DiffContent diff_content = DiffEmpty{};
    std::vector<std::filesystem::path> recent_projects;
    domain::CommitGraph graph;
    domain::HistoryFilter applied_filter;
    domain::HistoryFilter filter_input;
    std::string window_title = "Tesk";
    std::optional<SearchPalette> search_palette;
    std::optional<std::string> pending_selection;
    std::optional<domain::RepositorySnapshot> snapshot;
    std::optional<std::string> selected_commit;
    std::optional<domain::ChangedFile> selected_file;
    std::optional<SplitDiffState> split_diff;
    std::optional<std::string> poll_error;
    std::optional<std::string> error_banner;
    std::optional<AutoFetch> auto_fetch;
    std::optional<ContextMenu> context_menu;
    std::optional<std::string> compare_title;
    StatusLine status;
    bool operation_running = false;
    bool conflict_details_expanded = false;
    std::optional<SessionSlot> session;
    CommitDetailsState commit_details = DetailsNotLoaded{};
    UpdateState update_state;
    UsageState usage;
    ui::ScrollHandle sidebar_scroll;
    std::array<bool, 3> expanded_sections{};  // local branches, remote branches, tags
    ui::FocusHandle history_focus;
    ui::FocusHandle filter_focus;
    theme::Theme theme;
    std::uint64_t highlighted = 0;
    TitleMenuKind open_menu = TitleMenuKind::File;
    MenuPhase menu_phase = MenuPhase::Closed;
    std::shared_ptr<const infrastructure::git_cli::RepositoryReader> reader;
    std::shared_ptr<const infrastructure::git_cli::OperationRunner> runner;
    std::shared_ptr<Updater> updater;
    std::shared_ptr<const infrastructure::usage_store::UsageService> usage_service;
    ui::ScrollHandle diff_list_state;
    ui::ScrollHandle history_list_state;
    std::optional<std::shared_ptr<const domain::LoadedCommits>> history_page;
    std::uint64_t filter_cursor = 0;
    std::uint64_t details_generation = 0;
    std::uint64_t diff_generation = 0;
    std::uint64_t history_limit = kHistoryPageLimit;
    std::uint64_t load_generation = 0;
    bool open_last = true;
    bool sidebar_visible = true;
    bool update_notice_visible = false;
    bool older_page_loading = false;
    bool filters_visible = false;
    bool select_all = false;
    bool busy = false;
    FilterField focused_field = FilterField::Query;

    // The walk behind the loaded list, or null (tests watch its git end).
    [[nodiscard]] const infrastructure::git_cli::HistoryStream* history_walk() const { return m_history_rest.get(); }

private:
    void clear_selection();

    void step_change(bool forward);

    ui::WeakEntity<Tesk> m_self;
    // What the constructor chose to load; taken by `create` once the view exists.
    std::optional<std::filesystem::path> m_initial_target;
    domain::HistoryFilter m_initial_filter;
    std::optional<StartedLoad> m_started_load;
    // Where the selected commit sits in the loaded list, for the page and id it was found for.
    struct SelectionIndex {
        std::weak_ptr<const domain::LoadedCommits> page;  // weak: a new list never takes an old one's place
        std::string id;
        std::optional<std::size_t> index;
    };
    mutable SelectionIndex m_selection_index;
    // Where the graph of a paged list stopped, so that the next page goes on from there; only for
    // the list it was made for.
    struct GraphTailOf {
        std::weak_ptr<const domain::LoadedCommits> page;
        std::shared_ptr<domain::GraphTail> tail;  // handed to the paging job while it runs
    };
    GraphTailOf m_graph_tail;
    // The walk that gave the loaded list and reads the pages after it: replaced with the list by
    // every load, carried on by every page; dropping it ends its git.
    std::shared_ptr<infrastructure::git_cli::HistoryStream> m_history_rest;
    // Positions of the loaded commits by id, built in the background once for each loaded list;
    // until it arrives, the list is walked.
    struct CommitIndex {
        std::weak_ptr<const domain::LoadedCommits> page;
        std::shared_ptr<const details::CommitIdIndex> index;
        std::weak_ptr<const domain::LoadedCommits> building;
    };
    CommitIndex m_commit_index;
    std::optional<std::size_t> loaded_commit_position(const std::string& id) const;
    void index_loaded_commits(ui::App& app);
    // The longest line of the patch shown, for the content and generation it was measured for.
    struct WidestLine {
        std::uint64_t generation = 0;
        const domain::DiffLine* data = nullptr;
        std::size_t size = 0;
        std::optional<std::size_t> index;
    };
    mutable WidestLine m_widest_line;
    // The tree rows of the changed files shown, for the details and generation they were built for.
    struct FileTreeCache {
        std::uint64_t generation = 0;
        const domain::ChangedFile* data = nullptr;
        std::size_t size = 0;
        std::shared_ptr<const changes::ChangedFileTree> tree;
    };
    mutable FileTreeCache m_file_tree;
    // Declared last so that it finishes its last save while the session store still exists.
    std::unique_ptr<SessionWriter> m_session_writer;
};

}  // namespace tesk::presentation::app
