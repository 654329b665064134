#include "presentation/app/tesk.hpp"

namespace tesk::presentation::app {

// The periodic fetch of the chosen remote joins here with the operations it runs.
void Tesk::check_auto_fetch(ui::App& /*app*/) {}

}  // namespace tesk::presentation::app
