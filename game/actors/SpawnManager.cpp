/*
 * Sets up a scene's crowd of fighters, either from the records of an earlier crowd or as a new
 * batch. init() chooses between the two, and both ways build members from templates, roll their
 * stats and pass them to store(). That hooks a handler into each member which writes its state
 * into a shared record and notes the time. The next init() reads those records and that time to
 * decide who comes back.
 */
#include "actors/SpawnManager.h"

#include "actors/NetworkAttackComponent.h"
#include "actors/NetworkedAI.h"
#include "actors/TemplateKinds.h"
#include "core/ZELUtil.h"
#include "player/PlayerAttackComponent.h"
#include "quests/Talker.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Random.h"

#include <algorithm>

namespace game {

SpawnManager* SpawnManager::ofScene(std::string_view sceneName) {
    engine::Engine* e = engine::Engine::currentOrNull();
    // For a scene "Cave" the object looked up is "CaveSpawnManager".
    engine::GameObject* holder = e ? e->find(std::string(sceneName) + "SpawnManager") : nullptr;
    return holder ? holder->getComponent<SpawnManager>() : nullptr;
}

int SpawnManager::playerLevel() const {
    const PlayerAttackComponent* player = attackComponent.get();
    return player ? player->getLevel() : 1;
}

std::vector<glm::vec3> SpawnManager::childPositions(std::string_view tag) const {
    std::vector<glm::vec3> out;
    for (engine::GameObject* o : engine().findAllWithTag(tag)) {
        // The tag search covers the whole scene, so the parent test keeps only direct children of
        // this spawner.
        if (o->transform().parent() == &transform()) out.push_back(o->transform().position());
    }
    return out;
}

void SpawnManager::init() {
    // Needed before any member is made, since playerLevel() reads it and falls back to 1 without a
    // player.
    attackComponent = engine::Ref<PlayerAttackComponent>(ZELUtil::getPlayer(true));
    // With a limit of 60 and a last store at 100, the records still count at time 150 (100 < 90 is
    // false) but are dropped at 170 (100 < 110).
    if (lastStoreTime < engine().time() - amountOfTimeBeforeReset) {
        engine::Log::info(gameObject().name() + " reset");
        records.reset();
    }
    spawned.emplace();
    // Dead members are erased from the list, so a crowd that was wiped out leaves it empty and
    // gets a new batch even within the time limit.
    if (records && !records->empty())
        reCreateCharacters();
    else
        createNewBatch();
}

void SpawnManager::createNewBatch() {
    const std::string& name = gameObject().name();
    engine::Log::info(name + " createNewBatch()");
    records = std::make_shared<std::vector<std::shared_ptr<SpawnRecord>>>();
    // Collected on the first batch and reused by later ones; spots added afterwards are not picked
    // up.
    if (!spawnPoints) spawnPoints = childPositions(SPAWN_SPOT_TAG);
    int count = numberOfCharactersToSpawn;
    const PlayerAttackComponent* player = attackComponent.get();
    // A set prerequisite also blocks the batch when there is no player to ask.
    if (!prerequisiteForSpawn.empty() && !(player && player->isQuestLocked(prerequisiteForSpawn))) {
        engine::Log::info(name + " prerequisite not met, not spawning.");
        count = 0;
    } else if (spawnUsingRandomRange) {
        count = engine().random().range(0, numberOfCharactersToSpawn + 1);
        engine::Log::info(name + " spawning random count of " + std::to_string(count));
    }
    engine::Log::info(name + " numberToSpawn: " + std::to_string(count));
    // Guards the loop below, where an empty list would mean a modulo by zero.
    if (count > 0 && (spawnPoints->empty() || characterTemplates.empty())) {
        engine::Log::info(name + " has no spawn points or member templates");
        count = 0;
    }
    for (int i = 0; i < count; ++i) {
        // Templates and points wrap independently: with 3 templates and 2 points, the fourth
        // member (i = 3) takes template 0 and point 1.
        const std::string& tmpl = characterTemplates[std::size_t(i) % characterTemplates.size()];
        spawnMember(tmpl, (*spawnPoints)[std::size_t(i) % spawnPoints->size()]);
    }
    if (!waypoints) waypoints = childPositions(WAYPOINT_TAG);
}

void SpawnManager::reCreateCharacters() {
    engine::Log::info(gameObject().name() + " reCreateCharacters()");
    // store() appends to records while this loop runs, so the old list is held separately and a
    // new one is filled.
    const auto old = records;
    records = std::make_shared<std::vector<std::shared_ptr<SpawnRecord>>>();
    for (const auto& record : *old) {
        if (record->dead) continue;
        // A member whose object still lives was never recorded: there is nothing to re-create from.
        if (record->templateName.empty()) {
            engine::Log::info(gameObject().name() + " skips an unrecorded member");
            continue;
        }
        engine::Log::info("re-creating: " + record->templateName);
        auto* member = instantiateOfKind<EnemyAttackComponent>(record->templateName, "crowd member");
        // A refused template gets no new record, so that member is gone from later set-ups too.
        if (!member) continue;
        member->transform().setPosition(record->position);
        member->setMaxLife(record->maxLife);
        member->updateLife(record->life);
        // Must precede rollStats(), which reads this flag to decide on networked AI. Life comes
        // from the record, hence rollLife is false there; strength is rolled again at the player's
        // current level.
        member->isEnemyWithPlayer = record->enemyWithPlayer;
        member->transform().setRotation(record->rotation);
        rollStats(playerLevel(), *member, false, 1);
        store(*member);
        engine::Log::info("re-created: " + member->gameObject().name());
    }
}

EnemyAttackComponent* SpawnManager::spawnMember(std::string_view templateName, const glm::vec3& position) {
    engine::Log::info("creating: " + std::string(templateName));
    auto* member = instantiateOfKind<EnemyAttackComponent>(templateName, "crowd member");
    if (!member) return nullptr;
    // The handler in store() saves this object name as templateName, and reCreateCharacters()
    // loads the template by it. Renaming a member would break its return.
    member->gameObject().setName(std::string(templateName));
    member->transform().setPosition(position);
    rollStats(playerLevel(), *member, true, 1);
    store(*member);
    engine::Log::info("created: " + member->gameObject().name());
    return member;
}

void SpawnManager::rollStats(int level, EnemyAttackComponent& member, bool rollLife, float factor) {
    engine::Random& random = member.engine().random();
    // Level 5 calls range(2, 7) and level 6 calls range(3, 12): the ceiling jumps at 6, while the
    // floor trails by 3 and stays at least 1.
    const int top = level < 6 ? level + 1 : level + 5;
    const int rolled = random.range(std::max(level - 3, 1), top + 1);
    const int scaled = int(float(rolled) * factor);
    if (rollLife) {
        // Multiplies the life the template brought: 20 with a scaled roll of 4 and a second roll
        // of 3 becomes 240. Rolling life twice on one member would multiply it again.
        member.setMaxLife(member.getMaxLife() * float(scaled * random.range(1, 6)));
        member.setLife(member.getMaxLife());
    }
    member.attackDelays = {5, 10, 20, 30, 5, 65};
    member.setStrength(float(scaled));
    if (member.isEnemyWithPlayer) NetworkedAI::addNetworkedAI({}, member);
}

void SpawnManager::store(EnemyAttackComponent& member) {
    if (!records) records = std::make_shared<std::vector<std::shared_ptr<SpawnRecord>>>();
    auto record = std::make_shared<SpawnRecord>();
    // The record goes in blank and is shared with the handler, which fills it later.
    records->push_back(record);
    engine::Ref<SpawnManager> self(this);
    // A weak reference, so a handler from an earlier batch does not keep a replaced list alive or
    // touch the new one.
    std::weak_ptr<std::vector<std::shared_ptr<SpawnRecord>>> list = records;
    // Any handler already on the member is kept and runs first.
    member.updateData = [self, list, record, before = std::move(member.updateData)](AttackComponent& m) {
        if (before) before(m);
        record->templateName = m.gameObject().name();
        record->maxLife = m.getMaxLife();
        record->life = m.getLife();
        record->position = m.transform().position();
        record->dead = m.isDead;
        if (auto* enemy = dynamic_cast<EnemyAttackComponent*>(&m)) record->enemyWithPlayer = enemy->isEnemyWithPlayer;
        record->rotation = m.transform().rotation();
        SpawnManager* manager = self.get();
        if (!manager) return;
        // Restarts the reset period, so it counts from the latest member stored.
        manager->lastStoreTime = manager->engine().time();
        if (m.isDestroyed && manager->spawned)
            std::erase_if(*manager->spawned, [&m](const auto& r) { return r.get() == &m || !r.alive(); });
        if (m.isDead) {
            if (auto records = list.lock()) std::erase(*records, record);
        }
    };
    // One talker a member: one its template brought is kept, and set up here unless that has been done.
    Talker* talker = member.getComponent<Talker>();
    if (!talker) talker = &member.gameObject().addComponent<Talker>();
    if (!talker->begun()) talker->init();
    if (!spawned) spawned.emplace();
    spawned->push_back(engine::Ref<AttackComponent>(&member));
    member.setLevel(playerLevel());
}

// Leaves records alone, so members removed here while alive can return at the next init().
void SpawnManager::destroySpawned() {
    if (spawned) {
        for (const auto& ref : *spawned)
            if (AttackComponent* m = ref.get()) engine().destroy(&m->gameObject());
    }
    spawned.emplace();
}

} // namespace game
