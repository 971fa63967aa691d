#pragma once

#include "core/ZELObject.h"

#include <engine/Ref.h>
#include <engine/Schema.h>
#include <ui/Canvas.h>

#include <functional>
#include <string>
#include <string_view>

namespace game {

// The news panel (template "Marrowby/NewsFeed/NewsFeedUI"): rows of text and pictures from the news text.
//
// News text: records split by ":::", fields by "::". "TXT::text" is a text row; "IMG::address::w-height::
// align-left|align-right|align-center" a picture row of that height; other records are skipped. A text
// without ":::" is one text row as a whole.
class NewsFeed : public ZELObject {
public:
    static constexpr const char* TEMPLATE_PATH = "Marrowby/NewsFeed/NewsFeedUI";
    static constexpr const char* TEXT_ROW_PATH = "Marrowby/NewsFeed/TextualData";
    static constexpr const char* IMAGE_ROW_PATH = "Marrowby/NewsFeed/GraphicalData";

    engine::Ref<engine::GameObject> contentParent;
    engine::Ref<ui::RectTransform> newsFeedBody;

    static engine::Ref<NewsFeed> instance;
    static std::string pendingText;
    // Told when the player closes the panel (the start screen waits for it).
    static std::function<void()> onClosed;

    // Opens the panel for a non-empty text.
    static NewsFeed* show(std::string_view text);
    // Downloads the news text with the retries and host switches of every text download. `onNone` runs
    // at once when there is no address or no web access; a download that keeps failing ends in the
    // blocking quit message and neither runs.
    static void fetch(std::string address, std::function<void(const std::string&)> onText, std::function<void()> onNone);
    void InitData(std::string_view text, engine::GameObject& parent);
    void Close();

    void start() override;
    bool onMessage(std::string_view message, const engine::MessageArg& arg) override;
    static void describe(engine::Schema<NewsFeed>& s) {
        s.field("contentParent", &NewsFeed::contentParent).field("newsFeedBody", &NewsFeed::newsFeedBody);
    }

    static void resetRun();

private:
    void CreateTextualData(std::string_view record, engine::GameObject& parent);
    void CreateGraphicalData(std::string_view record, engine::GameObject& parent);
    void RefreshScrollView(engine::GameObject& parent);
};

// Registers the component types of the downloads and the news (safe to call more than once).
void registerRemoteContentTypes();

} // namespace game
