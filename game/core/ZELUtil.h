#pragma once

#include "core/AssetJson.h"
#include "core/ContentBundles.h"
#include "core/ZELDevConfig.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/Resources.h"
#include "engine/Routine.h"
#include "engine/world/Media.h"
#include "ui/PopupHandle.h"
#include "ui/Color.h"

#include <glm/glm.hpp>

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace engine {
struct AudioClip;
class AudioSource;
class Transform;
struct Mesh;
} // namespace engine
namespace ui {
class UIRoot;
} // namespace ui

namespace game {

class PlayerAttackComponent;
class AbstractUI;
class ZELText;
class VorlikItem;
class StunnedStars;
class GenericListItem;
class GenericListUI;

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
    engine::RoutineHandle invokeLater(std::function<void()> onClick);
    // After `delay` seconds of scaled game time (0: next frame). The handle stops the call before it runs.
    engine::RoutineHandle invokeLater(std::function<void()> onClick, float delay);

    // ---- screens, popups and the popup retries
    using Callback = std::function<void()>;
    using MessageShowFn = std::function<PopupRef(const std::vector<std::string>& txts, Callback onComplete, bool block,
                                                 bool pause, std::optional<std::string> placeHolder)>;
    using ConfirmationShowFn =
        std::function<PopupRef(const std::vector<std::string>& txts, Callback onYes, Callback onNo)>;
    static constexpr float POPUP_RETRY_SECONDS = 0.1f;

    AbstractUI* getCurrentActiveUI() const;
    void setCurrentActiveUI(AbstractUI* screen);
    // True when the current screen's class is exactly `type`; with no type, true when no screen is current.
    static bool isScreenOpen(const std::type_info* type);
    template <class T>
    static bool isScreenOpen() { return isScreenOpen(&typeid(T)); }
    // No screen, or only the interaction menu.
    static bool isNoScreenOpen();

    PopupRef showMessage(const std::vector<std::string>& txts, Callback onComplete, bool block, bool pause,
                         std::optional<std::string> placeHolder);
    PopupRef showMessage(const std::string& txt, Callback onComplete, bool block, bool pause);
    PopupRef showMessage(const std::string& txt, bool block);
    PopupRef showNewMessage(const std::vector<std::string>& txts, Callback onComplete, bool block, bool pause,
                            std::optional<std::string> placeHolder);
    PopupRef showNewMessage(const std::string& txt, Callback onComplete, bool block, bool pause);
    PopupRef showNewMessage(const std::string& txt, bool block);
    PopupRef showConfirmation(const std::vector<std::string>& txts, Callback onYes, Callback onNo);
    PopupRef showConfirmation(const std::string& txt, Callback onYes, Callback onNo);
    static void showTagsRequiredMessage();
    void queueMessage(MessageShowFn show, PopupRef handle, std::vector<std::string> txts, Callback onComplete,
                      bool block, bool pause, std::optional<std::string> placeHolder);
    void queueConfirmationMessage(ConfirmationShowFn show, PopupRef handle, std::vector<std::string> txts,
                                  Callback onYes, Callback onNo);

    // ---- player and object switches the screens use
    static void setPlayerControlsEnabled(bool on);
    static void showPlayerMenuButtons(bool on);
    static void showPlayerAttackButtons(bool on);
    static void setRotateSensorActive(bool on);
    static void stopPlayerRunning();
    static void setPlayerWalkControlEnabled(bool on);
    static void refreshPlayerItemSlots();
    static void setActive(engine::GameObject* object, bool on);
    static void setActive(engine::Transform* transform, bool on);
    static void setLayerRecursively(engine::Transform& transform, std::string_view layerName);
    // The first child and what hangs below it keep their layers (item previews).
    static void setLayerRecursivelySkippingFirstChild(engine::Transform& transform, std::string_view layerName);
    // Every component below and on the object, inactive objects included.
    static void setBehavioursEnabledRecursively(engine::Transform& transform, bool on);
    // The first toolkit label on the named object or below it.
    static void setLabelText(std::string_view objectName, std::string_view text);
    static void preparePreview(engine::GameObject* object) { (void)object; }
    static void resetTimeScale();
    static void unloadUnusedAssets();

    // ---- geometry
    static bool isWithinDistance(const glm::vec3& a, const glm::vec3& b, float distance);
    static bool isMoving(const engine::GameObject* object);
    static void alignYawWith(const engine::Transform& t, engine::GameObject& o);
    // Widths of a fraction of the screen in a toolkit root's virtual units.
    // Computed in double precision: in single precision 0.65 of 2960 pixels lands just below a whole unit.
    static int toUiUnits(const ui::UIRoot& root, double fraction);
    static int toUiUnits(const engine::Transform& transform, double fraction);
    static int toUiUnits(double fraction);
    static int toUiUnits(int manualHeight, int screenWidth, int screenHeight, double fraction);
    static glm::vec3 getItemMeshSize(const engine::Mesh& mesh, const engine::Transform& transform);

    // ---- sorting items (list sorts: negative, 0 or positive)
    // By price, then object name, then serial number when both items have one (else equal).
    template <class Item>
    static int compareByPrice(const Item& a, const Item& b) {
        return compareThenByName(a.getPrice(), b.getPrice(), a, b);
    }
    // The same with the store order in place of the price.
    template <class Item>
    static int compareByStoreOrder(const Item& a, const Item& b) {
        return compareThenByName(a.storeOrder, b.storeOrder, a, b);
    }
    template <class Key, class Item>
    static int compareThenByName(const Key& ka, const Key& kb, const Item& a, const Item& b) {
        if (ka != kb) return ka < kb ? -1 : 1;
        if (const int byName = a.name().compare(b.name()); byName != 0) return byName < 0 ? -1 : 1;
        if (!a.sn || !b.sn) return 0;
        const int bySn = a.sn->compare(*b.sn);
        return bySn < 0 ? -1 : (bySn > 0 ? 1 : 0);
    }

    // ---- sounds and music
    // Plays the clip once on the source (default: the service's effects source); nothing while sound effects
    // are off or without clip or source. The pitch goes on the source that plays: 1 when ignoring the time
    // scale or at time scale 1, else twice the time scale.
    static void playSound(std::shared_ptr<const engine::AudioClip> clip, bool ignoreTimeScale,
                          engine::AudioSource* source = nullptr);
    void playTapSound();
    void playPunchSound(engine::AudioSource* source = nullptr);
    void playPunchMetalSound(engine::AudioSource* source = nullptr);
    void playKidFightSound(engine::AudioSource* source = nullptr);
    void playNerdFightSound(engine::AudioSource* source = nullptr);
    void playZombieFightSound(engine::AudioSource* source = nullptr);
    void playSwooshSound(engine::AudioSource* source = nullptr);
    void playWeaponSwooshSound(engine::AudioSource* source = nullptr);
    void playRageMoveSound(engine::AudioSource* source = nullptr);

    engine::AudioSource* getMusicSource() const { return musicSource.get(); }
    void playNormalMusic(int index);
    void playRandomNormalMusic();
    void forceRandomNormalMusic();
    void playActionMusic();
    void playMusicClip(std::shared_ptr<const engine::AudioClip> clip);
    void startMusic(std::shared_ptr<const engine::AudioClip> clip, float startDelay = 0);
    void playSwimmingMusic();
    void stopSwimmingMusic();
    engine::Routine fadeMusicTo(std::shared_ptr<const engine::AudioClip> clip, float inStep, float outStep);
    static constexpr float PUNCH_SOUND_GAP = 0.1f;
    static constexpr float MUSIC_FADE_WAIT = 0.1f;

    // ---- quality presets and resolution
    static void setQuality(int preset);
    static void changeRes(int targetHeight);
    static void saveQuality();
    static int getSavedQuality();
    static void clearSavedQuality();
    static std::string getOutdoorSceneName();
    static constexpr float JOYSTICK_RELAYOUT_DELAY = 1.0f;

    // ---- message log: floating lines over the game and the history the log screen shows
    static constexpr std::size_t HUD_HISTORY_CAP = 8000;   // UTF-16 code units over all lines
    static constexpr const char* HUD_TEMP_LABEL = "HudTempLabel";
    void logGameMessage(std::string_view text, std::optional<std::string_view> argument = std::nullopt);
    void logServerMessage(std::string_view text, std::optional<std::string_view> argument = std::nullopt);
    // The game's own talking characters: the text is a localisation key.
    void logCharacterSpeech(std::string_view speaker, std::string_view text,
                            std::optional<std::string_view> argument = std::nullopt);
    // Lines another player wrote: shown as written, never looked up as keys, their markup neutralised.
    void logSpeech(std::string_view speaker, std::string_view text,
                   std::optional<std::string_view> argument = std::nullopt);
    void logChat(std::string_view sender, std::string_view text,
                 std::optional<std::string_view> argument = std::nullopt);
    void logPlayerMessage(std::string_view sender, std::string_view text, std::optional<std::string_view> argument,
                          bool isPublic);
    // The converted (and, unless literal, translated) line cut at its line feeds; the width has no effect.
    std::vector<std::string> splitHudLines(std::string_view text, float widthFraction, bool literal = false);
    // A player's text with its markup brackets replaced by look-alikes that no parser reads as markup; line
    // breaks become blanks unless kept (a log line is one line, a letter is not).
    static std::string neutralizeMarkup(std::string_view text, bool keepLineBreaks = false);
    static std::size_t utf16Length(std::string_view utf8);
    engine::Ref<AbstractUI> currentActiveUI;
    engine::Ref<ZELText> hudTempLabel;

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

    // ---- effect pools, markers and loot drops
    // The next hurt effect of the pool (one copy per template, made on first use, kept for the run) moved
    // to the position, scaled and played with its child systems; the effects take turns.
    void playHurtParticle(const glm::vec3& position, float scale);
    // Forgets destroyed stun stars and makes inactive ones until the pool holds stunnStarPoolCount.
    void InitializeStunnStarPool();
    // The first inactive stun star of the pool, activated; a new one when all are in use.
    StunnedStars* ApplyStunnStar();
    std::vector<std::string> hurtParticleTypes;  // template names, set in the template
    engine::Ref<engine::GameObject> bulletContactPoint;  // the bullet impact effect, copied at announced hit points
    std::optional<std::vector<engine::Ref<engine::GameObject>>> hurtParticlePool;
    int hurtParticleIndex = 0;
    std::vector<engine::Ref<StunnedStars>> stunnStarPool;
    int stunnStarPoolCount = 20;

    // The exclamation-mark template (misc), placed 35 units above the transform and made its child.
    static constexpr const char* EXCLAMATION_MARK_TEMPLATE = "ExclamationMark";
    std::string exclaimationMarkHolderPrefab = EXCLAMATION_MARK_TEMPLATE;
    engine::GameObject* addExclamationMark(engine::Transform& transform);
    // The loot a beaten fighter drops at its position: none unless a draw from 0-99 is below chancePercent;
    // money unless a draw from 0 to moneyOdds-1 is 0, else an apple, a chocolate bar or an energy drink.
    // A largestAmount above 0 caps the money's count or the item's price at a draw from a quarter of it.
    VorlikItem* dropLoot(const engine::GameObject& fighter, int chancePercent, int moneyOdds, int largestAmount);
    // Tests pin the draws.
    static void seedLootRandom(std::uint32_t seed);

    // ---- shop screen and free reward offers (ZELUtilShop.cpp)
    // A list screen titled "Shop" of free ways to earn VIP tokens; the category ("Money", "VIPs",
    // "NameTags" or empty) names the offer-wall placement.
    static void showShop(std::string_view category);
    static void showMoneyShop();
    static void showVipShop();
    static void showNameTagShop();
    static void showShopAll();
    // Asks with the text; yes opens the shop of the category.
    static void showShopPrompt(std::string_view text, std::string_view category);
    static void offerMoreMoney();
    static void offerMoreVipTokens();
    // The shop screen's item provider.
    static void getShopOffers(const std::function<void(const std::vector<GenericListItem*>&)>& rows, int lastIndex,
                              GenericListUI* screen);
    static void onLikeClicked();
    static void onInstagramClicked();
    static void onRatingClicked();
    static constexpr float LINK_REWARD_DELAY = 4.0f;

    // Forgets everything the class holds for the run; a new engine starts a new run (tests).
    static void resetRun();

    // ---- instance fields (template)
    std::shared_ptr<ZELDevConfig> devConfig;
    // The object's first, second and third audio source, taken at creation.
    engine::Ref<engine::AudioSource> effectsSource;
    engine::Ref<engine::AudioSource> musicSource;
    engine::Ref<engine::AudioSource> ambientSource;
    using ClipList = std::vector<std::shared_ptr<const engine::AudioClip>>;
    ClipList punchSounds, punchMetalSounds, kidFightSounds, nerdFightSounds, zombieFightSounds, swooshSounds,
        weaponSwooshSounds, rageMoveSounds;
    ClipList actionMusics, normalMusics, clanWarMusics;
    std::shared_ptr<const engine::AudioClip> tapSound, swimmingMusic, jumpIntoWaterAudio, jumpOutOfWaterAudio;
    // The bodies a fighter may wear as a zombie.
    std::vector<std::shared_ptr<engine::Mesh>> zombieMeshes;
    // The bodies arcade quest givers draw from.
    std::vector<std::shared_ptr<engine::Mesh>> APCMeshes;
    // Stands for a head without hair.
    std::shared_ptr<engine::Mesh> noHairMesh;
    // ---- music and sound state
    std::optional<ClipList> sceneSpecificNormalMusics;   // the per-scene set-up's own list
    float normalMusicMaxVol = 1.0f;
    bool forceMusicOff = false;
    bool musicNotStarted = true;
    bool actionMusicOn = true;
    bool musicFading = false;
    bool forceMusicSwitch = false;
    float lastPunchSoundTime = 0;
    float lastPunchMetalSoundTime = 0;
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

    static void describe(engine::Schema<ZELUtil>& s) {
        s.field("devConfig", &ZELUtil::devConfig)
            .field("punchSounds", &ZELUtil::punchSounds)
            .field("punchMetalSounds", &ZELUtil::punchMetalSounds)
            .field("kidFightSounds", &ZELUtil::kidFightSounds)
            .field("nerdFightSounds", &ZELUtil::nerdFightSounds)
            .field("zombieFightSounds", &ZELUtil::zombieFightSounds)
            .field("swooshSounds", &ZELUtil::swooshSounds)
            .field("weaponSwooshSounds", &ZELUtil::weaponSwooshSounds)
            .field("rageMoveSounds", &ZELUtil::rageMoveSounds)
            .field("actionMusics", &ZELUtil::actionMusics)
            .field("normalMusics", &ZELUtil::normalMusics)
            .field("clanWarMusics", &ZELUtil::clanWarMusics)
            .field("tapSound", &ZELUtil::tapSound)
            .field("swimmingMusic", &ZELUtil::swimmingMusic)
            .field("jumpIntoWaterAudio", &ZELUtil::jumpIntoWaterAudio)
            .field("jumpOutOfWaterAudio", &ZELUtil::jumpOutOfWaterAudio)
            .field("noHairMesh", &ZELUtil::noHairMesh)
            .field("zombieMeshes", &ZELUtil::zombieMeshes)
            .field("APCMeshes", &ZELUtil::APCMeshes)
            .field("hurtParticleTypes", &ZELUtil::hurtParticleTypes)
            .field("stunnStarPoolCount", &ZELUtil::stunnStarPoolCount)
            .field("exclaimationMarkHolderPrefab", &ZELUtil::exclaimationMarkHolderPrefab);
    }
    // Registers the component and asset types of the core with the engine's type registry.
    static void registerTypes();

private:
    void playRandom(const ClipList& clips, engine::AudioSource* source);
    const ClipList& currentNormalMusics() const;
    void displayHudText(std::string_view sender, std::string_view colourTag, std::string_view text,
                        std::optional<std::string_view> argument, bool literal, float seconds);
    void showHudText(const std::string& text, const ui::Color& colour, float seconds);
    static engine::GameObject* leftJoystick();
    static engine::Ref<engine::GameObject> cachedLeftJoystick;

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
