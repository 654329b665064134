/*
 * Builds a git history with branches, tags, merges and a remote from fixed constants, and hands
 * out the path of the repository made from it. StreamWriter collects fast-import text and numbers
 * the commits; fast_import_stream lays down the commits first and then points refs at marks kept
 * in main_line, since a mark must exist before a ref can use it. generate imports the text and
 * adds what the stream does not carry: remote settings, the symbolic origin/HEAD, a filled work
 * tree and packed objects.
 */
#include "support/generated_repo.hpp"

#include <fmt/format.h>

#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/fast_import.hpp"
#include "support/temp_dir.hpp"

namespace tesk::bench {
namespace {

constexpr std::string_view kWhat = "bench repository";
constexpr int kCommits = 10000;
constexpr int kBranches = 300;
constexpr int kTags = 100;
constexpr int kSideLines = 4;
constexpr int kSideLength = 5;
constexpr int kFiles = 50;
constexpr long long kEpoch = 1704067200;  // 2024-01-01T00:00:00Z

struct Person {
    std::string_view name;
    std::string_view email;
};

constexpr std::array<Person, 6> kPeople = {{
    {"Jürgen Müller", "juergen@example.com"},
    {"Zoë Çelik", "zoe@example.com"},
    {"Дмитрий Иванов", "dmitry@example.com"},
    {"山田 太郎", "taro@example.com"},
    {"Ana Núñez", "ana@example.com"},
    {"Bob Smith", "bob@example.com"},
}};

// Builds the fast-import stream. Marks are commit numbers; main's commits and the side lines share
// one count so the repository holds exactly kCommits commits.
class StreamWriter {
public:
    std::string take() { return std::move(m_out); }

    // Appends one commit and returns its mark, which callers pass back as a later parent. The mark
    // also picks author, time and file: mark 7 takes person 1, a time 70 minutes after kEpoch and
    // file07.txt.
    int commit(std::string_view ref, std::optional<int> from, std::optional<int> merge) {
        const int mark = ++m_mark;
        const Person& who = kPeople[static_cast<std::size_t>(mark) % kPeople.size()];
        const long long when = kEpoch + 600LL * mark;
        const std::string message =
            merge ? fmt::format("Merge side line into main ({})\n", mark)
                  : fmt::format("Change {} of file {}: tweak the ünïcödé handling\n", mark, mark % kFiles);
        m_out += fmt::format("commit {}\nmark :{}\n", ref, mark);
        m_out += fmt::format("author {} <{}> {} +0000\n", who.name, who.email, when);
        m_out += fmt::format("committer {} <{}> {} +0000\n", who.name, who.email, when);
        // fast-import counts bytes here, and size() does too; a character count would come out
        // short for the non-ASCII letters and break the parse.
        m_out += fmt::format("data {}\n{}", message.size(), message);
        if (from) m_out += fmt::format("from :{}\n", *from);
        if (merge) m_out += fmt::format("merge :{}\n", *merge);
        const std::string content = fmt::format("line {} by {}\n", mark, who.name);
        m_out += fmt::format("M 100644 inline src/file{:02}.txt\ndata {}\n{}\n", mark % kFiles, content.size(),
                             content);
        return mark;
    }

    // Points a ref at an existing commit without adding one, so it serves for branches,
    // lightweight tags and the tracking ref alike.
    void reset(std::string_view ref, int mark) { m_out += fmt::format("reset {}\nfrom :{}\n\n", ref, mark); }

    void annotated_tag(std::string_view name, int mark) {
        const std::string message = fmt::format("Release {}\n", name);
        m_out += fmt::format("tag {}\nfrom :{}\ntagger {} <{}> {} +0000\ndata {}\n{}\n", name, mark,
                             kPeople[0].name, kPeople[0].email, kEpoch + 600LL * mark + 60, message.size(), message);
    }

    [[nodiscard]] int count() const { return m_mark; }

private:
    std::string m_out;
    int m_mark = 0;
};

std::string fast_import_stream() {
    StreamWriter w;
    std::vector<int> main_line;
    // 10000 / 5 = 2000, so side lines fork when main holds 2000, 4000, 6000 and 8000 commits.
    const int side_every = kCommits / (kSideLines + 1);
    int side_lines = 0;
    std::optional<int> tip;
    while (w.count() < kCommits) {
        // The last test keeps room for the whole round: five side commits, five on main and the
        // merge, 11 marks. Without it the total could pass kCommits.
        const bool fork_here = side_lines < kSideLines && !main_line.empty() &&
                               static_cast<int>(main_line.size()) % side_every == 0 &&
                               w.count() + 2 * kSideLength + 1 <= kCommits;
        if (!fork_here) {
            tip = w.commit("refs/heads/main", tip, std::nullopt);
            main_line.push_back(*tip);
            continue;
        }
        // A side line and main both move on, then main merges the side line.
        const std::string side = fmt::format("refs/heads/side/{}", ++side_lines);
        std::optional<int> side_tip = tip;
        for (int i = 0; i < kSideLength; ++i) side_tip = w.commit(side, side_tip, std::nullopt);
        for (int i = 0; i < kSideLength; ++i) {
            tip = w.commit("refs/heads/main", tip, std::nullopt);
            main_line.push_back(*tip);
        }
        tip = w.commit("refs/heads/main", tip, side_tip);
        main_line.push_back(*tip);
    }
    // Takes a position on main, not a mark; the two drift apart after the first side line. The
    // argument must not be negative, because the cast would turn it into a huge number and select
    // an unrelated commit.
    const auto on_main = [&](int i) { return main_line[static_cast<std::size_t>(i) % main_line.size()]; };
    // main and the side lines are branches already.
    for (int i = 0; i < kBranches - 1 - kSideLines; ++i) {
        w.reset(fmt::format("refs/heads/topic/{:03}", i), on_main(i * 31 + 7));
    }
    for (int i = 0; i < kTags; ++i) {
        // Walks back from main's tip in steps of 97. Main has 9980 commits, so the last tag lands
        // at 9979 - 99 * 97 = 376, still above zero.
        const int mark = on_main(static_cast<int>(main_line.size()) - 1 - i * 97);
        if (i % 2 == 0) {
            w.annotated_tag(fmt::format("v1.{}.0", i), mark);
        } else {
            w.reset(fmt::format("refs/tags/build-{:03}", i), mark);
        }
    }
    // What the last fetch saw: main a few commits back.
    w.reset("refs/remotes/origin/main", main_line[main_line.size() - 4]);
    return w.take();
}

std::filesystem::path generate(const std::filesystem::path& parent) {
    const auto root = import_repository(kWhat, parent, fast_import_stream());

    // This records a URL and a fetch rule without contacting the remote, and none of the commands
    // here fetches from it.
    run_git_or_die(kWhat, {"remote", "add", "origin", (parent / "origin.git").string()}, root);
    run_git_or_die(kWhat, {"symbolic-ref", "refs/remotes/origin/HEAD", "refs/remotes/origin/main"}, root);
    // Together with the merge setting below, this makes origin/main the upstream of main, which is
    // three commits ahead of it.
    run_git_or_die(kWhat, {"config", "branch.main.remote", "origin"}, root);
    run_git_or_die(kWhat, {"config", "branch.main.merge", "refs/heads/main"}, root);
    // The import writes objects and refs but leaves the work tree empty; this checks the files
    // out.
    run_git_or_die(kWhat, {"reset", "-q", "--hard", "main"}, root);
    run_git_or_die(kWhat, {"gc", "-q"}, root);
    return root;
}

}  // namespace

const std::filesystem::path& bench_repository() {
    static const std::filesystem::path path = [] {
        if (const char* named = std::getenv("TESK_BENCH_REPO"); named != nullptr && *named != '\0') {
            return std::filesystem::path(named);
        }
        static testing::TempDir dir("bench");
        return generate(dir.path());
    }();
    return path;
}

}  // namespace tesk::bench
