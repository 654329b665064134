#pragma once
// The main view in a headless window, opened on a real repository, with helpers to find what the
// last frame drew.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "infrastructure/git_cli/git_cli.hpp"
#include "presentation/app/actions.hpp"
#include "presentation/app/tesk.hpp"
#include "support/fake_updater.hpp"
#include "support/git_repo.hpp"
#include "support/ui/ui_harness.hpp"

namespace tesk::testing {

class TeskViewTest : public ::testing::Test {
protected:
    TeskViewTest() {
        presentation::app::register_actions(h.app().action_registry());
        h.app().bind_keys(presentation::app::key_bindings());
    }

    // Opens the main window, on `repository` when given, and waits for the load.
    presentation::app::Tesk& open(std::optional<std::filesystem::path> repository) {
        presentation::app::TeskArgs args;
        auto git = std::make_shared<infrastructure::git_cli::GitCli>();
        args.reader = git;
        args.runner = git;
        args.updater = std::make_shared<FakeUpdater>();
        args.repository_arg = std::move(repository);
        m_view = h.open<presentation::app::Tesk>([&](ui::Window& window, ui::App& app) {
            return presentation::app::Tesk::create(std::move(args), window, app);
        });
        h.settle();
        return view();
    }

    presentation::app::Tesk& view() { return m_view.get(); }
    ui::Window& window() { return h.window(); }

    bool has_element(const ui::ElementId& id) { return window().bounds_of(id).has_value(); }
    bool has_text(std::string_view text) { return window().bounds_of_text(text).has_value(); }

    // The drawn text is the whole text, or its start cut with "…".
    static bool shows(std::string_view drawn, std::string_view text) {
        if (drawn == text) return true;
        constexpr std::string_view kEllipsis = "…";
        if (!drawn.ends_with(kEllipsis)) return false;
        drawn.remove_suffix(kEllipsis.size());
        return !drawn.empty() && text.starts_with(drawn);
    }

    // Moves the pointer off every element that has a hover look.
    void move_pointer_away() {
        h.input().mouse_move(ui::Point{1279, 799}, {}, {});
        h.settle();
    }

    // The colour of the glyph run of this text in the last frame.
    std::optional<ui::Rgba> text_color(std::string_view text) {
        for (const auto& layer : window().scene().layers) {
            for (const auto& primitive : layer.primitives) {
                const auto* run = std::get_if<ui::GlyphRun>(&primitive.shape);
                if (run && run->line && shows(run->line->text, text)) return run->color;
            }
        }
        return std::nullopt;
    }

    // The background of the element with this id (the topmost quad with its exact bounds).
    std::optional<ui::Rgba> background_of(const ui::ElementId& id) {
        const auto bounds = window().bounds_of(id);
        if (!bounds) return std::nullopt;
        std::optional<ui::Rgba> found;
        for (const auto& layer : window().scene().layers) {
            for (const auto& primitive : layer.primitives) {
                const auto* quad = std::get_if<ui::Quad>(&primitive.shape);
                if (quad && quad->bounds == *bounds) found = quad->background;
            }
        }
        return found;
    }

    // The subjects of the loaded history, newest first.
    std::vector<std::string> subjects() {
        std::vector<std::string> out;
        if (!view().history_page) return out;
        for (const auto& commit : (*view().history_page)->commits) out.push_back(commit.subject);
        return out;
    }

    test::UiHarness h;
    ui::Entity<presentation::app::Tesk> m_view;
};

}  // namespace tesk::testing
