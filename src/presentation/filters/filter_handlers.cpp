// The filter editing members of the main view: keys in the fields, field clicks, applying and
// the reset buttons.

#include "presentation/app/tesk.hpp"
#include "domain/history/history_filter_validation.hpp"
#include "presentation/filters/filter_editing.hpp"

namespace tesk::presentation::app {

void Tesk::handle_filter_key(const ui::KeyDownEvent& event, ui::Window& window, ui::App& app) {
    // While a load or an operation runs the fields take no keys at all.
    if (busy) return;
    const std::string& key = event.keystroke.key;
    // Escape and Enter are dealt with here because edit_field would report them as handled without
    // acting on them.
    if (key == "escape") {
        // Only the focus moves; the edited text stays in the buffer, unapplied.
        window.focus(history_focus);
        notify();
        window.stop_propagation();
        return;
    }
    if (key == "enter") {
        apply_filters(app);
        window.stop_propagation();
        return;
    }
    // Edits a copy of the cursor state, written back below only if the key was handled.
    filters::FieldCursor state{filter_cursor, select_all};
    const auto outcome = filters::edit_field(filters::field_text(filter_input, focused_field), state, event,
                                             [&app] { return app.clipboard().read_text(); });
    // The text is unchanged in this case, and the event travels on so that other key bindings can
    // see it.
    if (outcome == filters::FieldKeyOutcome::Ignored) return;
    filter_cursor = state.cursor;
    select_all = state.select_all;
    window.stop_propagation();
    notify();
}

void Tesk::on_filter_field_click(FilterField field, ui::Window& window) {
    focused_field = field;
    // The cursor counts bytes, so the size is the position after the last character.
    filter_cursor = filters::field_text(filter_input, field).size();
    select_all = false;
    window.focus(filter_focus);
    notify();
}

void Tesk::apply_filters(ui::App& app) {
    // Needed here too, as the Apply button calls this without passing through the key handler.
    if (busy) return;
    // An invalid filter starts no load and stays in the buffer to be corrected.
    if (auto valid = domain::validate_history_filter(filter_input); !valid) {
        error_banner = valid.error();
        notify();
        return;
    }
    // Without a snapshot there is no root to load from.
    if (!snapshot) return;
    load_repository(app, snapshot->root, kHistoryPageLimit, filter_input);
}

void Tesk::on_filter_reset_reference(ui::App& app) {
    if (busy) return;
    filters_visible = true;
    // Only the reference is dropped, but the whole buffer is applied, so edits waiting in the
    // other fields take effect too.
    filter_input.reference.reset();
    apply_filters(app);
    notify();
}

void Tesk::on_all_refs(ui::App& app) { on_filter_reset_reference(app); }

void Tesk::on_head_filter(ui::App& app) {
    if (busy) return;
    filters_visible = true;
    filter_input.reference = "HEAD";
    apply_filters(app);
    notify();
}

void Tesk::on_filter_reset_all(ui::App& app) {
    if (busy) return;
    // This clears the reference along with the five texts; the cursor must follow, since its old
    // offset would lie past the end of an empty text.
    filter_input = domain::HistoryFilter{};
    filter_cursor = 0;
    select_all = false;
    apply_filters(app);
    notify();
}

}  // namespace tesk::presentation::app
