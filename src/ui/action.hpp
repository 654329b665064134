#pragma once
// Actions: named commands without data ("tesk::OpenRepository"). A key binding produces one; it is
// dispatched from the focused element to the root, then to the app's global listeners.
//
//   struct OpenRepository : ui::UnitAction<OpenRepository> {
//       static constexpr std::string_view kName = "tesk::OpenRepository";
//   };

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace tesk::ui {

class Action {
public:
    virtual ~Action() = default;
    virtual std::string_view name() const = 0;
    virtual std::unique_ptr<Action> clone() const = 0;
    // Two unit actions are equal when they are of the same type.
    virtual bool equals(const Action& other) const { return name() == other.name(); }
};

template <class Derived>
class UnitAction : public Action {
public:
    std::string_view name() const override { return Derived::kName; }
    std::unique_ptr<Action> clone() const override { return std::make_unique<Derived>(); }
};

// A unit action named by a literal, for actions that need no type of their own:
//   using Quit = ui::NamedAction<"tesk::Quit">;
template <std::size_t N>
struct ActionName {
    char text[N];
    constexpr ActionName(const char (&s)[N]) {
        for (std::size_t i = 0; i < N; ++i) text[i] = s[i];
    }
};

template <ActionName Name>
struct NamedAction : UnitAction<NamedAction<Name>> {
    static constexpr std::string_view kName{Name.text, sizeof(Name.text) - 1};
};

// Builds actions by name (for key maps read from text).
class ActionRegistry {
public:
    template <class T>
    void add() {
        m_builders[std::string(T::kName)] = [] { return std::make_unique<T>(); };
    }
    std::unique_ptr<Action> build(std::string_view name) const;
    bool contains(std::string_view name) const { return m_builders.contains(std::string(name)); }

private:
    std::map<std::string, std::function<std::unique_ptr<Action>()>, std::less<>> m_builders;
};

}  // namespace tesk::ui
