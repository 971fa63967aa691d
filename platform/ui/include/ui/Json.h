/*
 * Lets nlohmann::json read and write the UI value types directly: the struct conversions are
 * declared here and defined elsewhere, while the enum ones are generated in place from name
 * tables. The library finds both by argument-dependent lookup, so they must stay in namespace ui
 * beside their types.
 */
#pragma once

// JSON forms of the UI value types for templates: colours as "RRGGBB", "RRGGBBAA" or [r, g, b, a]
// (0..1), offsets as [left, right, top, bottom], enums by name.

#include "ui/Color.h"
#include "ui/Geometry.h"
#include "ui/LayoutMath.h"

#include <engine/Json.h>

namespace ui {

void to_json(nlohmann::json& j, const Color& c);
// Fills an object that already exists, so j.get<Color>() first default-constructs one and then
// calls this.
void from_json(const nlohmann::json& j, Color& c);
void to_json(nlohmann::json& j, const RectOffset& o);
void from_json(const nlohmann::json& j, RectOffset& o);
void to_json(nlohmann::json& j, const Rect& r);
void from_json(const nlohmann::json& j, Rect& r);

// A name or value not in the table raises no error but falls back to the first pair, so the order
// matters: "Middle" reads as UpperLeft. A new enumerator needs its own pair, or it is written as
// "UpperLeft".
NLOHMANN_JSON_SERIALIZE_ENUM(TextAnchor, {{TextAnchor::UpperLeft, "UpperLeft"}, {TextAnchor::UpperCenter, "UpperCenter"},
                                          {TextAnchor::UpperRight, "UpperRight"}, {TextAnchor::MiddleLeft, "MiddleLeft"},
                                          {TextAnchor::MiddleCenter, "MiddleCenter"}, {TextAnchor::MiddleRight, "MiddleRight"},
                                          {TextAnchor::LowerLeft, "LowerLeft"}, {TextAnchor::LowerCenter, "LowerCenter"},
                                          {TextAnchor::LowerRight, "LowerRight"}})
NLOHMANN_JSON_SERIALIZE_ENUM(Axis, {{Axis::Horizontal, "Horizontal"}, {Axis::Vertical, "Vertical"}})
NLOHMANN_JSON_SERIALIZE_ENUM(GridConstraint, {{GridConstraint::Flexible, "Flexible"},
                                              {GridConstraint::FixedColumnCount, "FixedColumnCount"},
                                              {GridConstraint::FixedRowCount, "FixedRowCount"}})
NLOHMANN_JSON_SERIALIZE_ENUM(GridCorner, {{GridCorner::UpperLeft, "UpperLeft"}, {GridCorner::UpperRight, "UpperRight"},
                                          {GridCorner::LowerLeft, "LowerLeft"}, {GridCorner::LowerRight, "LowerRight"}})

} // namespace ui
