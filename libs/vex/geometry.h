#pragma once
// Small value types for positions and areas: rectangles and points in ints,
// floats and doubles. A rectangle covers x .. x + width (exclusive) and
// y .. y + height. The empty rectangle is {0, 0, -1, -1}.

namespace vex {

struct DoubleRect;
struct FloatPoint;
struct DoublePoint;

struct IntRect {
    int x = 0;
    int y = 0;
    int width = -1;
    int height = -1;

    IntRect() = default;
    IntRect(int x_, int y_, int width_, int height_) : x(x_), y(y_), width(width_), height(height_) {}

    bool operator==(const IntRect& other) const = default;

    int Right() const { return x + width; }
    int Bottom() const { return y + height; }

    // Moves the edges outward by the given amounts (negative values move them inward).
    void Inflate(int left, int top, int right, int bottom);

    // Becomes the overlap of both rectangles. Rectangles that only touch, or
    // do not meet at all, leave {0, 0, 0, 0} (not the empty value).
    void Intersect(const IntRect& other);

    static IntRect Intersection(const IntRect& a, const IntRect& b);
};

struct FloatRect {
    float x = 0.0f;
    float y = 0.0f;
    float width = -1.0f;
    float height = -1.0f;

    FloatRect() = default;
    FloatRect(float x_, float y_, float width_, float height_) : x(x_), y(y_), width(width_), height(height_)
    {}
    explicit FloatRect(const DoubleRect& r);

    bool operator==(const FloatRect& other) const = default;

    // Same rule as IntRect::Intersect.
    void Intersect(const FloatRect& other);
};

struct DoubleRect {
    double x = 0.0;
    double y = 0.0;
    double width = -1.0;
    double height = -1.0;

    DoubleRect() = default;
    DoubleRect(double x_, double y_, double width_, double height_)
        : x(x_), y(y_), width(width_), height(height_)
    {}

    bool operator==(const DoubleRect& other) const = default;
};

struct IntPoint {
    int x = 0;
    int y = 0;

    IntPoint() = default;
    IntPoint(int x_, int y_) : x(x_), y(y_) {}
    // Each coordinate truncated toward zero.
    explicit IntPoint(const FloatPoint& p);

    bool operator==(const IntPoint& other) const = default;
};

struct FloatPoint {
    float x = 0.0f;
    float y = 0.0f;

    FloatPoint() = default;
    FloatPoint(double x_, double y_) : x(static_cast<float>(x_)), y(static_cast<float>(y_)) {}
    explicit FloatPoint(const DoublePoint& p);

    bool operator==(const FloatPoint& other) const = default;
};

// The factor is narrowed to float first, then multiplies each coordinate.
FloatPoint operator*(const FloatPoint& p, double factor);
FloatPoint operator-(const FloatPoint& a, const FloatPoint& b);

struct DoublePoint {
    double x = 0.0;
    double y = 0.0;

    DoublePoint() = default;
    DoublePoint(double x_, double y_) : x(x_), y(y_) {}

    bool operator==(const DoublePoint& other) const = default;
};

}  // namespace vex
