/*
 * Gives the engine's ComponentTypes table a name for the component types of both widget families,
 * the UI-prefixed ones and the Canvas ones. The work happens in the initialiser of a
 * function-local static, so callers may ask for it repeatedly without adding the types twice. It
 * has to run before code that looks these types up by name.
 */
#include "ui/Register.h"

#include "EnumJson.h"

#include <engine/Schema.h>

namespace ui {

void registerComponentTypes() {
    // C++ initialises a local static once, on the first pass through this line, and makes other
    // threads wait until that is finished. The flag itself carries no information; it exists so
    // that the lambda has something to initialise.
    static const bool done = [] {
        using engine::ComponentTypes;
        // The string is the name the type is registered under and is separate from the C++
        // identifier, so renaming a class leaves the registered name as it was until the string
        // changes too.
        ComponentTypes::add<UIRoot>("UIRoot");
        ComponentTypes::add<UICamera>("UICamera");
        ComponentTypes::add<UIWidget>("UIWidget");
        ComponentTypes::add<UILabel>("UILabel");
        ComponentTypes::add<UISprite>("UISprite");
        ComponentTypes::add<UISlicedSprite>("UISlicedSprite");
        ComponentTypes::add<UIPanel>("UIPanel");
        ComponentTypes::add<UICollider>("UICollider");
        ComponentTypes::add<UIButton>("UIButton");
        ComponentTypes::add<UIButtonMessage>("UIButtonMessage");
        ComponentTypes::add<UIInput>("UIInput");
        ComponentTypes::add<UIToggle>("UIToggle");
        ComponentTypes::add<UIPopupList>("UIPopupList");
        ComponentTypes::add<UIScrollBar>("UIScrollBar");
        ComponentTypes::add<UIDraggableCamera>("UIDraggableCamera");
        ComponentTypes::add<UIDragCamera>("UIDragCamera");
        ComponentTypes::add<UIGrid>("UIGrid");
        ComponentTypes::add<UITable>("UITable");
        ComponentTypes::add<RectTransform>("RectTransform");
        ComponentTypes::add<Canvas>("Canvas");
        ComponentTypes::add<CanvasScaler>("CanvasScaler");
        ComponentTypes::add<CanvasGroup>("CanvasGroup");
        ComponentTypes::add<GraphicRaycaster>("GraphicRaycaster");
        ComponentTypes::add<Text>("Text");
        ComponentTypes::add<Image>("Image");
        ComponentTypes::add<RawImage>("RawImage");
        ComponentTypes::add<ScreenImage>("ScreenImage");
        ComponentTypes::add<Shadow>("Shadow");
        ComponentTypes::add<Outline>("Outline");
        ComponentTypes::add<Button>("Button");
        ComponentTypes::add<InputField>("InputField");
        ComponentTypes::add<Toggle>("Toggle");
        ComponentTypes::add<Scrollbar>("Scrollbar");
        ComponentTypes::add<Slider>("Slider");
        ComponentTypes::add<Dropdown>("Dropdown");
        ComponentTypes::add<ScrollRect>("ScrollRect");
        ComponentTypes::add<LayoutElement>("LayoutElement");
        ComponentTypes::add<HorizontalLayoutGroup>("HorizontalLayoutGroup");
        ComponentTypes::add<VerticalLayoutGroup>("VerticalLayoutGroup");
        ComponentTypes::add<GridLayoutGroup>("GridLayoutGroup");
        ComponentTypes::add<ContentSizeFitter>("ContentSizeFitter");
        return true;
    }();
    (void)done;
}

} // namespace ui
