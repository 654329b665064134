#pragma once
// The internals of one painted frame (framework only).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "ui/element.hpp"
#include "ui/scene.hpp"
#include "ui/window.hpp"

namespace tesk::ui {

struct HitboxRecord {
    Bounds bounds;  // already clipped to the content mask
    std::uint64_t key = 0;
    bool occlude = false;
    bool interactive = false;
    WindowControlArea control = WindowControlArea::None;
};

struct MouseEntry {
    enum class Type : std::uint8_t { Down, Up, Move, Wheel };
    Type type;
    std::function<void(const InputEvent&, DispatchPhase)> fn;
    bool outside = false;  // a mouse-down-outside listener
};

struct DispatchNode {
    int parent = -1;
    ElementNode* element = nullptr;  // null for the synthetic root
};

struct ClickTarget {
    std::uint64_t key = 0;
    HitboxId hitbox = 0;
    ElementNode* element = nullptr;
};

struct CursorRequest {
    CursorStyle style;
    std::optional<HitboxId> hitbox;
};

struct Window::Frame {
    Element root;
    std::vector<Element> extra;  // sample rows of lists and other generated subtrees
    Scene scene;
    std::vector<HitboxRecord> hitboxes;
    std::vector<MouseEntry> mouse;
    std::vector<ClickTarget> clicks;
    std::vector<ClickTarget> hovers;  // elements with hover listeners
    std::vector<DispatchNode> dispatch;
    std::vector<std::function<void(const KeyDownEvent&, DispatchPhase, Window&, App&)>> window_keys;
    std::vector<CursorRequest> cursors;
    std::vector<ElementRecord> records;
    std::vector<std::string> duplicates;
    std::unordered_set<EntityId> views;
    std::uint64_t number = 0;
};

}  // namespace tesk::ui
