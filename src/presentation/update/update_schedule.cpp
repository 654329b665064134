/*
 * Decides from the state's kind alone whether an update check may start, with a narrower rule for
 * scheduled passes than for manual requests.
 */
#include "presentation/update/update_schedule.hpp"

namespace tesk::presentation::update {

using Kind = domain::UpdateState::Kind;

bool check_allowed(Kind kind) {
    switch (kind) {
        case Kind::Idle:
        case Kind::UpToDate:
        case Kind::Downloaded:
        case Kind::Saved:
        case Kind::Unavailable:
        case Kind::Failed:
            return true;
        case Kind::Checking:
        case Kind::Downloading:
        case Kind::Verifying:
        case Kind::ReadyToInstall:
        case Kind::Saving:
        case Kind::Installing:
            break;
    }
    return false;
}

// Leaves out Downloaded and Saved, so a timer pass does not replace an installer the user still
// has to deal with.
bool scheduled_check_allowed(Kind kind) { return kind == Kind::Idle || kind == Kind::UpToDate || kind == Kind::Failed; }

}  // namespace tesk::presentation::update
