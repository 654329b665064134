#pragma once
// Errors are values: a fallible operation returns its value or one user-facing sentence.

#include <expected>
#include <string>
#include <utility>

namespace tesk {

template <class T>
class [[nodiscard]] Result : public std::expected<T, std::string> {
public:
    using Base = std::expected<T, std::string>;
    using Base::Base;
    Result(Base other) : Base(std::move(other)) {}
};

// The error side of a Result: `return tesk::fail("Invalid Git commit hash");`
inline std::unexpected<std::string> fail(std::string message) {
    return std::unexpected<std::string>(std::move(message));
}

}  // namespace tesk
