/*
 * Parses keystroke text, writes keystrokes back in one fixed form and compares them.
 * parse_keystrokes splits a sequence at spaces and hands each piece to parse_keystroke. Matching
 * and printing both drop a modifier key's own flag, so the two agree on what counts as the same
 * keystroke.
 */
#include "ui/events.hpp"

#include <array>

namespace tesk::ui {

namespace {

constexpr std::array<std::string_view, 4> kModifierKeys = {"shift", "control", "alt", "super"};

// A modifier key reports its own modifier as held; for matching, the key alone counts.
Modifiers effective_modifiers(const Keystroke& k) {
    Modifiers m = k.modifiers;
    if (k.key == "shift") m.shift = false;
    if (k.key == "control") m.control = false;
    if (k.key == "alt") m.alt = false;
    if (k.key == "super") m.super = false;
    return m;
}

}  // namespace

// A press of shift arrives with shift held, while the parsed text "shift" has no modifier set;
// adjusting both sides makes them equal.
bool Keystroke::matches(const Keystroke& other) const {
    return key == other.key && effective_modifiers(*this) == effective_modifiers(other);
}

// Tells typed text from a shortcut. With ctrl, alt or super held, text counts only if it differs
// from the key's own: alt on "q" giving "@" is input, alt on "q" giving "q" is not.
bool is_character_input(const Modifiers& modifiers, std::string_view typed, std::string_view unmodified) {
    if (typed.empty()) return false;
    if (!modifiers.control && !modifiers.alt && !modifiers.super) return true;
    if (typed == unmodified) return false;
    // The shifted form of an ASCII letter is still the key's own character.
    if (typed.size() == 1 && unmodified.size() == 1) {
        const char t = typed[0], u = unmodified[0];
        if (u >= 'a' && u <= 'z' && t == static_cast<char>(u - 'a' + 'A')) return false;
    }
    return true;
}

bool Keystroke::is_modifier_key() const {
    for (auto k : kModifierKeys)
        if (key == k) return true;
    return false;
}

// The order is fixed, so "shift-ctrl-a" is parsed and printed as "ctrl-shift-a".
std::string Keystroke::to_string() const {
    std::string out;
    Modifiers m = effective_modifiers(*this);
    if (m.control) out += "ctrl-";
    if (m.alt) out += "alt-";
    if (m.shift) out += "shift-";
    if (m.super) out += "super-";
    out += key;
    return out;
}

Result<Keystroke> parse_keystroke(std::string_view text) {
    Keystroke k;
    std::string_view rest = text;
    if (rest.empty()) return fail("Empty keystroke");
    while (true) {
        // For "ctrl--" the first dash ends the modifier and leaves "-", whose dash at position 0
        // stops the loop and becomes the key.
        auto dash = rest.find('-');
        // A dash at the very end or start is the "-" key itself ("ctrl--", "-").
        if (dash == std::string_view::npos || dash == 0 || dash + 1 == rest.size()) break;
        std::string_view word = rest.substr(0, dash);
        if (word == "ctrl" || word == "control") k.modifiers.control = true;
        else if (word == "alt") k.modifiers.alt = true;
        else if (word == "shift") k.modifiers.shift = true;
        else if (word == "super" || word == "cmd" || word == "win") k.modifiers.super = true;
        else return fail("Unknown modifier \"" + std::string(word) + "\" in keystroke \"" + std::string(text) + "\"");
        rest.remove_prefix(dash + 1);
    }
    // What is left as "--" means the "-" key; a trailing dash after other text, as in "ctrl-",
    // names no key and fails.
    if (rest.size() > 1 && rest.back() == '-' && rest[rest.size() - 2] == '-') rest = "-";
    else if (rest.size() > 1 && rest.back() == '-') return fail("Invalid keystroke \"" + std::string(text) + "\"");
    k.key = std::string(rest);
    // Uses the same key name as kModifierKeys, or a lone "ctrl" would not be recognised as a
    // modifier key.
    if (k.key == "ctrl") k.key = "control";
    return k;
}

Result<std::vector<Keystroke>> parse_keystrokes(std::string_view text) {
    std::vector<Keystroke> out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (text[pos] == ' ') {
            ++pos;
            continue;
        }
        auto end = text.find(' ', pos);
        if (end == std::string_view::npos) end = text.size();
        auto k = parse_keystroke(text.substr(pos, end - pos));
        if (!k) return fail(k.error());
        out.push_back(std::move(*k));
        pos = end;
    }
    // Text made only of spaces gets here without an error from parse_keystroke, so the empty
    // sequence is refused here.
    if (out.empty()) return fail("Empty keystroke");
    return out;
}

}  // namespace tesk::ui
