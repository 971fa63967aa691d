/*
 * Turns colours, paddings and rectangles into flat JSON arrays and back, through the to_json and
 * from_json overloads that nlohmann::json finds by argument type. Reading also takes a hex text
 * for a colour and a single number for a padding; a wrong shape throws a type_error.
 */
#include "ui/Json.h"

namespace ui {

void to_json(nlohmann::json& j, const Color& c) { j = nlohmann::json::array({c.r, c.g, c.b, c.a}); }

void from_json(const nlohmann::json& j, Color& c) {
    if (j.is_string()) {
        auto parsed = Color::fromHex(j.get<std::string>());
        if (!parsed) throw nlohmann::json::type_error::create(302, "colour is not RRGGBB or RRGGBBAA", &j);
        c = *parsed;
        return;
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4))
        throw nlohmann::json::type_error::create(302, "colour must be a text or 3 or 4 numbers", &j);
    // Three numbers give an opaque colour: [1, 0, 0] reads as {1, 0, 0, 1}.
    c = {j.at(0).get<float>(), j.at(1).get<float>(), j.at(2).get<float>(), j.size() == 4 ? j.at(3).get<float>() : 1.0f};
}

void to_json(nlohmann::json& j, const RectOffset& o) { j = nlohmann::json::array({o.left, o.right, o.top, o.bottom}); }

void from_json(const nlohmann::json& j, RectOffset& o) {
    // One number stands for four equal sides: 8 reads as {8, 8, 8, 8}.
    if (j.is_number()) {
        float v = j.get<float>();
        o = {v, v, v, v};
        return;
    }
    if (!j.is_array() || j.size() != 4) throw nlohmann::json::type_error::create(302, "padding must be 4 numbers", &j);
    o = {j.at(0).get<float>(), j.at(1).get<float>(), j.at(2).get<float>(), j.at(3).get<float>()};
}

void to_json(nlohmann::json& j, const Rect& r) { j = nlohmann::json::array({r.x, r.y, r.width, r.height}); }

void from_json(const nlohmann::json& j, Rect& r) {
    if (!j.is_array() || j.size() != 4) throw nlohmann::json::type_error::create(302, "rect must be 4 numbers", &j);
    r = {j.at(0).get<float>(), j.at(1).get<float>(), j.at(2).get<float>(), j.at(3).get<float>()};
}

} // namespace ui
