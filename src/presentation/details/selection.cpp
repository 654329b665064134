// Selecting a commit loads its details in the background; choosing one of its files loads that
// file's patch. Each load is stamped with its own generation, so only the last of several quick
// clicks is shown, whatever order their jobs finish in.
#include <algorithm>

#include "presentation/app/tesk.hpp"
#include "presentation/changes/changed_files_list.hpp"

namespace tesk::presentation::app {

namespace {

// A commit's details with its changed files already arranged as tree rows.
struct LoadedDetails {
    Result<domain::CommitDetails> details;
    std::shared_ptr<const changes::ChangedFileTree> tree;
};

// The job that reads one commit's message and changed files and builds their tree rows (for a
// commit touching very many files that is work to keep off the UI thread); it holds only copies.
auto load_commit_details_job(std::shared_ptr<const infrastructure::git_cli::RepositoryReader> reader,
                             std::filesystem::path root, domain::Commit commit) {
    return [reader = std::move(reader), root = std::move(root), commit = std::move(commit)]() {
        LoadedDetails loaded{reader->read_commit_details(root, commit), nullptr};
        if (loaded.details) {
            loaded.tree = std::make_shared<const changes::ChangedFileTree>(changes::changed_file_tree(loaded.details->files));
        }
        return loaded;
    };
}

auto load_file_diff_job(std::shared_ptr<const infrastructure::git_cli::RepositoryReader> reader,
                        std::filesystem::path root, domain::Commit commit, domain::ChangedFile file) {
    return [reader = std::move(reader), root = std::move(root), commit = std::move(commit), file = std::move(file)]() {
        return reader->read_file_patch(root, commit, file);
    };
}

// The foreground halves: they keep the stamp the job started with.
auto await_commit_details(std::uint64_t stamp) {
    return [stamp](Tesk& view, LoadedDetails loaded, ui::App&) {
        view.apply_commit_details(stamp, std::move(loaded.details), std::move(loaded.tree));
    };
}

auto await_file_diff(std::uint64_t stamp) {
    return [stamp](Tesk& view, Result<std::vector<domain::DiffLine>> result, ui::App&) {
        view.apply_file_diff(stamp, std::move(result));
    };
}

}  // namespace

void Tesk::on_commit_row_click(ui::Window& window, ui::App& app, const std::string& id) {
    window.focus(history_focus);
    select_commit(app, id);
}

void Tesk::select_commit(ui::App& app, const std::string& id) {
    if (!history_page || !snapshot) return;
    index_loaded_commits(app);
    const std::optional<std::size_t> found = loaded_commit_position(id);
    if (!found) return;
    ++details_generation;
    commit_details = DetailsNotLoaded{};
    clear_details();
    selected_commit = id;
    m_selection_index = {*history_page, id, *found};
    sync_session();

    app.spawn_for(m_self, load_commit_details_job(reader, snapshot->root, (*history_page)->commits[*found]),
                  await_commit_details(details_generation));
    notify();
}

void Tesk::apply_commit_details(std::uint64_t stamp, Result<domain::CommitDetails> result,
                                std::shared_ptr<const changes::ChangedFileTree> tree) {
    if (stamp != details_generation) return;
    if (result) {
        commit_details = std::move(*result);
        // Moving the details kept their files where the tree was built for them.
        const auto& files = std::get<domain::CommitDetails>(commit_details).files;
        if (tree) {
            m_file_tree = {details_generation, files.data(), files.size(), std::move(tree)};
        }
    } else {
        commit_details = DetailsFailed{result.error()};
    }
    notify();
}

void Tesk::open_file_diff(ui::App& app, const domain::ChangedFile& file) {
    if (!snapshot) return;
    const std::optional<SelectedCommit> selected = selected_loaded_commit();
    if (!selected) return;
    // Copies first: clearing the details may drop the file the caller refers to.
    domain::ChangedFile chosen = file;
    domain::Commit commit = *selected->commit;
    clear_details();
    selected_file = chosen;
    app.spawn_for(m_self, load_file_diff_job(reader, snapshot->root, std::move(commit), std::move(chosen)),
                  await_file_diff(diff_generation));
    notify();
}

void Tesk::apply_file_diff(std::uint64_t stamp, Result<std::vector<domain::DiffLine>> result) {
    if (stamp != diff_generation) return;
    if (result) {
        diff_content = std::move(*result);
    } else {
        diff_content = DiffError{result.error()};
    }
    if (split_diff) build_split_diff_state();
    notify();
}

void Tesk::clear_details() {
    ++diff_generation;
    selected_file.reset();
    compare_title.reset();
    split_diff.reset();
    diff_content = DiffEmpty{};
    diff_list_state = ui::ScrollHandle();
}

std::optional<Tesk::SelectedCommit> Tesk::selected_loaded_commit() const {
    if (!selected_commit || !history_page) return std::nullopt;
    const domain::LoadedCommits* page = history_page->get();
    if (m_selection_index.page.lock().get() != page || m_selection_index.id != *selected_commit) {
        // The list or the selection changed since the last look: find the commit once for it.
        m_selection_index = {*history_page, *selected_commit, loaded_commit_position(*selected_commit)};
    }
    const auto& index = m_selection_index.index;
    if (!index || *index >= graph.size()) return std::nullopt;
    return SelectedCommit{&page->commits[*index], *index};
}

std::optional<std::size_t> Tesk::loaded_commit_position(const std::string& id) const {
    if (!history_page || !*history_page) return std::nullopt;
    const auto& commits = (*history_page)->commits;
    if (m_commit_index.index && m_commit_index.page.lock() == *history_page) {
        return m_commit_index.index->find(commits, id);
    }
    const auto found = std::ranges::find_if(commits, [&](const domain::Commit& commit) { return commit.id == id; });
    if (found == commits.end()) return std::nullopt;
    return static_cast<std::size_t>(found - commits.begin());
}

void Tesk::index_loaded_commits(ui::App& app) {
    if (!history_page || !*history_page) return;
    const std::shared_ptr<const domain::LoadedCommits> page = *history_page;
    if (m_commit_index.page.lock() == page || m_commit_index.building.lock() == page) return;
    m_commit_index.building = page;
    // The loaded list is immutable and shared, so the job reads it as it is; the index is kept
    // only if the list is still the one loaded. Nothing on screen changes with it.
    app.spawn_for(
        m_self, [page]() { return std::make_shared<const details::CommitIdIndex>(page->commits); },
        [built_for = std::weak_ptr<const domain::LoadedCommits>(page)](
            Tesk& view, std::shared_ptr<const details::CommitIdIndex> index, ui::App&) {
            const std::shared_ptr<const domain::LoadedCommits> current = built_for.lock();
            if (!current || !view.history_page || *view.history_page != current) return;
            view.m_commit_index = {current, std::move(index), {}};
        });
}

}  // namespace tesk::presentation::app
