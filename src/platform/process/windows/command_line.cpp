#include "platform/process/windows/command_line.hpp"

#include <windows.h>

#include <algorithm>
#include <utility>

#include "platform/windows/wide_text.hpp"

namespace tesk::platform::windows {

std::wstring quote_argument(std::wstring_view argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring_view::npos) {
        return std::wstring(argument);
    }
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"') {
            // Every backslash before a quote is doubled, and the quote itself escaped.
            quoted.append(backslashes * 2 + 1, L'\\');
        } else {
            quoted.append(backslashes, L'\\');
        }
        backslashes = 0;
        quoted.push_back(c);
    }
    // Backslashes before the closing quote are doubled so that it stays a closing quote.
    quoted.append(backslashes * 2, L'\\');
    quoted.push_back(L'"');
    return quoted;
}

std::wstring command_line(std::wstring_view program, const std::vector<std::wstring>& arguments) {
    // The program's own name is read by other rules (no escapes, up to the next quote): it only
    // needs quotes around it, and a name holding a quote cannot be a Windows file name anyway.
    std::wstring line;
    if (program.find_first_of(L" \t") != std::wstring_view::npos || program.empty()) {
        line = L"\"" + std::wstring(program) + L"\"";
    } else {
        line = std::wstring(program);
    }
    for (const auto& argument : arguments) {
        line.push_back(L' ');
        line += quote_argument(argument);
    }
    return line;
}

namespace {

bool names_equal(std::wstring_view a, std::wstring_view b) {
    return ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

}  // namespace

// The environment block CreateProcessW takes: "name=value" entries in UTF-16, each ended by a NUL,
// sorted by name without regard to case (as Windows keeps its own), the block ended by one more.
std::wstring environment_block(const Environment& environment) {
    std::vector<std::pair<std::wstring, std::wstring>> entries;
    for (const auto& [name, value] : environment.entries()) {
        auto wide_name = windows::widen(name);
        // A later entry of the same name (in any case) wins, as it would in the environment itself.
        std::erase_if(entries, [&](const auto& entry) { return names_equal(entry.first, wide_name); });
        entries.emplace_back(std::move(wide_name), windows::widen(value));
    }
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return ::CompareStringOrdinal(a.first.data(), static_cast<int>(a.first.size()), b.first.data(),
                                      static_cast<int>(b.first.size()), TRUE) == CSTR_LESS_THAN;
    });
    std::wstring block;
    for (const auto& [name, value] : entries) {
        block += name;
        block += L'=';
        block += value;
        block += L'\0';
    }
    if (entries.empty()) block += L'\0';
    block += L'\0';
    return block;
}

}  // namespace tesk::platform::windows
