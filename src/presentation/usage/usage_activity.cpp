#include "presentation/app/tesk.hpp"

namespace tesk::presentation::app {

// A key or left press in the window while usage statistics are on.
void Tesk::on_usage_activity(ui::Window& /*window*/, ui::App& /*app*/) {}

// Reads the stored usage preference again; true when statistics are enabled.
bool Tesk::read_usage_enabled() { return false; }

}  // namespace tesk::presentation::app
