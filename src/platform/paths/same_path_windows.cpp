#include "platform/paths/same_path.hpp"

#include <windows.h>

namespace tesk::platform {

bool same_path(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::filesystem::path left = a;
    std::filesystem::path right = b;
    left.make_preferred();
    right.make_preferred();
    auto l = left.begin();
    auto r = right.begin();
    for (; l != left.end() && r != right.end(); ++l, ++r) {
        const std::wstring& x = l->native();
        const std::wstring& y = r->native();
        if (CompareStringOrdinal(x.c_str(), static_cast<int>(x.size()), y.c_str(), static_cast<int>(y.size()), TRUE) !=
            CSTR_EQUAL) {
            return false;
        }
    }
    return l == left.end() && r == right.end();
}

}  // namespace tesk::platform
