/*
 * Small value types for points, sizes, rectangles, and values per side or per corner, each
 * compared field by field. A rectangle stores only an origin and a size; its edges are computed on
 * demand, so moving it keeps its extent. Hit tests and clipping build on those computed edges.
 */
#pragma once
// Geometry in logical pixels (f32). Device pixels = logical pixels × the window's scale factor.

#include <algorithm>
#include <cmath>

namespace tesk::ui {

struct Point {
    float x = 0;
    float y = 0;
    friend bool operator==(const Point&, const Point&) = default;
    Point operator+(Point o) const { return {x + o.x, y + o.y}; }
    Point operator-(Point o) const { return {x - o.x, y - o.y}; }
};

struct Size {
    float width = 0;
    float height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// An axis-aligned rectangle: origin is the top-left corner.
struct Bounds {
    Point origin;
    Size size;
    friend bool operator==(const Bounds&, const Bounds&) = default;

    static Bounds from_xywh(float x, float y, float w, float h) { return {{x, y}, {w, h}}; }
    float left() const { return origin.x; }
    float top() const { return origin.y; }
    float right() const { return origin.x + size.width; }
    float bottom() const { return origin.y + size.height; }
    Point center() const { return {origin.x + size.width / 2, origin.y + size.height / 2}; }
    // The negated comparisons make a NaN extent count as empty, along with zero and negative ones.
    bool empty() const { return !(size.width > 0) || !(size.height > 0); }
    // Half-open: the right and bottom edges belong to the neighbour.
    bool contains(Point p) const { return p.x >= left() && p.x < right() && p.y >= top() && p.y < bottom(); }
    // Closed on all four sides, unlike the point test, so a rectangle contains itself.
    bool contains(const Bounds& b) const {
        return b.left() >= left() && b.top() >= top() && b.right() <= right() && b.bottom() <= bottom();
    }
    Bounds intersect(const Bounds& b) const {
        float l = std::max(left(), b.left()), t = std::max(top(), b.top());
        float r = std::min(right(), b.right()), btm = std::min(bottom(), b.bottom());
        // Clamping keeps disjoint input from giving a negative size: spans 0..10 and 20..30 give l
        // = 20, r = 10 and width 0.
        return {{l, t}, {std::max(0.0f, r - l), std::max(0.0f, btm - t)}};
    }
    // Rectangles that merely share an edge do not intersect, because the overlap has zero width or
    // height.
    bool intersects(const Bounds& b) const { return !intersect(b).empty(); }
    Bounds offset(Point d) const { return {origin + d, size}; }
};

template <class T>
struct Edges {
    T top{};
    T right{};
    T bottom{};
    T left{};
    friend bool operator==(const Edges&, const Edges&) = default;
    static Edges all(T v) { return {v, v, v, v}; }
};

struct Corners {
    float top_left = 0;
    float top_right = 0;
    float bottom_right = 0;
    float bottom_left = 0;
    friend bool operator==(const Corners&, const Corners&) = default;
    static Corners all(float v) { return {v, v, v, v}; }
};

}  // namespace tesk::ui
