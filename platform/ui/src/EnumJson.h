/*
 * Gives the UI enums their JSON names and teaches the engine's field schemas to load and save
 * event calls. The enum macros generate to_json and from_json functions, which the JSON library
 * finds through the enum's namespace, so they have to stay inside ui. The codecs specialise an
 * engine template and therefore sit in engine. An event is handled as a list whose entries go one
 * by one through the codec for a single call, with the same context passed along for resolving
 * targets. A source file that describes fields of these types needs this header before the schema
 * code is instantiated.
 */
#pragma once

// JSON names of the UI enums, for the template schemas.

#include "ui/Canvas.h"
#include "ui/Controls.h"
#include "ui/Graphics.h"
#include "ui/Json.h"
#include "ui/Layout.h"
#include "ui/Toolkit.h"
#include "ui/ToolkitControls.h"

namespace ui {

// The strings are the stored format, so renaming one breaks existing data. With this macro the
// first pair is also the fallback in both directions: an unknown name such as "Centre" loads as
// TopLeft without an error, and an enum value without a pair is saved as "TopLeft". A new enum
// value therefore needs its pair here, and the order of the first entry matters in each table
// below.
NLOHMANN_JSON_SERIALIZE_ENUM(Pivot, {{Pivot::TopLeft, "TopLeft"}, {Pivot::Top, "Top"}, {Pivot::TopRight, "TopRight"},
                                     {Pivot::Left, "Left"}, {Pivot::Center, "Center"}, {Pivot::Right, "Right"},
                                     {Pivot::BottomLeft, "BottomLeft"}, {Pivot::Bottom, "Bottom"},
                                     {Pivot::BottomRight, "BottomRight"}})
NLOHMANN_JSON_SERIALIZE_ENUM(SpriteType, {{SpriteType::Simple, "Simple"}, {SpriteType::Sliced, "Sliced"},
                                          {SpriteType::Tiled, "Tiled"}, {SpriteType::Filled, "Filled"}})
NLOHMANN_JSON_SERIALIZE_ENUM(Clipping, {{Clipping::None, "None"}, {Clipping::AlphaClip, "AlphaClip"},
                                        {Clipping::SoftClip, "SoftClip"}})
NLOHMANN_JSON_SERIALIZE_ENUM(MessageTrigger, {{MessageTrigger::OnClick, "OnClick"}, {MessageTrigger::OnMouseOver, "OnMouseOver"},
                                              {MessageTrigger::OnMouseOut, "OnMouseOut"}, {MessageTrigger::OnPress, "OnPress"},
                                              {MessageTrigger::OnRelease, "OnRelease"},
                                              {MessageTrigger::OnDoubleClick, "OnDoubleClick"}})
NLOHMANN_JSON_SERIALIZE_ENUM(UIGrid::Arrangement, {{UIGrid::Arrangement::Horizontal, "Horizontal"},
                                                   {UIGrid::Arrangement::Vertical, "Vertical"}})
NLOHMANN_JSON_SERIALIZE_ENUM(UITable::Direction, {{UITable::Direction::Down, "Down"}, {UITable::Direction::Up, "Up"}})
NLOHMANN_JSON_SERIALIZE_ENUM(RenderMode, {{RenderMode::ScreenSpaceOverlay, "ScreenSpaceOverlay"},
                                          {RenderMode::ScreenSpaceCamera, "ScreenSpaceCamera"},
                                          {RenderMode::WorldSpace, "WorldSpace"}})
NLOHMANN_JSON_SERIALIZE_ENUM(CanvasScaler::ScaleMode, {{CanvasScaler::ScaleMode::ConstantPixelSize, "ConstantPixelSize"},
                                                       {CanvasScaler::ScaleMode::ScaleWithScreenSize, "ScaleWithScreenSize"}})
NLOHMANN_JSON_SERIALIZE_ENUM(FontStyle, {{FontStyle::Normal, "Normal"}, {FontStyle::Bold, "Bold"}, {FontStyle::Italic, "Italic"},
                                         {FontStyle::BoldAndItalic, "BoldAndItalic"}})
NLOHMANN_JSON_SERIALIZE_ENUM(Image::Type, {{Image::Type::Simple, "Simple"}, {Image::Type::Sliced, "Sliced"},
                                           {Image::Type::Tiled, "Tiled"}, {Image::Type::Filled, "Filled"}})
NLOHMANN_JSON_SERIALIZE_ENUM(InputField::ContentType, {{InputField::ContentType::Standard, "Standard"},
                                                       {InputField::ContentType::Alphanumeric, "Alphanumeric"},
                                                       {InputField::ContentType::IntegerNumber, "IntegerNumber"},
                                                       {InputField::ContentType::DecimalNumber, "DecimalNumber"},
                                                       {InputField::ContentType::EmailAddress, "EmailAddress"},
                                                       {InputField::ContentType::Password, "Password"},
                                                       {InputField::ContentType::Pin, "Pin"}})
NLOHMANN_JSON_SERIALIZE_ENUM(Scrollbar::Direction, {{Scrollbar::Direction::LeftToRight, "LeftToRight"},
                                                    {Scrollbar::Direction::RightToLeft, "RightToLeft"},
                                                    {Scrollbar::Direction::BottomToTop, "BottomToTop"},
                                                    {Scrollbar::Direction::TopToBottom, "TopToBottom"}})
NLOHMANN_JSON_SERIALIZE_ENUM(ContentSizeFitter::FitMode, {{ContentSizeFitter::FitMode::Unconstrained, "Unconstrained"},
                                                          {ContentSizeFitter::FitMode::MinSize, "MinSize"},
                                                          {ContentSizeFitter::FitMode::PreferredSize, "PreferredSize"}})

} // namespace ui

namespace engine {

// A template call: {"target": "<path in the tree>", "message": "onOkClicked"}, or
// {"targetName": "Main Camera", "message": "doGuestSignIn"} for an object elsewhere in the scene.
template <>
struct FieldCodec<ui::MessageCall> {
    // Fills a local call and assigns it last, so an exception leaves v as it was. The message is
    // required, and at() throws when it is missing; both target keys are optional and keep their
    // defaults when absent.
    static void read(ui::MessageCall& v, const nlohmann::json& j, const FieldContext& ctx) {
        ui::MessageCall c;
        if (j.contains("target")) FieldCodec<Ref<GameObject>>::read(c.target, j.at("target"), ctx);
        if (j.contains("targetName")) c.targetName = j.at("targetName").get<std::string>();
        c.message = j.at("message").get<std::string>();
        v = std::move(c);
    }
    // Writes the target keys only when they are set, matching what read() treats as optional. A
    // call without either is just {"message": "onOkClicked"}.
    static nlohmann::json write(const ui::MessageCall& v, const FieldContext& ctx) {
        nlohmann::json out{{"message", v.message}};
        if (v.target) out["target"] = FieldCodec<Ref<GameObject>>::write(v.target, ctx);
        if (!v.targetName.empty()) out["targetName"] = v.targetName;
        return out;
    }
};

// An event's template calls, as a list of calls; code listeners are not saved.
template <class... Args>
struct FieldCodec<ui::Event<Args...>> {
    // Parses the whole list before touching the event, so one bad entry throws and the old calls
    // remain.
    static void read(ui::Event<Args...>& v, const nlohmann::json& j, const FieldContext& ctx) {
        std::vector<ui::MessageCall> out;
        for (const auto& e : j) {
            ui::MessageCall c;
            FieldCodec<ui::MessageCall>::read(c, e, ctx);
            out.push_back(std::move(c));
        }
        // Loading replaces the calls instead of adding to them, and keeps the order of the list.
        // An empty list or a JSON null leaves the event without calls.
        v.clearCalls();
        for (auto& c : out) v.addCall(std::move(c));
    }
    static nlohmann::json write(const ui::Event<Args...>& v, const FieldContext& ctx) {
        // Created as an array explicitly, because a default JSON value is null and an event
        // without calls should be saved as an empty list.
        auto out = nlohmann::json::array();
        for (const auto& c : v.calls()) out.push_back(FieldCodec<ui::MessageCall>::write(c, ctx));
        return out;
    }
};

} // namespace engine
