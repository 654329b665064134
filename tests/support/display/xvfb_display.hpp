#pragma once
// A private X server for window tests: starts `Xvfb` on the first free display number, points
// DISPLAY at it for this process, and stops it when the object goes away.

#include <memory>
#include <string>

#include "domain/result.hpp"
#include "platform/process/process.hpp"

namespace tesk::testing {

class XvfbDisplay {
public:
    // A 1920 × 1080 screen; the error says why no server could be started.
    static Result<std::unique_ptr<XvfbDisplay>> start();
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    [[nodiscard]] const std::string& name() const { return m_name; }

private:
    XvfbDisplay() = default;
    platform::SpawnedProcess m_process;
    std::string m_name;
    std::string m_previous_display;
    bool m_had_display = false;
};

}  // namespace tesk::testing
