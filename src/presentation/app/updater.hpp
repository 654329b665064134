#pragma once
// The self-update back-end as the main view sees it. Its operations come with the update flow.

namespace tesk::presentation::app {

class Updater {
public:
    virtual ~Updater() = default;
};

}  // namespace tesk::presentation::app
