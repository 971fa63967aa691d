// The avatar room in its own scene: paged panels of option lists, the preview character that shows each
// choice at once, and the confirmation that gives the look to the player.

#include "player/CharacterRoom.h"

#include "combat/AttackComponent.h"
#include "core/InfirmaryInitializer.h"
#include "core/Trimmed.h"
#include "core/ZELUtil.h"
#include "player/ChainedListUI.h"
#include "player/PlayerAttackComponent.h"
#include "player/PlayerObject.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Transform.h"
#include "engine/world/Animator.h"
#include "engine/world/Media.h"

#include <algorithm>

namespace game {

namespace {

// Only the first match is replaced, and a string without a match comes back unchanged: "A-dark"
// with "-dark" to "-light" becomes "A-light".
std::string replaced(std::string s, std::string_view from, std::string_view to) {
    if (const std::size_t at = s.find(from); at != std::string::npos) s.replace(at, from.size(), to);
    return s;
}

// Null for a negative index or one past the end, so a caller can check and fetch in one condition.
// The pointer aims into the table itself and holds only until that table changes.
template <class T>
const T* entry(const std::vector<T>& table, int index) {
    return index >= 0 && std::size_t(index) < table.size() ? &table[std::size_t(index)] : nullptr;
}

} // namespace

// Gathers the pages first and brings in the stored look afterwards, because showPage() needs the
// page list. A stored look is read only when the room's UI, the character root and a player all
// exist; otherwise the string stays empty and the lists keep their own selections.
void CharacterRoom::start() {
    std::string stored;
    if (engine().find("CharacterRoomUI") && engine().find("CharacterRoot"))
        if (auto* player = playerIn(engine().find("Player"))) stored = player->getCharacterSettings();

    pages.clear();
    std::vector<engine::GameObject*> tagged = engine().findAllWithTag(PAGE_TAG);
    // Names compare as text, so "Page10" comes before "Page2". The resulting order matters: next()
    // and previous() follow it, and showPage() treats the last entry as the walk page.
    std::stable_sort(tagged.begin(), tagged.end(),
                     [](const engine::GameObject* a, const engine::GameObject* b) { return a->name() < b->name(); });
    for (engine::GameObject* page : tagged) pages.emplace_back(page);
    if (pages.empty()) return;

    engine::Log::info("existingCharacterSettings: " + stored);
    if (stored.empty()) {
        showPage();
        return;
    }
    // The lists make their default selections in the frame after they start; the stored look follows them.
    engine::Ref<CharacterRoom> self(this);
    // Runs up to two delayed calls later, so it holds a reference to the room and its own copy of
    // the string. If the room is gone by then, it ends without touching anything.
    auto fill = [self, stored] {
        CharacterRoom* room = self.get();
        if (!room) return;
        // While this is up, the face and skin handlers return at once. Otherwise restoring a dark
        // face while the skin list still shows "Light" could move the skin list and disturb the
        // stored pair.
        room->applyingSettings = true;
        room->selectFromSettings(stored);
        room->applyingSettings = false;
        room->showPage();
    };
    if (ZELUtil* util = ZELUtil::getInstance()) util->invokeLater([self, fill] {
        // One more frame: the lists' own delayed default selection runs first.
        if (ZELUtil* u = ZELUtil::getInstance(); u && self) u->invokeLater(fill);
    });
    else fill();
}

ChainedListUI* CharacterRoom::listOn(std::string_view objectName) const {
    engine::GameObject* o = engine().find(objectName);
    return o ? o->getComponent<ChainedListUI>() : nullptr;
}

void CharacterRoom::selectFromSettings(std::string_view s) {
    if (s.empty()) return;
    // Fields the tables cannot take were warned about and are left where the lists are.
    const std::array<std::optional<int>, 4> fields = parseSettings(s);
    // Position ties the string to the lists: field i belongs to SETTINGS_LISTS[i], the same order
    // getSettingsString() writes. Reordering the names changes what stored strings mean, and there
    // may be no more names than the four parsed fields.
    for (std::size_t i = 0; i < SETTINGS_LISTS.size(); ++i) {
        ChainedListUI* list = listOn(SETTINGS_LISTS[i]);
        if (list && fields[i]) list->select(*fields[i]);
    }
}

// Every number is followed by a comma, the last one too: selections 2, 0 and 5 in the first three
// lists start the string with "2,0,5,". A list that is not found writes 0, so later fields keep
// their positions.
std::string CharacterRoom::getSettingsString() const {
    std::string s;
    for (const char* name : SETTINGS_LISTS) {
        const ChainedListUI* list = listOn(name);
        s += std::to_string(list ? list->getSelectedIndex() : 0) + ",";
    }
    return s;
}

// Pages are switched by layer and not deactivated: all go to "hidden" first, then the current one
// goes to "ui".
void CharacterRoom::showPage() {
    if (pages.empty()) return;
    for (const engine::Ref<engine::GameObject>& page : pages)
        if (engine::GameObject* o = page.get()) ZELUtil::setLayerRecursively(o->transform(), "hidden");
    // The empty check above keeps the upper bound at 0 or more, which std::clamp needs.
    pageIndex = std::clamp(pageIndex, 0, int(pages.size()) - 1);
    if (engine::GameObject* current = pages[std::size_t(pageIndex)].get()) ZELUtil::setLayerRecursively(current->transform(), "ui");
    // The walk handler plays its clip only when the list is on the "ui" layer, so this call has to
    // come after the layer switch.
    if (pageIndex == int(pages.size()) - 1) {
        const ChainedListUI* walk = listOn("WalkPopupList");
        onListSelection("OnWalkPopupListSelectionChange", walk ? walk->getSelectedIndex() : 0);
    } else if (!idleAnimationIds.empty()) {
        const int pick = engine().random().range(0, int(idleAnimationIds.size()));
        // The state name is built from the stored id and not from its position: if the picked
        // entry is 4, "Idle4" plays.
        playPreviewAnim("Idle" + std::to_string(idleAnimationIds[std::size_t(pick)]));
    }
}

// Wraps at the end: with three pages the index goes 0, 1, 2, 0.
void CharacterRoom::next() {
    if (pages.empty()) return;
    pageIndex = pageIndex + 1 >= int(pages.size()) ? 0 : pageIndex + 1;
    showPage();
}

void CharacterRoom::previous() {
    if (pages.empty()) return;
    pageIndex = pageIndex - 1 < 0 ? int(pages.size()) - 1 : pageIndex - 1;
    showPage();
}

void CharacterRoom::playPreviewAnim(const std::string& state) {
    AttackComponent* model = theModel.get();
    engine::Animator* animator = model ? model->getComponentInChildren<engine::Animator>(true) : nullptr;
    if (animator) animator->crossFadeInFixedTime(state, 0.2f);
}

// True means the message was taken. A list message that carries an int counts as taken even when
// onListSelection() has no branch for it, as with sleeves or pants.
bool CharacterRoom::onMessage(std::string_view message, const engine::MessageArg& arg) {
    if (message == "next") next();
    else if (message == "previous") previous();
    else if (message == "done") done();
    else if (message.starts_with("On") && message.ends_with("PopupListSelectionChange")) {
        // The pointer form of any_cast gives null on a type mismatch instead of throwing. Only an
        // exact int passes; an unsigned or long payload is refused.
        const int* index = std::any_cast<int>(&arg);
        if (!index) return false;
        onListSelection(message, *index);
    } else {
        return false;
    }
    return true;
}

void CharacterRoom::onListSelection(std::string_view message, int index) {
    AttackComponent* model = theModel.get();
    if (message == "OnBodyPopupListSelectionChange") {
        // A body change reapplies the whole look from all the settings lists, then showPage()
        // restarts the preview animation. On the last page that calls this method once more for
        // the walk, a branch that does not call showPage(), so the nesting ends there.
        if (model) applyCharacterSettings(*model, getSettingsString());
        showPage();
    } else if (message == "OnHairPopupListSelectionChange") {
        if (auto* mesh = entry(hairs, index); mesh && model) model->setHairMesh(*mesh);
    } else if (message == "OnHairColorPopupListSelectionChange") {
        if (auto* material = entry(fabrics, index); material && model) model->setHairMaterial(*material);
    } else if (message == "OnWalkPopupListSelectionChange") {
        const auto* clip = entry(walks, index);
        if (!clip || !model) return;
        model->setWalkAnim(*clip);
        const ChainedListUI* walk = listOn("WalkPopupList");
        // The clip goes to the model in any case, but it plays only while the walk list is on the
        // visible page. A walk chosen while another page is open leaves that page's idle running.
        if (walk && *clip && engine().layers().layerToName(walk->gameObject().layer()) == "ui") playPreviewAnim((*clip)->name);
    } else if (message == "OnGlassesPopupListSelectionChange") {
        if (auto* mesh = entry(glasses, index); mesh && model) model->setGlassesMesh(*mesh);
    } else if (message == "OnGlassesColorPopupListSelectionChange") {
        if (auto* material = entry(fabrics, index); material && model) model->setGlassesMaterial(*material);
    } else if (message == "OnFacePopupListSelectionChange") {
        if (applyingSettings) return;
        ChainedListUI* face = listOn("FacePopupList");
        ChainedListUI* skin = listOn("SkinPopupList");
        if (!face || !skin) return;
        const std::string chosen = face->getEntries().empty() ? std::string() : face->getSelected();
        const std::string shown = skin->getSelected();
        auto selectSkin = [&](const char* name) { if (const int i = skin->indexOfName(name); i >= 0) skin->select(i); };
        // Acts only on a mismatch: face "A-dark" with skin "Light" selects "Dark". If that
        // selection raises the skin handler, it finds the pair matching and stops, so the two
        // handlers cannot chase each other.
        if (chosen.find("-dark") != std::string::npos && shown == "Light") selectSkin("Dark");
        else if (chosen.find("-light") != std::string::npos && shown == "Dark") selectSkin("Light");
    } else if (message == "OnSkinPopupListSelectionChange") {
        if (applyingSettings) return;
        ChainedListUI* face = listOn("FacePopupList");
        ChainedListUI* skin = listOn("SkinPopupList");
        if (!face || !skin) return;
        const std::string f = face->getSelected();
        const std::string chosen = skin->getSelected();
        auto selectFace = [&](const std::string& name) { if (const int i = face->indexOfName(name); i >= 0) face->select(i); };
        // The reverse direction: skin "Light" with face "A-dark" looks for "A-light". When the
        // list has no such face, the index is negative and the face stays as it is.
        if (f.find("-dark") != std::string::npos && chosen == "Light") selectFace(replaced(f, "-dark", "-light"));
        else if (f.find("-light") != std::string::npos && chosen == "Dark") selectFace(replaced(f, "-light", "-dark"));
    }
    // Sleeves, pants and shirt choices change nothing.
}

void CharacterRoom::done() {
    // One confirmation a room: taps while it is open or after it was answered yes do nothing.
    if (!ZELUtil::inputable || confirmed || asking) return;
    ZELUtil* util = ZELUtil::getInstance();
    if (!util) return;
    // Set before the dialog opens and cleared by both answers, so a refusal lets the player ask
    // again.
    asking = true;
    engine::Ref<CharacterRoom> self(this);
    util->showConfirmation(CONFIRM_TEXT, [self] {
        if (CharacterRoom* room = self.get()) {
            room->asking = false;
            room->confirmSettings();
        }
    }, [self] { if (CharacterRoom* room = self.get()) room->asking = false; });
}

void CharacterRoom::confirmSettings() {
    confirmed = true;
    const std::string s = getSettingsString();
    auto* player = playerIn(engine().find("Player"));
    if (!player) {
        engine::Log::warning("no player to give the look to");
        return;
    }
    player->setCharacterSettings(s);
    // The walk is taken from the preview model, so the player gets the clip the model carries at
    // this moment.
    if (AttackComponent* model = theModel.get()) player->setWalkAnim(model->walkAnim);
    player->loadCharacterSettings(*this);

    // A previous scene made only of blanks trims to an empty string and falls back to the home
    // base like a missing one.
    std::string destination = player->previousScene ? trimmed(*player->previousScene) : std::string();
    if (destination.empty()) destination = InfirmaryInitializer::HOME_BASE_SCENE;
    // Raised before gotoLevel(), so the flag is already set when the scene change begins.
    InfirmaryInitializer::cameFromCharacterRoom = true;
    if (destination.empty()) {
        engine::Log::warning("no scene to return to from the avatar room");
        return;
    }
    player->gotoLevel(true, destination);
}

} // namespace game
