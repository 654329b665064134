// SEAM (sidebar, until the operations branch lands): the branch and remote menus the sidebar rows
// open. The operations branch owns this file; on merge keep its version and drop this one.
#include "presentation/app/tesk.hpp"

namespace tesk::presentation::app {

void Tesk::open_branch_menu(ui::Window& /*window*/, const std::string& /*name*/, ui::Point /*position*/) {}
void Tesk::open_remote_menu(ui::Window& /*window*/, const std::string& /*name*/, ui::Point /*position*/) {}

}  // namespace tesk::presentation::app
