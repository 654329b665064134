#pragma once
// Key bindings and their resolution. A binding maps a keystroke sequence to an action, optionally
// only inside a key context. Resolution is a pure function of the bindings, the keystrokes typed so
// far and the key-context path (root first) of the focused element:
// - a binding applies when it has no context or its context is on the path;
// - among applicable bindings the one whose context sits deepest on the path wins, bindings
//   without context ranking below every context; on a tie the binding registered last wins;
// - when the typed keystrokes are a strict prefix of an applicable binding, the result is
//   pending (an exact match, if any, is kept to fire should the sequence time out).

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "domain/result.hpp"
#include "ui/action.hpp"
#include "ui/events.hpp"

namespace tesk::ui {

inline constexpr std::chrono::milliseconds kKeySequenceTimeout{1000};

struct KeyBinding {
    std::vector<Keystroke> keystrokes;
    std::shared_ptr<const Action> action;
    std::optional<std::string> context;

    // Parses the keystroke text; a parse failure is a programmer error reported as a value.
    static Result<KeyBinding> make(std::string_view keystrokes, const Action& action,
                                   std::optional<std::string> context);
    static Result<KeyBinding> make(std::string_view keystrokes, const Action& action);
    template <class A>
    static Result<KeyBinding> of(std::string_view keystrokes) {
        return make(keystrokes, A{});
    }
    template <class A>
    static Result<KeyBinding> of(std::string_view keystrokes, std::string context) {
        return make(keystrokes, A{}, std::optional<std::string>(std::move(context)));
    }
};

struct BindingResolution {
    std::optional<std::size_t> matched;  // index into the bindings
    bool pending = false;                // the keystrokes begin a longer sequence
};

BindingResolution resolve_binding(std::span<const KeyBinding> bindings, std::span<const Keystroke> typed,
                                  std::span<const std::string> context_path);

class Keymap {
public:
    void add(std::vector<KeyBinding> bindings);
    void clear() { m_bindings.clear(); }
    std::span<const KeyBinding> bindings() const { return m_bindings; }
    // The keystroke text of the binding that would dispatch this action (for menu shortcuts).
    std::optional<std::string> keystroke_text_for(std::string_view action_name) const;

private:
    std::vector<KeyBinding> m_bindings;
};

}  // namespace tesk::ui
