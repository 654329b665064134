#include "presentation/app/tesk.hpp"

namespace tesk::presentation::app {

// Opens the release-notes window in the given colours.
void Tesk::open_whats_new(ui::App& /*app*/, const theme::ThemeColors& /*colors*/) {}

}  // namespace tesk::presentation::app
