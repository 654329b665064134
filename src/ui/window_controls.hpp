#pragma once
// What a backend does with the window-control areas of a window without a system title bar:
// a press on the caption moves the window (a double click toggles maximise); minimise, maximise
// and close act when the left button is released over the same area it was pressed on.

#include "ui/backend.hpp"

namespace tesk::ui {

class WindowControlTracker {
public:
    enum class Command : std::uint8_t { None = 0, StartMove, ToggleMaximize, Minimize, Close };

    // A left press over `area`. The caller swallows the press when the area is the caption.
    Command press(WindowControlArea area, int click_count) {
        m_pressed = area;
        if (area != WindowControlArea::Caption) return Command::None;
        m_pressed = WindowControlArea::None;
        return click_count >= 2 ? Command::ToggleMaximize : Command::StartMove;
    }
    // A left release over `area`.
    Command release(WindowControlArea area) {
        WindowControlArea pressed = m_pressed;
        m_pressed = WindowControlArea::None;
        if (area != pressed) return Command::None;
        switch (area) {
            case WindowControlArea::Minimize:
                return Command::Minimize;
            case WindowControlArea::Maximize:
                return Command::ToggleMaximize;
            case WindowControlArea::Close:
                return Command::Close;
            default:
                return Command::None;
        }
    }

private:
    WindowControlArea m_pressed = WindowControlArea::None;
};

}  // namespace tesk::ui
