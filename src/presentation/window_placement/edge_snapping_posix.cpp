/*
 * Passes each proposed move of a window that can snap through snap_move_step, with the displays
 * read anew every time; install_snap_subclass always returns false.
 */
#include "presentation/window_placement/edge_snapping.hpp"

#include "ui/app.hpp"

namespace tesk::presentation::window_placement {

void enable_edge_snapping(ui::Window& window) {
    if (!window.capabilities().snap) return;
    window.set_move_step([](const ui::Bounds& proposed, ui::Window& w, ui::App& app) {
        return snap_move_step(proposed, w, app.displays());
    });
}

bool install_snap_subclass(void* /*native_window*/) { return false; }

}  // namespace tesk::presentation::window_placement
