#pragma once
// Turns path commands (move, line, cubic Bézier, circular arc, close) into polylines fine enough
// that no chord strays more than a quarter of a device pixel from the curve.

#include <vector>

namespace tesk::platform::gl {

struct PointF {
    float x = 0;
    float y = 0;
};

struct Polyline {
    std::vector<PointF> points;
    bool closed = false;
};

class PathFlattener {
public:
    explicit PathFlattener(float tolerance = 0.25f) : m_tolerance(tolerance) {}

    void move_to(PointF p);
    void line_to(PointF p);
    void cubic_to(PointF c1, PointF c2, PointF p);
    // A circular arc around `centre` from `start_angle` to `end_angle` (radians, y down, so
    // positive angles turn clockwise on screen); a line joins the current point to its start.
    void arc(PointF centre, float radius, float start_angle, float end_angle);
    void close();

    // The finished polylines; the flattener is empty afterwards.
    std::vector<Polyline> take();

private:
    void start_if_needed();
    float m_tolerance;
    std::vector<Polyline> m_done;
    Polyline m_current;
    bool m_open = false;
};

}  // namespace tesk::platform::gl
