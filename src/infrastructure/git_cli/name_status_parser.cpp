#include "infrastructure/git_cli/name_status_parser.hpp"

#include <algorithm>
#include <array>
#include <optional>

#include "domain/text/utf8.hpp"

namespace tesk::infrastructure::git_cli {
namespace {

using domain::ChangeKind;

// Status letters 'A' to 'T'; the letters Git does not use for a change of one file map to Other.
constexpr std::array<ChangeKind, 20> kStatusKinds = [] {
    std::array<ChangeKind, 20> kinds{};
    kinds.fill(ChangeKind::Other);
    kinds['A' - 'A'] = ChangeKind::Added;
    kinds['M' - 'A'] = ChangeKind::Modified;
    kinds['D' - 'A'] = ChangeKind::Deleted;
    kinds['R' - 'A'] = ChangeKind::Renamed;
    kinds['C' - 'A'] = ChangeKind::Copied;
    kinds['T' - 'A'] = ChangeKind::TypeChanged;
    return kinds;
}();

// Hands out the NUL-separated fields of a text that has lost its final NUL; knows whether the
// field just taken was the last one.
class NulFields {
public:
    explicit NulFields(std::string_view text) : m_rest(text) {}

    [[nodiscard]] bool exhausted() const { return m_done; }
    // Nothing left to start a record: the text after the last NUL taken is empty.
    [[nodiscard]] bool nothing_left() const { return m_done || m_rest.empty(); }

    std::string_view next() {
        const std::size_t nul = m_rest.find('\0');
        std::string_view field = m_rest.substr(0, nul);
        if (nul == std::string_view::npos) {
            m_done = true;
            m_rest = {};
        } else {
            m_rest.remove_prefix(nul + 1);
        }
        return field;
    }

private:
    std::string_view m_rest;
    bool m_done = false;
};

// The decoded text, and Git's bytes beside it when decoding had to replace some.
void set_path(std::string& text, std::optional<std::string>& bytes, std::string_view raw) {
    text = domain::text::decode_utf8_lossy(raw);
    if (!domain::text::is_valid_utf8(raw)) bytes.emplace(raw);
}

}  // namespace

ChangeKind change_kind_from_status(std::string_view status) {
    if (status.empty()) return ChangeKind::Other;
    const auto letter = static_cast<unsigned char>(status.front());
    if (letter < 'A' || letter > 'T') return ChangeKind::Other;
    return kStatusKinds[letter - 'A'];
}

Result<std::vector<domain::ChangedFile>> parse_name_status(std::string_view bytes) {
    std::vector<domain::ChangedFile> files;
    if (bytes.empty()) return files;
    if (bytes.back() != '\0') return fail("Incomplete file change record");
    NulFields fields(bytes.substr(0, bytes.size() - 1));
    while (true) {
        if (fields.nothing_left()) return fail("Missing changed path");
        const ChangeKind kind = change_kind_from_status(fields.next());
        if (fields.exhausted()) return fail("Missing changed path");
        const std::string_view first = fields.next();
        domain::ChangedFile file;
        file.kind = kind;
        if (kind == ChangeKind::Renamed || kind == ChangeKind::Copied) {
            if (fields.exhausted()) return fail("Missing rename destination");
            set_path(file.path, file.path_bytes, fields.next());
            file.old_path.emplace();
            set_path(*file.old_path, file.old_path_bytes, first);
        } else {
            set_path(file.path, file.path_bytes, first);
        }
        files.push_back(std::move(file));
        if (fields.exhausted()) return files;
    }
}

void sort_changed_files(std::vector<domain::ChangedFile>& files) {
    // std::string compares like memcmp, that is by unsigned bytes.
    std::stable_sort(files.begin(), files.end(),
                     [](const domain::ChangedFile& a, const domain::ChangedFile& b) { return a.path < b.path; });
}

}  // namespace tesk::infrastructure::git_cli
