#pragma once
// The session of a run: the store and the live state, present together or not at all.

#include <memory>

#include "domain/session/session_state.hpp"
#include "infrastructure/session_store/session_store.hpp"

namespace tesk::presentation::app {

struct SessionSlot {
    std::unique_ptr<infrastructure::session_store::SessionStore> store;
    domain::SessionState state;
};

}  // namespace tesk::presentation::app
