/*
 * Shows a news text as a panel of text and picture rows. fetch downloads the text, show parks it
 * in pendingText and instantiates the panel, and the panel's start hands it to InitData, which
 * cuts it into records and builds a row for each known kind. Pictures arrive later through a
 * routine, and the row parent is laid out anew at the end of the frame. The first live panel is
 * kept in the static instance, which hosts the routines and is what Close destroys.
 */
#include "core/NewsFeed.h"

#include "core/AssetLoaderUI.h"
#include "core/RemoteContent.h"
#include "core/ZELUtil.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Routine.h"
#include "engine/web/WebServices.h"
#include "ui/Graphics.h"
#include "ui/Register.h"
#include "ui/ZELText.h"

#include <charconv>
#include <vector>

namespace game {

engine::Ref<NewsFeed> NewsFeed::instance;
std::string NewsFeed::pendingText;
std::function<void()> NewsFeed::onClosed;

void registerRemoteContentTypes() {
    // The static initialiser runs its lambda on the first call only; later calls find the flag set
    // and register nothing twice.
    static const bool once = [] {
        ZELUtil::registerTypes();
        ui::registerComponentTypes();
        engine::ComponentTypes::add<AssetLoaderUI>("AssetLoaderUI");
        engine::ComponentTypes::add<NewsFeed>("NewsFeed");
        return true;
    }();
    (void)once;
}

namespace {

// Left to right, like splitting on a separator text: "a::::b" on ":::" gives "a" and ":b".
std::vector<std::string_view> split(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> parts;
    // Empty parts are kept: "a:::" on ":::" gives "a" and an empty part. The result therefore
    // holds at least one part, and at least two when the separator occurs.
    for (std::size_t from = 0;;) {
        const std::size_t at = text.find(separator, from);
        if (at == std::string_view::npos) {
            parts.push_back(text.substr(from));
            return parts;
        }
        parts.push_back(text.substr(from, at - from));
        from = at + separator.size();
    }
}

// Address and image come by value, since the routine goes on after its caller has returned and
// must own both.
engine::Routine loadPicture(std::string address, engine::Ref<ui::Image> image) {
    engine::WebServices* web = engine::WebServices::currentOrNull();
    if (!web)
        co_return;
    auto request = web->getTexture(address);
    co_await request;
    // Looked up after the wait: the panel may have been closed during the download.
    ui::Image* target = image.get();
    if (!target)
        co_return;
    if (!request->succeeded() || !request->texture()) {
        engine::Log::warning("News picture could not be loaded: " + request->error());
        co_return;
    }
    const auto& texture = *request->texture();
    target->sprite = ui::Sprite::create(address, ui::Rect{0, 0, float(texture.width), float(texture.height)}, {0, 0});
}

} // namespace

NewsFeed* NewsFeed::show(std::string_view text) {
    if (text.empty())
        return nullptr;
    registerRemoteContentTypes();
    // Set before the template is instantiated, because start takes the text from here.
    pendingText = std::string(text);
    engine::GameObject* go = engine::Engine::current().instantiate(TEMPLATE_PATH);
    NewsFeed* panel = go ? go->getComponent<NewsFeed>() : nullptr;
    if (!panel)
        engine::Log::warningf("{} is missing", TEMPLATE_PATH);
    return panel;
}

void NewsFeed::start() {
    if (!instance)
        instance = this;
    engine::GameObject* parent = contentParent.get();
    if (!parent) {
        engine::Log::warning("News panel without a row parent");
        return;
    }
    InitData(pendingText, *parent);
}

void NewsFeed::InitData(std::string_view text, engine::GameObject& parent) {
    // Records are cut on ":::" first and fields on "::" afterwards:
    // "TXT::Hi:::IMG::pic::120-80::align-left" becomes a text record and a picture record. Cutting
    // on "::" first would break the record separators apart.
    if (text.find(":::") != std::string_view::npos) {
        for (std::string_view record : split(text, ":::")) {
            if (record.starts_with("TXT"))
                CreateTextualData(record, parent);
            else if (record.starts_with("IMG"))
                CreateGraphicalData(record, parent);
        }
    } else {
        CreateTextualData(text, parent);
    }
    RefreshScrollView(parent);
}

void NewsFeed::CreateTextualData(std::string_view record, engine::GameObject& parent) {
    engine::GameObject* row = engine().instantiate(TEXT_ROW_PATH, &parent.transform());
    ZELText* label = row ? row->getComponentInChildren<ZELText>(true) : nullptr;
    if (!label) {
        engine::Log::warningf("{} is missing its text", TEXT_ROW_PATH);
        return;
    }
    // The second field is shown, so "TXT::Hi" gives "Hi" and anything after a further "::" is
    // dropped; without "::" the record appears as it is.
    const std::string_view shown = record.find("::") != std::string_view::npos ? split(record, "::")[1] : record;
    label->setText(std::string(shown));
}

void NewsFeed::CreateGraphicalData(std::string_view record, engine::GameObject& parent) {
    const auto fields = split(record, "::");
    if (fields.size() < 4) {
        engine::Log::warning("News picture record with too few fields skipped");
        return;
    }
    const std::string address(fields[1]);
    const std::string_view size = fields[2];
    const std::string_view alignment = fields[3];
    const auto dash = size.find('-');
    float height = 0;
    // Only the part after the dash counts: "120-80" gives height 80. Without a dash the number is
    // empty and the record is skipped.
    const std::string_view number = dash == std::string_view::npos ? std::string_view{} : size.substr(dash + 1);
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), height);
    // The whole rest must be a number, so "120-80px" is refused. This is settled before the row is
    // instantiated, so a bad record leaves no empty row.
    if (number.empty() || ec != std::errc() || end != number.data() + number.size()) {
        engine::Log::warning("News picture record without a height skipped");
        return;
    }

    engine::GameObject* row = engine().instantiate(IMAGE_ROW_PATH, &parent.transform());
    engine::Transform* imageObject = row ? row->transform().find("Image") : nullptr;
    ui::Image* image = imageObject ? imageObject->gameObject().getComponent<ui::Image>() : nullptr;
    ui::RectTransform* imageRect = imageObject ? imageObject->gameObject().getComponent<ui::RectTransform>() : nullptr;
    ui::RectTransform* rowRect = row ? row->getComponent<ui::RectTransform>() : nullptr;
    if (!image || !imageRect || !rowRect) {
        engine::Log::warningf("{} is missing its image", IMAGE_ROW_PATH);
        return;
    }

    // An unknown alignment leaves the template's own anchors in place.
    std::optional<float> anchor;
    if (alignment == "align-left")
        anchor = 0.0f;
    else if (alignment == "align-right")
        anchor = 1.0f;
    else if (alignment == "align-center")
        anchor = 0.5f;
    if (anchor) {
        // Anchors and pivot share one x value, so the picture's left edge, right edge or middle
        // sits on the same edge or middle of its row.
        imageRect->setAnchorMin({*anchor, 0});
        imageRect->setAnchorMax({*anchor, 1});
        imageRect->setPivot({*anchor, 0.5f});
        imageRect->setAnchoredPosition({0, 0});
    }
    rowRect->setSizeWithCurrentAnchors(ui::Axis::Horizontal, imageRect->size().x);
    rowRect->setSizeWithCurrentAnchors(ui::Axis::Vertical, height);

    NewsFeed* host = instance.get() ? instance.get() : this;
    host->startRoutine(loadPicture(address, engine::Ref<ui::Image>(image)));
}

void NewsFeed::RefreshScrollView(engine::GameObject& parent) {
    NewsFeed* host = instance.get() ? instance.get() : this;
    engine::Ref<engine::GameObject> target(&parent);
    // The target goes in as a parameter, which the coroutine copies into its own frame; a capture
    // would die with this temporary lambda before the routine resumes.
    host->startRoutine([](engine::Ref<engine::GameObject> target) -> engine::Routine {
        co_await engine::endOfFrame();
        if (engine::GameObject* p = target.get()) {
            // Off and on again makes the layout be built anew with the rows in it.
            p->setActive(false);
            p->setActive(true);
        }
    }(target));
}

void NewsFeed::Close() {
    // The listener is told while the panel still exists; the destruction follows.
    if (onClosed)
        onClosed();
    if (NewsFeed* live = instance.get())
        engine().destroy(&live->gameObject());
    else
        engine().destroy(&gameObject());
}

bool NewsFeed::onMessage(std::string_view message, const engine::MessageArg&) {
    if (message == "Close") {
        Close();
        return true;
    }
    return false;
}

void NewsFeed::fetch(std::string address, std::function<void(const std::string&)> onText, std::function<void()> onNone) {
    // Without a news address or a way to download it there is no news to wait for. A download that fails
    // for good ends in the text downloads' blocking quit message, like every other text.
    if (address.empty() || !ZELUtil::getInstance() || !engine::WebServices::currentOrNull()) {
        if (onNone) onNone();
        return;
    }
    RemoteContent::downloadText(std::move(address), std::move(onText));
}

void NewsFeed::resetRun() {
    instance.reset();
    pendingText.clear();
    onClosed = nullptr;
}

} // namespace game
