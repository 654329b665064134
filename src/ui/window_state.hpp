#pragma once
// Per-window state that lives across frames (framework only).

#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "ui/executor.hpp"
#include "ui/layout.hpp"
#include "ui/window.hpp"
#include "ui/window_frame.hpp"

namespace tesk::ui {

struct Window::Observers {
    std::uint64_t last = 0;
    std::unordered_map<std::uint64_t, std::function<void(Window&, App&)>> bounds;
    std::unordered_map<std::uint64_t, std::function<void(Window&, App&)>> activation;
};

struct Window::Internal {
    struct State {
        std::any value;
        std::uint64_t frame = 0;
    };
    std::unordered_map<GlobalElementId, State, GlobalElementIdHash> states;
    // Scroll containers without id or handle, by their place in the tree, with the frame that last used them.
    std::unordered_map<std::uint64_t, std::pair<ScrollHandle, std::uint64_t>> anonymous_scroll;

    std::unordered_set<std::uint64_t> hovered;  // hitbox keys under the pointer
    std::optional<std::unordered_set<std::uint64_t>> captured;
    std::vector<std::uint64_t> click_keys;
    MouseDownEvent click_down;

    std::vector<Keystroke> pending;
    Timer pending_timer;

    // While painting
    bool painting = false;
    std::vector<Bounds> clips;
    std::vector<Point> offsets;
    std::size_t layer = 0;
    std::vector<ElementId> id_path;
    std::vector<int> dispatch_stack;
    std::vector<Rgba> text_color_override;
    std::vector<bool> has_text_color_override;
    std::vector<int> underline_override;  // -1 none, 0 off, 1 on
    std::vector<std::function<void(Window&, App&)>> deferred_calls;
    std::unordered_set<GlobalElementId, GlobalElementIdHash> seen_ids;
    std::uint64_t canvas_key = 0;
    std::uint32_t canvas_seq = 0;

    CursorStyle cursor = CursorStyle::Arrow;
    std::uint64_t frame_number = 0;
    std::vector<std::unique_ptr<LayoutEngine>> engines;
    std::size_t engines_used = 0;
    bool closing = false;
    bool system_quit = false;  // while the close hook answers a quit request of the system

    // Takes the next layout engine from a pool that grows only when its engines are used up: with
    // two engines and engines_used at 2, a third is made and the count becomes 3. Engines sit
    // behind unique_ptr, so references handed out earlier survive growth of the vector.
    LayoutEngine& engine() {
        if (engines_used == engines.size()) engines.push_back(std::make_unique<LayoutEngine>());
        LayoutEngine& e = *engines[engines_used++];
        e.clear();
        return e;
    }
};

std::uint64_t combine_key(std::uint64_t parent, std::uint64_t part);

}  // namespace tesk::ui
