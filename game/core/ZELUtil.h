#pragma once

#include "core/ContentBundles.h"
#include "core/ZELDevConfig.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/Resources.h"
#include "engine/Routine.h"

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace game {

class PlayerAttackComponent;

struct BadWordLists : engine::DataAsset {
    std::vector<std::string> whole;  // matched as whole words
    std::vector<std::string> inside; // matched anywhere inside a word
    std::vector<std::string> prefix; // matched at the start of a word

    static void describe(engine::Schema<BadWordLists>& s) {
        s.field("whole", &BadWordLists::whole).field("inside", &BadWordLists::inside).field("prefix", &BadWordLists::prefix);
    }
};

// The class name without namespaces: the object and template name of a component type.
std::string simpleClassName(const std::type_info& type);
template <class T>
std::string simpleClassName() {
    return simpleClassName(typeid(T));
}

// The global utility service: one live instance per run on the object "ZELUtil", made from the template
// "misc/ZELUtil" on first use, surviving scene loads.
class ZELUtil : public engine::Component {
public:
    using ArgList = std::vector<std::any>;

    static constexpr const char* TEMPLATE_PATH = "misc/ZELUtil";
    static constexpr const char* OBJECT_NAME = "ZELUtil";
    static constexpr const char* QUALITY_SETTINGS_KEY = "qualSettings";

    // ---- instance and configuration
    // The live instance, made on first use; none only when the template cannot be loaded.
    static ZELUtil* getInstance();
    // The template the instance is made from (loaded once).
    static std::shared_ptr<const engine::Template> getPrefab();
    // The developer configuration of the template, readable before any instance exists.
    static std::shared_ptr<ZELDevConfig> getDevConfig();
    std::string getPlatformTag() const;

    void awake() override;
    void onDestroy() override;
    bool onMessage(std::string_view message, const engine::MessageArg& arg) override;
    // Platform messages (sent by name to the object "ZELUtil").
    void firebaseDone(std::string_view installIds);
    void onNoAmazonAd();

    // ---- local player
    static PlayerAttackComponent* getPlayer(bool onlyIfCached = false);
    static void clearPlayerCache();

    // ---- objects and templates
    static engine::GameObject* findOrCreateObject(std::string_view name);
    template <class T>
    static T* findOrCreate(std::string_view name = {});
    // A copy of the template `name` (or of the name before its last blank), named `name`.
    static engine::GameObject* instantiate(std::string_view name, AssetLoadSlot* slot = nullptr);
    template <class T>
    static T* instantiate(std::string_view name = {});
    // Lookup order: "mainbundle", the folder that found the name before, else the resource folders in
    // order, then "subbundle".
    static std::shared_ptr<const engine::Template> loadResource(std::string_view name, AssetLoadSlot* slot = nullptr);
    // Makes the object in a routine on this instance; the callback gets its T (none when nothing was found).
    template <class T>
    void loadAsync(std::string name, std::function<void(T*, const ArgList&)> callback, ArgList args = {});

    // ---- delayed calls
    static engine::Routine invokeLaterRoutine(std::function<void()> onClick, float delay);
    // Next frame.
    void invokeLater(std::function<void()> onClick);
    // After `delay` seconds of scaled game time (0: next frame).
    void invokeLater(std::function<void()> onClick, float delay);

    // ---- in-memory value form
    static std::string getFillerChar();
    static std::string padValue(std::string_view text);
    // "0" for a missing or empty value.
    static std::string unpadValue(const std::optional<std::string>& stored);
    // Tests pin the filler (none: draw again on next use); the game always draws it.
    static void forceFiller(std::optional<char> filler);

    // ---- text filters and layout
    static bool isAllowedText(std::string_view text);
    static bool containsBadWords(std::string_view text);
    // Empty list (and an error in the log) for a length below 1; every real result holds a piece.
    static std::vector<std::string> splitText(std::string_view text, int length, bool breakAtBlank = false);
    // Wraps for the localisation component's current language.
    static std::string wrapText(std::string_view text, int width);
    static std::string wrapText(std::string_view text, int width, std::string_view languageCode);

    static const std::string allowedChars;
    static const std::string specialChars;
    static const std::string fillerPool;
    static constexpr const char* BAD_WORDS_PATH = "misc/BadWords";
    static const BadWordLists& badWords();

    // Forgets everything the class holds for the run; a new engine starts a new run (tests).
    static void resetRun();

    // ---- instance fields (template)
    std::shared_ptr<ZELDevConfig> devConfig;
    // ---- instance fields (taken at creation / owned by other families)
    std::vector<std::string> hudTextHistory;

    // ---- class state
    static engine::Ref<ZELUtil> instance;
    static int instanceCount;
    static engine::Ref<PlayerAttackComponent> cachedPlayer;
    static std::map<std::string, std::string, std::less<>> resourceFolderCache;
    static const std::vector<std::string> resourceFolders;
    static bool inputable;
    static int previousPortalId;
    static int previousReuseableScenePortalId;
    static std::optional<std::string> previousLevel;
    static int minTags;
    static bool doNotAnnounceEquipment;
    static bool soundFXOff;
    static bool ignoreMusicSwitching;
    static bool sceneSpecificMusicOn;
    static int sectorBundleQuality;
    static int outdoorQuality;
    static int gfxQuality;

    static void describe(engine::Schema<ZELUtil>& s) { s.field("devConfig", &ZELUtil::devConfig); }
    // Registers the component and asset types of the core with the engine's type registry.
    static void registerTypes();

private:
    static engine::Routine loadAsyncRoutine(std::string name,
                                            std::function<void(engine::GameObject*, const ArgList&)> callback,
                                            ArgList args);
    static engine::GameObject* copyTemplate(const engine::Template& tmpl, std::string_view usedName,
                                            std::string_view fullName, bool setResourceName);

    static std::shared_ptr<const engine::Template> templateUtil;
    static std::shared_ptr<ZELDevConfig> templateDevConfig;
    static std::optional<std::string> filler;
    static std::string currentLanguageCode();
};

// ---- inline templates

template <class T>
T* ZELUtil::findOrCreate(std::string_view name) {
    const std::string objectName = name.empty() ? simpleClassName<T>() : std::string(name);
    engine::GameObject* go = findOrCreateObject(objectName);
    return go ? go->getComponent<T>() : nullptr;
}

template <class T>
T* ZELUtil::instantiate(std::string_view name) {
    const std::string objectName = name.empty() ? simpleClassName<T>() : std::string(name);
    engine::GameObject* go = instantiate(objectName, nullptr);
    return go ? go->getComponent<T>() : nullptr;
}

template <class T>
void ZELUtil::loadAsync(std::string name, std::function<void(T*, const ArgList&)> callback, ArgList args) {
    startRoutine(loadAsyncRoutine(
        std::move(name),
        [cb = std::move(callback)](engine::GameObject* go, const ArgList& a) {
            if (cb)
                cb(go ? go->getComponent<T>() : nullptr, a);
        },
        std::move(args)));
}

} // namespace game
