#pragma once
// The self-update back-end as the main view sees it: the shared interface and its value types.

#include "domain/update/updater.hpp"

namespace tesk::presentation::app {

using domain::AvailableUpdate;
using domain::UpdateCheckOutcome;
using domain::UpdateProgress;
using domain::UpdateProgressSink;
using domain::Updater;

}  // namespace tesk::presentation::app
