/*
 * Turns a live UI tree into indented text, with one line for a widget a player could see or use,
 * so that a screen can be read or compared as a string. The engine overload finds the outermost UI
 * roots and hands them to the single-root overload, which prints a header and sends the children
 * through the recursive walk. The walk decides what is hidden and how deep a line sits, while
 * describeObject decides what an object says about itself. Nothing is kept between calls; the
 * output string is passed down by reference and grows in tree order.
 */
#include "ui/UiDump.h"

#include "ui/Canvas.h"
#include "ui/Controls.h"
#include "ui/Graphics.h"
#include "ui/TextMetrics.h"
#include "ui/Toolkit.h"
#include "ui/ToolkitControls.h"

#include <engine/Engine.h>

#include <fmt/format.h>

namespace ui {

namespace {

using engine::GameObject;

// Keeps a dumped value on a single line: a label holding a line break prints a literal \n, and an
// inner quote is escaped so it can't be taken for the closing one.
std::string q(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '\n') out += "\\n";
        else if (c == '"') out += "\\\"";
        else out += c;
    }
    return out + "\"";
}

// The small threshold rather than zero treats a graphic faded to almost nothing as hidden; walk
// uses the same 0.001 for groups and panels.
bool graphicShows(const Graphic& g) { return g.isActiveAndEnabled() && g.finalAlpha() > 0.001f; }

// The lines one object adds (widgets the player can see, controls with their state).
std::vector<std::string> describeObject(GameObject& o) {
    // An object may add several lines, one for each kind of component it carries, or none. The
    // checks run in a fixed order, so the same tree gives lines in the same order.
    std::vector<std::string> lines;
    const std::string& name = o.name();
    if (auto* cam = o.getComponent<UICamera>(); cam && !cam->enabled()) lines.push_back(fmt::format("camera {} [no input]", name));
    if (auto* rc = o.getComponent<GraphicRaycaster>(); rc && !rc->enabled()) lines.push_back(fmt::format("canvas {} [no input]", name));
    // With both components enabled only the UIButton line is printed. A missing or disabled
    // UIButton falls through to the UIButtonMessage, whose line names the function it calls.
    if (auto* b = o.getComponent<UIButton>(); b && b->enabled())
        lines.push_back(fmt::format("button {}{}", name, b->isEnabled ? "" : " [disabled]"));
    else if (auto* m = o.getComponent<UIButtonMessage>(); m && m->enabled())
        lines.push_back(fmt::format("button {} -> {}", name, m->functionName));
    if (auto* in = o.getComponent<UIInput>(); in && in->enabled()) {
        // The password is masked before it is formatted, so the plain value never reaches the
        // dump.
        std::string v = in->isPassword ? text::masked(in->value()) : in->value();
        lines.push_back(fmt::format("input {}: {}{}", name, q(v), in->interactable ? "" : " [disabled]"));
    }
    if (auto* t = o.getComponent<UIToggle>(); t && t->enabled())
        lines.push_back(fmt::format("toggle {}: {}", name, t->value() ? "on" : "off"));
    if (auto* p = o.getComponent<UIPopupList>(); p && p->enabled())
        lines.push_back(fmt::format("popup {}: {} ({} items){}", name, q(p->value()), p->items.size(), p->isOpen() ? " [open]" : ""));
    if (auto* sb = o.getComponent<UIScrollBar>(); sb && sb->enabled()) lines.push_back(fmt::format("scrollbar {}: {}", name, sb->value()));
    if (auto* l = o.getComponent<UILabel>(); l && l->isVisible()) lines.push_back(fmt::format("label {}: {}", name, q(l->text())));
    if (auto* b = o.getComponent<Button>(); b && b->enabled())
        lines.push_back(fmt::format("button {}{}", name, b->isInteractable() ? "" : " [disabled]"));
    if (auto* f = o.getComponent<InputField>(); f && f->enabled())
        lines.push_back(fmt::format("input {}: {}{}", name, q(f->displayText()), f->isInteractable() ? "" : " [disabled]"));
    if (auto* t = o.getComponent<Toggle>(); t && t->enabled()) lines.push_back(fmt::format("toggle {}: {}", name, t->isOn() ? "on" : "off"));
    if (auto* d = o.getComponent<Dropdown>(); d && d->enabled())
        lines.push_back(fmt::format("dropdown {}: {} ({} items)", name, q(d->selectedText()), d->options().size()));
    if (auto* s = o.getComponent<Slider>(); s && s->enabled()) lines.push_back(fmt::format("slider {}: {}", name, s->value()));
    if (auto* s = o.getComponent<Scrollbar>(); s && s->enabled()) lines.push_back(fmt::format("scrollbar {}: {}", name, s->value()));
    // Text on the same object as an InputField is skipped, and the parent check below covers text
    // placed directly under one. Text nested deeper than that still gets its own line.
    if (auto* t = o.getComponent<Text>(); t && graphicShows(*t) && !o.getComponent<InputField>()) {
        // An input's own text line is already in the input's line.
        bool inInput = o.transform().parent() && o.transform().parent()->gameObject().getComponent<InputField>();
        if (!inInput) lines.push_back(fmt::format("text {}: {}", name, q(t->text())));
    }
    return lines;
}

// Appends the object's lines and then its children's, depth first. A return here drops the whole
// subtree, unlike the layer test below, which silences only the object itself.
void walk(GameObject& o, int depth, std::string& out) {
    if (!o.activeInHierarchy()) return;
    // A canvas group faded to nothing hides its subtree.
    if (auto* g = o.getComponent<CanvasGroup>(); g && g->enabled() && CanvasGroup::alphaFor(o) <= 0.001f) return;
    if (auto* p = o.getComponent<UIPanel>(); p && p->enabled() && p->finalAlpha() <= 0.001f) return;
    // Objects on a layer their camera does not draw are not seen.
    const UICamera* cam = UICamera::of(o);
    // An object on an undrawn layer yields no lines, but its children are still walked because
    // they may sit on another layer. Without a camera the object is described as usual.
    auto lines = cam && !cam->servesLayer(o.layer()) ? std::vector<std::string>{} : describeObject(o);
    for (const auto& l : lines) out += std::string(static_cast<std::size_t>(depth) * 2, ' ') + l + "\n";
    // Objects that print nothing add no indentation, so plain containers leave no gaps. A button
    // at depth 1 under two silent parents is still indented by two spaces, and its label by four.
    int next = lines.empty() ? depth : depth + 1;
    for (auto* child : o.transform().children()) walk(child->gameObject(), next, out);
}

// A Canvas counts only when it is a root canvas, so nested canvases don't start a dump of their
// own.
bool isUiRoot(const GameObject& o) {
    if (o.getComponent<UIRoot>()) return true;
    auto* c = o.getComponent<Canvas>();
    return c && c->isRootCanvas();
}

} // namespace

// The header stands at column zero; the root's own lines and those of its children both start two
// spaces in, since the children are walked from depth 1. An inactive root gives an empty string,
// without a header.
std::string dumpUi(engine::GameObject& root) {
    std::string out;
    if (!root.activeInHierarchy()) return out;
    // UIRoot wins when both components are present; "object" appears when a caller passes
    // something that is neither.
    const char* kind = root.getComponent<UIRoot>() ? "root" : root.getComponent<Canvas>() ? "canvas" : "object";
    out += fmt::format("{} {}\n", kind, root.name());
    auto lines = describeObject(root);
    for (const auto& l : lines) out += "  " + l + "\n";
    for (auto* child : root.transform().children()) walk(child->gameObject(), 1, out);
    return out;
}

// Joins the dumps of the outermost roots in the order the engine visits them. Climbing the parents
// keeps a nested root from being printed twice, once by itself and once inside its ancestor.
std::string dumpUi(engine::Engine& engine) {
    std::string out;
    engine.forEachObject([&](GameObject& o) {
        if (!isUiRoot(o)) return;
        // Only the outermost root of a tree; a root inside another is part of it.
        for (auto* t = o.transform().parent(); t; t = t->parent())
            if (isUiRoot(t->gameObject())) return;
        out += dumpUi(o);
    }, false);
    return out;
}

} // namespace ui
