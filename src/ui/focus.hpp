#pragma once
// Focus handles: a view creates one, an element tracks it, and the window focuses it. Keys are
// dispatched along the path from the root to the element that tracks the focused handle.

#include <atomic>
#include <cstdint>

namespace tesk::ui {

using FocusId = std::uint64_t;

class FocusHandle {
public:
    FocusHandle() : m_id(next()) {}
    FocusId id() const { return m_id; }
    friend bool operator==(const FocusHandle&, const FocusHandle&) = default;

private:
    static FocusId next() {
        static std::atomic<FocusId> last{0};
        return ++last;
    }
    FocusId m_id;
};

}  // namespace tesk::ui
