/*
 * Builds key bindings from text and finds the one that answers the keys typed so far. make parses
 * the keystrokes and stores its own clone of the action; Keymap appends bindings in registration
 * order, and both resolve_binding and the shortcut lookup read that order as "later wins".
 */
#include "ui/keymap.hpp"

#include <algorithm>

namespace tesk::ui {

Result<KeyBinding> KeyBinding::make(std::string_view keystrokes, const Action& action,
                                    std::optional<std::string> context) {
    auto parsed = parse_keystrokes(keystrokes);
    if (!parsed) return fail(parsed.error());
    return KeyBinding{std::move(*parsed), std::shared_ptr<const Action>(action.clone()), std::move(context)};
}

Result<KeyBinding> KeyBinding::make(std::string_view keystrokes, const Action& action) {
    auto parsed = parse_keystrokes(keystrokes);
    if (!parsed) return fail(parsed.error());
    KeyBinding b;
    b.keystrokes = std::move(*parsed);
    b.action = std::shared_ptr<const Action>(action.clone());
    return b;
}

BindingResolution resolve_binding(std::span<const KeyBinding> bindings, std::span<const Keystroke> typed,
                                  std::span<const std::string> context_path) {
    BindingResolution out;
    if (typed.empty()) return out;
    // Rank: -1 without context, else the depth of the deepest occurrence of the context on the path.
    auto rank_of = [&](const KeyBinding& b) -> std::optional<int> {
        if (!b.context) return -1;
        for (int i = static_cast<int>(context_path.size()) - 1; i >= 0; --i)
            if (context_path[static_cast<std::size_t>(i)] == *b.context) return i;
        return std::nullopt;
    };
    // One below the rank of a binding without context, so the first exact match is taken whatever
    // its rank.
    int best_rank = -2;
    for (std::size_t i = 0; i < bindings.size(); ++i) {
        const KeyBinding& b = bindings[i];
        auto rank = rank_of(b);
        // The size check also keeps std::equal from reading past the end of a binding shorter than
        // the typed keys.
        if (!rank || b.keystrokes.size() < typed.size()) continue;
        bool prefix = std::equal(typed.begin(), typed.end(), b.keystrokes.begin(),
                                 [](const Keystroke& t, const Keystroke& k) { return k.matches(t); });
        if (!prefix) continue;
        // Longer bindings only raise pending and never compete on rank. With "a" and "a b" both
        // applicable, typing "a" sets matched to the first and pending as well.
        if (b.keystrokes.size() > typed.size()) {
            out.pending = true;
        } else if (*rank >= best_rank) {
            best_rank = *rank;
            out.matched = i;
        }
    }
    return out;
}

void Keymap::add(std::vector<KeyBinding> bindings) {
    for (auto& b : bindings) m_bindings.push_back(std::move(b));
}

std::optional<std::string> Keymap::keystroke_text_for(std::string_view action_name) const {
    // Searched from the newest binding back, so a later registration replaces the shortcut text of
    // an earlier one.
    for (auto it = m_bindings.rbegin(); it != m_bindings.rend(); ++it) {
        if (it->action->name() != action_name) continue;
        std::string text;
        for (const auto& k : it->keystrokes) {
            if (!text.empty()) text += ' ';
            text += k.to_string();
        }
        return text;
    }
    return std::nullopt;
}

}  // namespace tesk::ui
