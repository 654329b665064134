// A small view driven end to end in the headless backend: find by id, click, type, assert on the
// view's state and on the painted scene.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ui/ui_harness.hpp"
#include "ui/ui.hpp"

namespace tesk::ui {
namespace {

using test::UiHarness;

// Carries no data. The type alone ties the ctrl-r binding in the test to the listener registered
// in render, so neither has to know about the other.
struct Reset : UnitAction<Reset> {
    static constexpr std::string_view kName = "example::Reset";
};

// A view whose render builds the whole element tree from count, name and the focus. Listeners
// never edit elements: they change these fields through the weak handle and call notify, and the
// next render shows the result.
class Greeter {
public:
    explicit Greeter(WeakEntity<Greeter> self) : m_self(std::move(self)) {}

    int count = 0;
    std::string name;
    // Kept in the view and not created in render, because the same handle has to be tracked by
    // each new tree for the field to stay recognisable as the focused one.
    FocusHandle field_focus;

    Element render(Window& window, App&) {
        // The listeners run after render has returned, so each captures its own copy of the
        // handle, not a pointer to the view.
        auto self = m_self;
        bool focused = window.is_focused(field_focus);
        return div()
            .id("greeter")
            .size_full()
            .flex_col()
            .gap(px(8))
            .p(px(16))
            .bg(rgb(0x202020))
            .text_color(rgb(0xeeeeee))
            .text_size(px(13))
            .on_action<Reset>([self](const Reset&, Window&, App&) {
                self.update([](Greeter& g) {
                    g.count = 0;
                    g.name.clear();
                });
                // The texts on screen were built from the old count and name, so the view has to
                // render again to show the cleared state.
                self.notify();
            })
            .child(div()
                       .id("increment")
                       .w(px(120))
                       .h(px(26))
                       .bg(rgb(0x303030))
                       .rounded(4)
                       .cursor_pointer()
                       .hover([](HoverStyle& s) { s.background = rgb(0x404040); })
                       .on_click([self](const ClickEvent&, Window&, App&) {
                           self.update([](Greeter& g) { ++g.count; });
                           self.notify();
                       })
                       .child(text("Add one")))
            .child(text("Count: " + std::to_string(count)))
            .child(div()
                       .id("name-field")
                       .w(px(200))
                       .h(px(26))
                       .border(1)
                       .border_color(focused ? rgb(0x3080ff) : rgb(0x505050))
                       .track_focus(field_focus)
                       .on_click([self](const ClickEvent&, Window& w, App&) {
                           // The handle is a field of the view, so it is reached through update.
                           // No count or name changes here, hence no notify.
                           self.update([&](Greeter& g) { w.focus(g.field_focus); });
                       })
                       .on_key_down([self](const KeyDownEvent& e, Window& w, App&) {
                           self.update([&](Greeter& g) {
                               if (e.keystroke.key == "backspace") {
                                   // pop_back on an empty string is undefined, hence the check.
                                   // Backspace in an empty field still counts as handled and stops
                                   // below.
                                   if (!g.name.empty()) g.name.pop_back();
                               } else if (e.keystroke.key_char && !e.keystroke.modifiers.control) {
                                   // Appends the text the key produced, not the key's name.
                                   // Strokes with control held are left out so that shortcuts such
                                   // as ctrl-r do not insert a letter.
                                   g.name += *e.keystroke.key_char;
                               } else {
                                   // Leaves only the inner lambda: the event keeps travelling to
                                   // the ancestors, and notify below still runs.
                                   return;
                               }
                               // Reached only for backspace and typed text, the keys this field
                               // consumes.
                               w.stop_propagation();
                           });
                           self.notify();
                       })
                       .child(text(name.empty() ? "Your name…" : name).truncate()))
            .child(text(name.empty() ? "Hello!" : "Hello, " + name + "!"));
    }

private:
    WeakEntity<Greeter> m_self;
};

// Flattens the scene to the text of its glyph runs, in layer order and then in paint order; other
// shapes are skipped.
std::vector<std::string> painted_texts(const Scene& scene) {
    std::vector<std::string> out;
    for (const auto& l : scene.layers)
        for (const auto& p : l.primitives)
            if (const auto* g = std::get_if<GlyphRun>(&p.shape)) out.push_back(g->line->text);
    return out;
}

// Compares whole runs, so "Count: 2" is not found in "Count: 20", and the negative checks below
// stay meaningful.
bool painted(const Scene& scene, std::string_view text) {
    for (const auto& t : painted_texts(scene))
        if (t == text) return true;
    return false;
}

TEST(ExampleView, ClickTypeAndBindings) {
    UiHarness h;
    h.app().bind_keys({*KeyBinding::of<Reset>("ctrl-r")});
    // new_entity hands the builder a weak handle to the entity being created, which is how the
    // view gets a reference to itself.
    auto view = h.open<Greeter>([](Window&, App& app) {
        return app.new_entity<Greeter>([](WeakEntity<Greeter> self) { return Greeter(std::move(self)); });
    });
    EXPECT_TRUE(painted(h.window().scene(), "Count: 0"));
    EXPECT_TRUE(painted(h.window().scene(), "Your name…"));

    h.click("increment");
    h.click("increment");
    EXPECT_EQ(view->count, 2);
    EXPECT_TRUE(painted(h.window().scene(), "Count: 2"));
    // Shows that the old text is gone from the scene, not merely joined by the new one.
    EXPECT_FALSE(painted(h.window().scene(), "Count: 0"));

    h.click("name-field");
    EXPECT_TRUE(h.window().is_focused(view->field_focus));
    h.type("Ada L");
    // Removes the "L" and keeps the space: "Ada L" becomes "Ada ", then "Ada !".
    h.press_keys("backspace");
    h.type("!");
    EXPECT_EQ(view->name, "Ada !");
    // The second exclamation mark comes from the greeting itself.
    EXPECT_TRUE(painted(h.window().scene(), "Hello, Ada !!"));

    // The binding reaches the root's action listener while the field has the focus.
    h.press_keys("ctrl-r");
    EXPECT_EQ(view->count, 0);
    EXPECT_EQ(view->name, "");
    EXPECT_TRUE(painted(h.window().scene(), "Hello!"));
}

TEST(ExampleView, LayoutAndLookInTheScene) {
    UiHarness h;
    auto view = h.open<Greeter>([](Window&, App& app) {
        return app.new_entity<Greeter>([](WeakEntity<Greeter> self) { return Greeter(std::move(self)); });
    });
    Window& w = h.window();
    EXPECT_EQ(w.bounds_of("greeter"), Bounds::from_xywh(0, 0, 1280, 800));
    // Offset by the root's 16 px padding on both axes.
    EXPECT_EQ(w.bounds_of("increment"), Bounds::from_xywh(16, 16, 120, 26));
    // 13 px text has a 13 px line: the count line follows the button after the 8 px gap.
    Bounds count = *w.bounds_of_text("Count: 0");
    // 16 padding + 26 button + 8 gap = 50.
    EXPECT_FLOAT_EQ(count.origin.y, 50);
    // The text element spans the column: 1280 less 16 px padding on each side.
    EXPECT_FLOAT_EQ(count.size.width, 1248);
    EXPECT_NEAR(count.size.height, 13, 1e-4);
    // The field's border colour follows the focus.
    auto border_of_field = [&] {
        Bounds field = *w.bounds_of("name-field");
        for (const auto& p : w.scene().layers[0].primitives)
            if (const auto* q = std::get_if<Quad>(&p.shape); q && q->bounds == field) return q->border_color;
        return Rgba{};
    };
    EXPECT_EQ(border_of_field(), rgb(0x505050));
    h.click("name-field");
    EXPECT_EQ(border_of_field(), rgb(0x3080ff));
    (void)view;
}

}  // namespace
}  // namespace tesk::ui
