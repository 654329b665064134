/*
 * Measures drawing through the real text and GL code, in two ways. The first benchmark builds one
 * fixed, history-like scene by hand and draws it repeatedly into an offscreen renderer, so shaping
 * and layout stay outside the timing. The second opens a real SDL window from scratch in each
 * iteration and pumps events until its handler has presented a frame, so startup and teardown are
 * the thing measured.
 */
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <memory>

#include <fmt/format.h>

#include "platform/gl/offscreen_renderer.hpp"
#include "platform/gl/scene_painter.hpp"
#include "platform/sdl/sdl_platform.hpp"
#include "platform/text/font_text_system.hpp"
#include "ui/scene.hpp"

namespace {

using tesk::ui::Bounds;

// A history-like window: a title bar with caption buttons, a sidebar of 40 rows, a list showing
// 30 rows of 6 cells of text with a graph column, and a details panel, at 1280 × 800.
tesk::ui::Scene history_like_frame(tesk::ui::TextSystem& text) {
    using namespace tesk::ui;
    Scene scene;
    scene.viewport = {1280, 800};
    scene.scale_factor = 1;
    const Bounds all = Bounds::from_xywh(0, 0, 1280, 800);
    auto& layer = scene.layers.emplace_back();
    // Each primitive carries its own clip. The code adds fills before the text that sits on them,
    // and that order has to be kept when something is inserted.
    auto add = [&](auto shape, Bounds clip) { layer.primitives.push_back({shape, clip}); };
    // Text is shaped here, while the scene is built, and the run keeps the shaped line alive
    // through a shared pointer. The y value is the baseline, not the top, hence the y + 14 in the
    // rows below.
    auto label = [&](std::string_view content, const Font& font, float x, float baseline, Rgba color, Bounds clip) {
        add(GlyphRun{{x, baseline}, std::make_shared<const ShapedLine>(text.shape_line(content, font)), color}, clip);
    };
    const Font ui_font{"Segoe UI", 13, FontWeight::Normal};
    const Font mono{"Consolas", 12, FontWeight::Normal};

    add(Quad{all, rgb(0x1e1f22), {}, {}, {}}, all);
    add(Quad{Bounds::from_xywh(0, 0, 1280, 32), rgb(0x2b2d31), Edges<float>{0, 0, 1, 0}, rgb(0x3c3f45), {}}, all);
    label("Tesk — tesk (main)", ui_font, 12, 21, rgb(0xdddddd), all);
    // Three buttons of 46 take up the last 138 units, and the 18 indents the glyph, which puts the
    // glyphs at x = 1160, 1206 and 1252.
    for (int i = 0; i < 3; ++i) {
        label(i == 0 ? "\uE921" : i == 1 ? "\uE922" : "\uE8BB", {"Segoe MDL2 Assets", 10, FontWeight::Normal},
              1280 - 138 + 46 * i + 18, 20, rgb(0xffffff), all);
    }

    const Bounds sidebar = Bounds::from_xywh(0, 32, 240, 768);
    add(Quad{sidebar, rgb(0x25272b), Edges<float>{0, 1, 0, 0}, rgb(0x3c3f45), {}}, all);
    for (int row = 0; row < 40; ++row) {
        // Forty rows of 19 starting at 40 end at exactly 800, the bottom of the window.
        const float y = 40 + row * 19.0f;
        if (row == 3) add(Quad{Bounds::from_xywh(6, y, 228, 19), rgb(0x3b4a6b), {}, {}, Corners::all(4)}, sidebar);
        label(fmt::format("feature/branch-{:02}", row), ui_font, 24, y + 14, rgb(0xcccccc), sidebar);
    }

    const Bounds list = Bounds::from_xywh(240, 32, 1040, 560);
    const float columns[6] = {250, 330, 760, 900, 1060, 1180};
    for (int row = 0; row < 30; ++row) {
        // Thirty rows of 18.7 need 561 units and the list has 560, so the last row runs over the
        // edge and the list clip cuts it.
        const float y = 32 + row * 18.7f;
        if (row % 2 == 1) add(Quad{Bounds::from_xywh(240, y, 1040, 18.7f), rgb(0x222327), {}, {}, {}}, list);
        // Row 7 is odd and already has a stripe, so this fill must come after it.
        if (row == 7) add(Quad{Bounds::from_xywh(240, y, 1040, 18.7f), rgb(0x2f4f8f), {}, {}, {}}, list);
        // Graph lane with a commit dot.
        Path lane;
        lane.commands = {{PathCommand::Kind::MoveTo, {262, y}, {}, {}, 0, 0, 0},
                         {PathCommand::Kind::LineTo, {262, y + 18.7f}, {}, {}, 0, 0, 0}};
        lane.color = rgb(0x4aa3ff);
        lane.stroke_width = 1.5f;
        add(lane, list);
        // A side of 8 with a corner radius of 4 makes a circle. Its centre is on the lane at 258 +
        // 4 = 262 and at half the row height, 5.35 + 4 = 9.35.
        add(Quad{Bounds::from_xywh(258, y + 5.35f, 8, 8), rgb(0x4aa3ff), {}, {}, Corners::all(4)}, list);
        const Bounds cell = Bounds::from_xywh(columns[0], y, 1030, 18.7f);
        // The step keeps the ids distinct and seven digits long: row 0 shows 1a2b3c4 and row 1
        // shows 1a2b795. This label is clipped to its own row as well as to the list, unlike the
        // other cells.
        label(fmt::format("{:07x}", 0x1a2b3c4 + row * 977), mono, columns[0] + 30, y + 14, rgb(0x9aa4b5), cell.intersect(list));
        label(fmt::format("Fix the lane assignment of merge {} in long histories", row), ui_font, columns[1], y + 14,
              rgb(0xe0e0e0), list);
        label("Ada Lovelace", ui_font, columns[2], y + 14, rgb(0xbbbbbb), list);
        label("2 hours ago", ui_font, columns[3], y + 14, rgb(0x999999), list);
        label("+12 −3", mono, columns[4], y + 14, rgb(0x77c27f), list);
        label("main", ui_font, columns[5], y + 14, rgb(0xd0b060), list);
    }

    // Starts where the list ends, 32 + 560 = 592, and fills the remaining 208 units.
    const Bounds details = Bounds::from_xywh(240, 592, 1040, 208);
    add(Quad{details, rgb(0x25272b), Edges<float>{1, 0, 0, 0}, rgb(0x3c3f45), {}}, all);
    label("Fix the lane assignment of merge 7 in long histories", {"Segoe UI", 15, FontWeight::Bold}, 256, 620,
          rgb(0xffffff), details);
    for (int line = 0; line < 8; ++line) {
        label(fmt::format("M  src/domain/graph/lane_{}.cpp", line), mono, 256, 646 + line * 18.0f, rgb(0xc0c0c0), details);
    }
    return scene;
}

void BM_RenderFrame(benchmark::State& state) {
    // Created before the renderer, which is given its atlas, and therefore destroyed after it. The
    // scene must be shaped by this same text system for its glyphs to belong to that atlas.
    auto text = tesk::platform::text::FontTextSystem::create();
    if (!text) {
        state.SkipWithError(text.error().c_str());
        return;
    }
    auto renderer = tesk::platform::gl::OffscreenRenderer::create((*text)->atlas());
    if (!renderer) {
        state.SkipWithError(renderer.error().c_str());
        return;
    }
    const auto scene = history_like_frame(**text);
    // The first frame rasterises the glyphs; later frames are the steady state.
    (void)(*renderer)->draw(scene, tesk::ui::rgb(0x1e1f22));
    for (auto _ : state) {
        auto drawn = (*renderer)->draw(scene, tesk::ui::rgb(0x1e1f22));
        benchmark::DoNotOptimize(drawn);
    }
    state.SetLabel((*renderer)->renderer_name());
    // Read after the loop, so it is the count of the last frame, which drew the same scene as the
    // others.
    state.counters["draw_calls"] = (*renderer)->renderer().last_draw_calls();
}
// The function runs seven times, each with a new text system and renderer, and only the statistics
// over those runs are printed.
BENCHMARK(BM_RenderFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(7)->ReportAggregatesOnly(true);

// From nothing to the first presented frame of an empty window: SDL and the display
// connection, the GL context and shaders, the fonts, the window. Needs DISPLAY.
void BM_FirstFrameOfEmptyWindow(benchmark::State& state) {
    if (std::getenv("DISPLAY") == nullptr) {
        state.SkipWithError("DISPLAY is not set");
        return;
    }
    // Presents a scene with a viewport but no layers on the first frame and sets the flag that
    // ends the pump loop. The remaining events are ignored.
    struct Handler final : tesk::ui::WindowEventHandler {
        tesk::ui::PlatformWindow* window = nullptr;
        bool drawn = false;
        void on_frame() override {
            tesk::ui::Scene scene;
            scene.viewport = window->content_size();
            window->present(scene);
            drawn = true;
        }
        void on_input(const tesk::ui::InputEvent&) override {}
        bool on_close_requested() override { return false; }
        void on_resized() override {}
        void on_moved() override {}
        void on_active_changed(bool) override {}
        tesk::ui::WindowControlArea on_hit_test(tesk::ui::Point) override { return tesk::ui::WindowControlArea::None; }
    };
    for (auto _ : state) {
        auto platform = tesk::platform::sdl::SdlPlatform::create();
        if (!platform) {
            state.SkipWithError(platform.error().c_str());
            return;
        }
        // Declared before the window so that it outlives it: locals go in reverse order, the
        // window first, then the handler, then the platform. That teardown falls within the timed
        // iteration.
        Handler handler;
        tesk::ui::WindowOptions options;
        options.bounds.restore = Bounds::from_xywh(100, 100, 1280, 800);
        options.system_title_bar = false;
        auto window = (*platform)->open_window(options, handler);
        if (!window) {
            state.SkipWithError(window.error().to_string().c_str());
            return;
        }
        // on_frame dereferences this pointer, so it has to be set before the loop below pumps out
        // a frame.
        handler.window = window->get();
        while (!handler.drawn) (*platform)->pump(1);
    }
}
// A fixed count keeps the library from choosing its own number of iterations, each of which opens
// a real window.
BENCHMARK(BM_FirstFrameOfEmptyWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
