#pragma once
// A Windows kernel object handle that is closed when its owner goes away.

#include <utility>

namespace tesk::platform::windows {

class UniqueHandle {
public:
    UniqueHandle() = default;
    // Takes ownership; null and INVALID_HANDLE_VALUE both mean "no handle".
    explicit UniqueHandle(void* handle) : m_handle(valid(handle) ? handle : nullptr) {}
    ~UniqueHandle() { reset(); }
    UniqueHandle(UniqueHandle&& other) noexcept : m_handle(std::exchange(other.m_handle, nullptr)) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other) {
            reset();
            m_handle = std::exchange(other.m_handle, nullptr);
        }
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;

    void* get() const { return m_handle; }
    explicit operator bool() const { return m_handle != nullptr; }
    void reset(void* handle = nullptr);
    void* release() { return std::exchange(m_handle, nullptr); }

private:
    static bool valid(void* handle) { return handle != nullptr && handle != reinterpret_cast<void*>(-1); }
    void* m_handle = nullptr;
};

}  // namespace tesk::platform::windows
