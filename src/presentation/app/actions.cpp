/*
 * Fills the keymap and the action registry from the same set of action types. Each keystroke text
 * goes through KeyBinding::of, and checked unwraps the Result before the binding joins the list.
 * The two functions are independent lists, so a new action with a key needs an entry in both.
 */
#include "presentation/app/actions.hpp"

#include <cassert>
#include <string>

namespace tesk::presentation::app {

namespace {

// The texts are compiled in; one that does not parse is a programming error.
ui::KeyBinding checked(Result<ui::KeyBinding> binding) {
    // The dereference below needs a value to be present.
    assert(binding.has_value());
    return std::move(*binding);
}

template <class A>
ui::KeyBinding make_binding(std::string_view keystrokes) {
    return checked(ui::KeyBinding::of<A>(keystrokes));
}

template <class A>
ui::KeyBinding make_binding(std::string_view keystrokes, std::string context) {
    return checked(ui::KeyBinding::of<A>(keystrokes, std::move(context)));
}

}  // namespace

std::vector<ui::KeyBinding> key_bindings() {
    const std::string menu(kTitleMenuContext);
    std::vector<ui::KeyBinding> bindings;
    // Ten bindings without context plus four for the title menu; this is only a capacity, so
    // another count would still work.
    bindings.reserve(14);
    bindings.push_back(make_binding<ToggleSplitDiff>("ctrl-d"));
    bindings.push_back(make_binding<OpenRepository>("ctrl-o"));
    bindings.push_back(make_binding<RefreshRepository>("f5"));
    bindings.push_back(make_binding<ToggleSidebar>("ctrl-b"));
    bindings.push_back(make_binding<Themes>("ctrl-shift-t"));
    bindings.push_back(make_binding<Search>("shift shift"));
    bindings.push_back(make_binding<ToggleFilters>("ctrl-f"));
    bindings.push_back(make_binding<Quit>("ctrl-q"));
    bindings.push_back(make_binding<OpenFileMenu>("alt-f"));
    bindings.push_back(make_binding<OpenViewMenu>("alt-v"));
    // These four carry the context that the root element has only while a title menu is open,
    // which keeps escape, the arrows and enter free for the key handlers at other times.
    bindings.push_back(make_binding<CloseMenu>("escape", menu));
    bindings.push_back(make_binding<MenuNext>("down", menu));
    bindings.push_back(make_binding<MenuPrevious>("up", menu));
    bindings.push_back(make_binding<MenuAccept>("enter", menu));
    return bindings;
}

void register_actions(ui::ActionRegistry& registry) {
    registry.add<ToggleSplitDiff>();
    registry.add<OpenRepository>();
    registry.add<RefreshRepository>();
    registry.add<ToggleSidebar>();
    registry.add<Themes>();
    registry.add<Search>();
    registry.add<ToggleFilters>();
    registry.add<Quit>();
    registry.add<OpenFileMenu>();
    registry.add<OpenViewMenu>();
    registry.add<CloseMenu>();
    registry.add<MenuNext>();
    registry.add<MenuPrevious>();
    registry.add<MenuAccept>();
}

}  // namespace tesk::presentation::app
