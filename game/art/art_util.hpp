#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/render/color.hpp"
#include "engine/render/painter.hpp"

// Drawing helpers shared by the art files.
namespace wumble::art {

// A drawing scale kept to 0.05..8; zero, negative and not-a-number scales draw at 1.
[[nodiscard]] float SaneScale(float scale);

// Hue in degrees (any value, wrapped), saturation and value in 0..1.
[[nodiscard]] engine::Color Hsv(float hueDegrees, float saturation, float value,
                                float alpha = 1.0f);
// Mixes towards white (amount > 0) or black (amount < 0).
[[nodiscard]] engine::Color Shade(engine::Color c, float amount);

// A closed outline as points, so it can be filled and then stroked as a soft outline.
[[nodiscard]] engine::Path PolygonPath(std::span<const engine::Vec2> points);

// Fill then outline; the outline straddles the edge.
void FillOutlined(engine::Painter& p, std::span<const engine::Vec2> points,
                  const engine::Paint& fill, engine::Color outline, float outlineWidth);

// A four-pointed twinkle centred on `c`.
void Sparkle(engine::Painter& p, engine::Vec2 c, float radius, engine::Color color);
// A five-pointed star.
[[nodiscard]] std::vector<engine::Vec2> StarPoints(engine::Vec2 c, float outer, float inner,
                                                   int points = 5, float rotationDegrees = -90.0f);
// Points of an ellipse arc (angles in degrees, screen-clockwise), for strokes.
[[nodiscard]] std::vector<engine::Vec2> ArcPoints(engine::Vec2 c, float rx, float ry,
                                                  float fromDegrees, float toDegrees,
                                                  int segments = 24);

// Digits 0-9 drawn as rounded strokes, `height` user units tall, left edge at `origin.x`,
// vertical centre at `origin.y`. Other characters are skipped. Returns the width drawn.
float DrawDigits(engine::Painter& p, std::string_view text, engine::Vec2 origin, float height,
                 float strokeWidth, engine::Color color);
// The width DrawDigits would use.
[[nodiscard]] float DigitsWidth(std::string_view text, float height);

}  // namespace wumble::art
