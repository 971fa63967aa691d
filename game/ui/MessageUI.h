#pragma once

#include "ui/AbstractUI.h"
#include "ui/PopupHandle.h"

#include <engine/Ref.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ui {
class UILabel;
}

namespace game {

class ZELText;

// What the two message boxes share: a queue of texts shown one per OK press, the OK callbacks run one
// frame after the box closed, the 1-second grace before OK is taken, and the popup handle.
class MessageBoxBase : public AbstractUI, public IPopupHandle {
public:
    using Callback = std::function<void()>;

    static constexpr float READY_SECONDS = 1.0f;
    static constexpr const char* OK_BUTTON_LABEL = "MessageUIOKButtonLabel";
    static constexpr const char* STORE_SCROLL_CAMERA = "StoreScrollCamera";
    static constexpr const char* DEFAULT_TITLE = "Message";

    float savedTimeScale = 1;
    Callback okCallback;
    engine::Ref<engine::Component> normalBackground;
    engine::Ref<engine::Component> blockingBackground;
    std::optional<std::string> placeHolder;
    engine::Ref<engine::GameObject> storeScrollCamera;
    bool isReady = false;
    std::vector<std::string> messages;
    int messageIndex = 0;

    void addMessages(const std::vector<std::string>& keys, Callback onOk, bool pause,
                     std::optional<std::string> placeHolder);
    void addMessage(const std::string& key, Callback onOk, bool pause);
    void showNextMessage();
    virtual void displayText(const std::string& text) = 0;
    void clickedOK();
    virtual void close();

    // ---- popup handle
    MessageBoxBase& setTitle(std::optional<std::string> title) override;
    std::optional<std::string> getTitle() const override { return std::string(); }
    MessageBoxBase& setBlocking(bool blocking) override;
    bool isBlocking() const override { return false; }
    MessageBoxBase& setWaiting(bool waiting) override;
    bool isWaiting() const override { return false; }

    // The empty per-frame step that the yes/no box extends.
    virtual void frameStep() {}

    void awake() override;
    void start() override;
    void update() override { frameStep(); }
    // The OK button of the template sends "clickedOK".
    bool onMessage(std::string_view message, const engine::MessageArg& arg) override;

protected:
    // The class's own held callback for the next box.
    virtual Callback& pendingOkCallbackSlot() = 0;
    virtual void bindWidgets() = 0;
    virtual engine::GameObject* titleObject() = 0;
    // Puts a text on a label of either toolkit found on the object.
    static void setLabelText(engine::GameObject* object, const std::string& text);
};

// The modal message box drawn with the widget toolkit (template and object "MessageUI").
class MessageUI : public MessageBoxBase {
public:
    static constexpr const char* NORMAL_BG_PATH = "Camera/Anchor/Panel/MsgBG1";
    static constexpr const char* BLOCKING_BG_PATH = "Camera/Anchor/Panel/MsgBG2";
    static constexpr const char* LABEL_PATH = "Camera/Anchor/Panel/MessageUILabel";
    static constexpr const char* TITLE_PATH = "Camera/Anchor/Panel/TitleLabel";
    // The localisation component's mark for a key without an entry, and the argument's place.
    static constexpr std::string_view MISSING_MARK = "#!#";
    static constexpr std::string_view PLACEHOLDER = "__9888272__";

    engine::Ref<ui::UILabel> messageLabel;
    static Callback pendingOkCallback;

    // The localised text of a key; the key itself (without "#!#") when there is no entry.
    static std::string translate(std::string_view key);
    // The localised text with the argument in its placeholder; with no entry, the key with its line breaks
    // made blanks. "==>" becomes an empty line in either case.
    static std::string translateWithArg(std::string_view key, std::optional<std::string_view> argument);

    // When a MessageUI (or a subclass) is current it gets the callback, else the next box created does.
    static void setOnOkCallback(Callback callback);

    void displayText(const std::string& text) override;
    static void describe(engine::Schema<MessageUI>& s) { describeScreen(s); }

protected:
    Callback& pendingOkCallbackSlot() override { return pendingOkCallback; }
    void bindWidgets() override;
    engine::GameObject* titleObject() override;
};

// The newer message box drawn with the engine's canvas widgets (template and object "MessageUI_New").
class MessageUI_New : public MessageBoxBase {
public:
    static constexpr const char* NORMAL_BG_PATH = "Panel/MessageBody/Backgrounds/MsgBG1";
    static constexpr const char* BLOCKING_BG_PATH = "Panel/MessageBody/Backgrounds/MsgBG2";
    static constexpr const char* LABEL_PATH = "Panel/MessageBody/MessageUILabel";
    static constexpr const char* TITLE_PATH = "Panel/MessageBody/TitleLabel";

    engine::Ref<ZELText> messageLabel;
    static Callback pendingOkCallback;

    static void setOnOkCallback(Callback callback);

    void displayText(const std::string& text) override;
    void start() override;
    void close() override;
    static void describe(engine::Schema<MessageUI_New>& s) { describeScreen(s); }

protected:
    Callback& pendingOkCallbackSlot() override { return pendingOkCallback; }
    void bindWidgets() override;
    engine::GameObject* titleObject() override;
};

} // namespace game
