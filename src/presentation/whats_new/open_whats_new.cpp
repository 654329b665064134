#include "presentation/app/tesk.hpp"
#include "presentation/whats_new/whats_new.hpp"

namespace tesk::presentation::app {

// Opens the release-notes window in the given colours, or brings the open one to the front.
void Tesk::open_whats_new(ui::App& app, const theme::ThemeColors& colors) { whats_new::open_whats_new(colors, app); }

}  // namespace tesk::presentation::app
