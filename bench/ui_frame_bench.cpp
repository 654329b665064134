// The cost of one frame of a window shaped like the main window, headless: render, layout, paint.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "support/ui/ui_harness.hpp"
#include "ui/ui.hpp"

namespace {

using namespace tesk::ui;

// A small value type: render() makes one per frame, and the list and canvas callbacks keep whole
// copies of it.
struct Colors {
    Rgba background = rgb(0x1e1e2e), panel = rgb(0x181825), title = rgb(0x11111b), border = rgb(0x313244),
         text = rgb(0xcdd6f4), muted = rgb(0x9399b2), hover = rgb(0x313244), accent = rgb(0x89b4fa);
};

// The view under test. It holds only an item count and a scroll handle; render() builds the whole
// element tree anew on each call, and the row texts are made from the row index, so a million
// items need no stored data.
class HistoryLike {
public:
    explicit HistoryLike(std::size_t items) : m_items(items) {}
    // Public because the benchmark scrolls through it from outside. Each render gives this same
    // handle to the list, so the position carries over from frame to frame.
    ScrollHandle list_scroll;

    // Stacks a 36 px title bar, a middle part that takes the remaining height and a 24 px status
    // bar. In the middle part the sidebar (240 px) and the details (320 px) keep their widths and
    // the history gets what is left. min_h(0) lets the middle part shrink below the height of its
    // content, so that long content doesn't push the status bar down.
    Element render(Window&, App&) {
        Colors c;
        return div()
            .id("root")
            .size_full()
            .flex_col()
            .bg(c.background)
            .text_color(c.text)
            .font_family("Segoe UI")
            .text_size(px(13))
            .child(title_bar(c))
            .child(div()
                       .flex_1()
                       .min_h(px(0))
                       .flex_row()
                       .overflow_hidden()
                       .child(sidebar(c))
                       .child(history(c))
                       .child(details(c)))
            .child(div().h(px(24)).flex_shrink_0().px(rems(0.5)).items_center().bg(c.panel).border_t(1).border_color(
                c.border).child(text("1,000,000 commits · main")));
    }

private:
    Element title_bar(const Colors& c) {
        Div bar = div().h(px(36)).flex_shrink_0().flex_row().items_center().bg(c.title).border_b(1).border_color(c.border);
        // child() is called on the moved bar and its result is assigned back, which lets the loops
        // below add to the same bar step by step.
        bar = std::move(bar).child(div().w(px(56)).h_full().justify_center().items_center().window_control_area(
            WindowControlArea::Caption).child(text("Tesk")));
        for (const char* m : {"File", "View", "tesk"})
            bar = std::move(bar).child(div().id(m).px(rems(0.5)).h_full().items_center().cursor_pointer().hover(
                [&](HoverStyle& s) { s.background = c.hover; }).on_click([](const ClickEvent&, Window&, App&) {}).child(
                text(m)));
        // An empty filler that takes the free width and so puts the three window buttons at the
        // right end.
        bar = std::move(bar).child(
            div().flex_1().min_w(px(0)).h_full().window_control_area(WindowControlArea::Caption));
        for (const char* b : {"minimize", "maximize", "close"})
            bar = std::move(bar).child(div().id(b).w(px(46)).h_full().justify_center().items_center().text_size(px(10)).occlude().hover(
                [&](HoverStyle& s) { s.background = c.hover; }).child(text("\uE921")));
        return bar;
    }

    Element sidebar(const Colors& c) {
        std::vector<Element> rows;
        // All 40 rows are built in every frame, in view or not, unlike those of the commit list.
        // At 26 px each they come to 1040 px, and flex_shrink_0 keeps them from being squeezed
        // into a lower sidebar, which scrolls instead.
        for (int i = 0; i < 40; ++i)
            rows.push_back(div()
                               .id(ElementId("ref", static_cast<std::uint64_t>(i)))
                               .h(px(26))
                               .flex_shrink_0()
                               .px(rems(0.5))
                               .items_center()
                               .gap(rems(0.5))
                               .cursor_pointer()
                               .hover([&](HoverStyle& s) { s.background = c.hover; })
                               .on_click([](const ClickEvent&, Window&, App&) {})
                               .child(div().size(px(8)).rounded(4).bg(c.accent))
                               .child(text("feature/branch-" + std::to_string(i)).truncate().flex_1().min_w(px(0))));
        return div()
            .id("sidebar")
            .w(px(240))
            .flex_shrink_0()
            .flex_col()
            .bg(c.panel)
            .border_r(1)
            .border_color(c.border)
            .overflow_y_scroll()
            .children(std::move(rows));
    }

    Element history(const Colors& c) {
        auto header = div().h(px(20)).flex_shrink_0().flex_row().items_center().px(rems(0.5)).gap(rems(0.5)).text_color(
            c.muted);
        for (const char* h : {"Graph", "Subject", "Author", "Date", "Hash", "Refs"})
            header = std::move(header).child(div().w(px(90)).child(text(h)));
        // The callbacks below hold a copy, since `c` refers to a local of render() that is gone
        // once render() returns.
        Colors colors = c;
        // The list gets the full item count but builds rows only for the range it asks for, which
        // is what can keep the frame cost apart from m_items. The range is half-open: start 490
        // and end 520 give 30 rows, 490 to 519.
        auto rows = list("commit-history", m_items,
                         [colors](std::size_t start, std::size_t end, Window&, App&) {
                             std::vector<Element> built;
                             built.reserve(end - start);
                             for (std::size_t i = start; i < end; ++i) built.push_back(row(i, colors));
                             return built;
                         })
                        .track_scroll(list_scroll)
                        .flex_1()
                        .min_h(px(0));
        auto thumb = canvas([](Bounds, Window&, App&) { return 0; },
                            [colors](Bounds b, int&, Window& w, App&) {
                                // The hitbox covers the whole 11 px strip, not only the painted
                                // thumb.
                                w.insert_hitbox(b, false);
                                // 5 px wide with 3 px free on either side; the radius of 2.5 is
                                // half the width and rounds the ends fully. The offset of 100 is
                                // fixed, so scrolling doesn't move the thumb.
                                w.paint_quad({Bounds::from_xywh(b.origin.x + 3, b.origin.y + 100, 5, 24), colors.muted,
                                              {}, {}, Corners::all(2.5f)});
                            })
                         .absolute()
                         .top(px(0))
                         .right(px(0))
                         .w(px(11))
                         .h_full();
        return div()
            .flex_1()
            .min_w(px(0))
            .flex_col()
            .child(std::move(header))
            .child(div().relative().flex_1().min_h(px(0)).flex_col().child(std::move(rows)).child(std::move(thumb)));
    }

    // Static, so the list callback can build rows without holding a pointer to the view. The
    // graph, author, date and hash cells have fixed widths (60, 102, 130 and 88 px), and the
    // subject takes what is left and is cut off when too long. Subject and author differ from row
    // to row; the date, hash and ref texts are the same in each.
    static Element row(std::size_t i, const Colors& c) {
        auto graph = canvas([](Bounds, Window&, App&) {},
                            [c](Bounds b, Window& w, App&) {
                                Path p;
                                p.color = c.accent;
                                p.stroke_width = 1.5f;
                                // The line runs from the top to the bottom of the cell, so the
                                // lines of neighbouring rows meet and look like one lane.
                                p.move_to({b.origin.x + 8, b.origin.y}).line_to({b.origin.x + 8, b.bottom()});
                                w.paint_path(p);
                                // A 6 px square with radius 3 is a circle. Starting at x + 5, it
                                // has its centre at x + 8, on the lane line.
                                w.paint_quad({Bounds::from_xywh(b.origin.x + 5, b.center().y - 3, 6, 6), c.accent, {}, {},
                                              Corners::all(3)});
                            })
                         .w(px(60))
                         .h_full()
                         .flex_shrink_0();
        std::string n = std::to_string(i);
        // The index is part of the id, so a row keeps its identity whatever range the list asks
        // for.
        return div()
            .id(ElementId("commit", i))
            .h(px(24))
            .flex_row()
            .items_center()
            .px(rems(0.5))
            .gap(rems(0.5))
            .cursor_pointer()
            .hover([&](HoverStyle& s) { s.background = c.hover; })
            .on_click([](const ClickEvent&, Window&, App&) {})
            .child(std::move(graph))
            .child(div().flex_1().min_w(px(0)).overflow_hidden().child(
                text("Commit subject number " + n + " with some words").truncate()))
            .child(div().w(px(102)).flex_shrink_0().overflow_hidden().child(text("Author " + n).truncate()))
            .child(div().w(px(130)).flex_shrink_0().overflow_hidden().child(text("3 дня назад")))
            .child(div().w(px(88)).flex_shrink_0().overflow_hidden().font_family("Consolas").text_size(px(11)).text_color(
                c.muted).child(text("0123456789ab")))
            .child(div().h(px(18)).max_w(px(134)).px(rems(0.25)).rounded(4).bg(c.accent.with_alpha(0.14f)).items_center().child(
                text("main").text_size(px(11))));
    }

    Element details(const Colors& c) {
        std::vector<Element> lines;
        lines.push_back(text("Commit subject with a longer explanation").text_size(px(15)));
        // The number at the end makes the eight texts differ.
        for (int i = 0; i < 8; ++i)
            lines.push_back(text("A line of the commit message body that is long enough to wrap in the panel " +
                                 std::to_string(i)));
        return div()
            .w(px(320))
            .flex_shrink_0()
            .flex_col()
            .gap(rems(0.25))
            .p(rems(0.75))
            .bg(c.panel)
            .border_l(1)
            .border_color(c.border)
            .children(std::move(lines));
    }

    std::size_t m_items;
};

// Measures redraws of a view that is already open: opening, scrolling and settling come before the
// loop and so aren't timed. The argument is the item count and must be above 500, since the view
// is scrolled to item 500.
void BM_FrameHistoryLike(benchmark::State& state) {
    auto items = static_cast<std::size_t>(state.range(0));
    tesk::test::UiHarness h;
    auto view = h.open<HistoryLike>([items](Window&, App& app) {
        return app.new_entity<HistoryLike>([items](WeakEntity<HistoryLike>) { return HistoryLike(items); });
    });
    // The same rows in both sizes, so that only the item count differs.
    view->list_scroll.scroll_to_item_centered(500);
    Window& w = h.window();
    w.request_redraw();
    h.settle();
    // Right of the 240 px sidebar and below the title bar and the column header. The pointer stays
    // there for all measured frames.
    h.input().mouse_move({700, 300});
    for (auto _ : state) {
        // Nothing in the view changes between iterations, so each one asks for a redraw before it
        // draws.
        w.request_redraw();
        w.draw();
        benchmark::DoNotOptimize(w.scene().layers.data());
    }
    // Both counts describe the last frame drawn. Similar values for 1000 and 1,000,000 items show
    // that the two runs drew the same amount and that their times can be compared.
    state.counters["primitives"] = static_cast<double>(w.scene().primitive_count());
    state.counters["elements"] = static_cast<double>(w.elements().size());
}
BENCHMARK(BM_FrameHistoryLike)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

}  // namespace
