// The client program (headless): boots the engine, loads the first registered scene and runs frames in
// real time until asked to stop.
#include "engine/Engine.h"
#include "ui/InputScript.h"
#include "ui/JourneyPace.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>
#include <vector>
#include <fstream>
#include <sstream>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "DemoPlay.h"
#include "Startup.h"

namespace {

struct Options {
    double seconds = -1;     // run time; negative = until quit
    long frames = -1;
    double fixedDt = 0;      // > 0: every frame advances by this much, as fast as it can run
    double maxSpeed = 0;     // > 0 with a fixed step: game time runs at most this many times real time
    std::string logFile;
    std::string dataPath;
    client::StartupOptions startup;
    std::string scriptFile;   // player actions to play (see ui/InputScript.h)
    std::string untilScene;   // stop, successfully, once this scene is the active one
    std::string includeFolder;  // where the script's includes are; empty: the folder above the script's
    std::string markFolder;   // a journey's shared folder of reached marks
    std::string clientName;   // this client's name in the journey
    std::string paceFolder;   // under a fixed step: the journey's shared folder of its clients' clocks
    std::string language;     // the phone's system language by its English name ("German"); empty: the default
    std::vector<std::string> clients;  // every client of the journey (for --check)
    bool check = false;       // only read the script and name what the program does not know
    bool ok = true;
};

void usage() {
    std::fprintf(stderr, "usage: marrowby [--seconds N] [--frames N] [--fixed-dt S [--max-speed X]] [--log FILE] [--data DIR]\n"
                         "                [--content-ports FILE] [--ca FILE] [--first-scene NAME] [--script FILE]\n"
                         "                [--until-scene NAME] [--game-port N] [--includes DIR]\n"
                         "                [--marks DIR --client NAME] [--pace DIR] [--check [--clients A,B,...]] [--language NAME]\n"
                         "With --until-scene the exit status is 0 once that scene is reached, 1 when the time runs out.\n"
                         "A script that awaits or expects something exits 0 only when all of it came to pass.\n"
                         "--check reads the script and exits 0 when the program knows every line of it, else 1.\n"
                         "--pace keeps a fixed step's clock within a second of the other clients' given the same folder.\n");
}

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        char* end = nullptr;
        if (a == "--seconds" && (v = value())) o.seconds = std::strtod(v, &end);
        else if (a == "--frames" && (v = value())) o.frames = std::strtol(v, &end, 10);
        else if (a == "--fixed-dt" && (v = value())) o.fixedDt = std::strtod(v, &end);
        else if (a == "--max-speed" && (v = value())) o.maxSpeed = std::strtod(v, &end);
        else if (a == "--log" && (v = value())) o.logFile = v;
        else if (a == "--data" && (v = value())) o.dataPath = v;
        else if (a == "--content-ports" && (v = value())) o.startup.contentPortsFile = v;
        else if (a == "--ca" && (v = value())) o.startup.caFile = v;
        else if (a == "--first-scene" && (v = value())) o.startup.firstScene = v;
        else if (a == "--script" && (v = value())) o.scriptFile = v;
        else if (a == "--until-scene" && (v = value())) o.untilScene = v;
        else if (a == "--includes" && (v = value())) o.includeFolder = v;
        else if (a == "--marks" && (v = value())) o.markFolder = v;
        else if (a == "--client" && (v = value())) o.clientName = v;
        else if (a == "--pace" && (v = value())) o.paceFolder = v;
        else if (a == "--language" && (v = value())) o.language = v;
        else if (a == "--clients" && (v = value())) {
            std::stringstream list(v);
            for (std::string name; std::getline(list, name, ',');)
                if (!name.empty()) o.clients.push_back(name);
        }
        else if (a == "--check") o.check = true;
        else if (a == "--game-port" && (v = value())) {
            const long port = std::strtol(v, &end, 10);
            if (port < 1 || port > 65535) o.ok = false;
            o.startup.gamePort = static_cast<int>(port);
        }
        else if (a == "--help" || a == "-h") o.ok = false;
        else {
            std::fprintf(stderr, "unknown or incomplete option: %s\n", a.c_str());
            o.ok = false;
        }
        if (end && *end) {
            std::fprintf(stderr, "not a number: %s\n", v);
            o.ok = false;
        }
        end = nullptr;
    }
    if (o.fixedDt < 0 || o.fixedDt > 1 || o.maxSpeed < 0) o.ok = false;
    if (o.check && o.scriptFile.empty()) o.ok = false;
    if (!o.markFolder.empty() && o.clientName.empty()) o.ok = false;
    if (!o.paceFolder.empty() && (o.clientName.empty() || o.fixedDt <= 0)) o.ok = false;
    if (o.includeFolder.empty() && !o.scriptFile.empty()) {
        const std::filesystem::path script(o.scriptFile);
        o.includeFolder = script.has_parent_path() && script.parent_path().has_parent_path()
                              ? script.parent_path().parent_path().string()
                              : std::string(".");
    }
    return o;
}

std::string defaultDataPath() {
    if (const char* d = std::getenv("MARROWBY_DATA_DIR"); d && *d) return d;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/marrowby";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/marrowby";
    return "";
}

// A journey's runner stops a client with SIGTERM; the client still tells what its player saw.
volatile std::sig_atomic_t stopSignal = 0;
extern "C" void onStopSignal(int signal) { stopSignal = signal; }

// The script's player with every condition and action the program has.
ui::InputScriptPlayer& makeScriptPlayer(engine::Engine& eng, const Options& opt) {
    auto& runner = eng.createObject("InputScript");
    eng.dontDestroyOnLoad(runner);
    auto& player = runner.addComponent<ui::InputScriptPlayer>();
    player.conditions = client::demoConditions(eng);
    player.actions = client::demoActions(eng);
    client::addAreaChecks(eng, player.conditions, player.actions);
    player.markFolder = opt.markFolder;
    player.clientName = opt.clientName;
    return player;
}

// Every line the script has that this program cannot run, on stderr; true when there is none.
bool scriptIsSound(const ui::InputScript& script, const ui::InputScriptPlayer& player, const Options& opt) {
    std::vector<std::string> errors = script.errors;
    for (std::string& e : player.unknownNames(script, opt.clients)) errors.push_back(std::move(e));
    for (const std::string& e : errors) std::fprintf(stderr, "script %s\n", e.c_str());
    return errors.empty();
}

} // namespace

int main(int argc, char** argv) {
    Options opt = parse(argc, argv);
    if (!opt.ok) {
        usage();
        return 2;
    }
    if (!opt.logFile.empty() && !engine::Log::setFile(opt.logFile)) {
        std::fprintf(stderr, "cannot open log file %s\n", opt.logFile.c_str());
        return 2;
    }

    ui::InputScript script;
    if (!opt.scriptFile.empty()) script = ui::loadInputScript(opt.scriptFile, opt.includeFolder);
    if (opt.check) {
        engine::Engine eng;
        return scriptIsSound(script, makeScriptPlayer(eng, opt), opt) ? 0 : 1;
    }
    std::signal(SIGTERM, onStopSignal);
    std::signal(SIGINT, onStopSignal);

    engine::Engine eng;
    eng.device().dataPath = opt.dataPath.empty() ? defaultDataPath() : opt.dataPath;
    if (!opt.language.empty()) eng.device().language = opt.language;
    eng.scenes().addSceneFolder("content/scenes");
    eng.resources().setFolder("content/resources");

    auto session = client::startup(eng, opt.startup);
    if (!session) return 2;

    eng.scenes().addLoadedListener([](engine::Scene& scene, engine::LoadSceneMode) {
        engine::Log::infof("scene loaded: {}", scene.name());
    });
    auto names = eng.scenes().registeredNames();
    std::string first = session->firstScene();
    if (!eng.scenes().canLoad(first)) first = names.empty() ? std::string() : names.front();
    // Loaded in the first frame: a first scene that loads the next one as it is made then changes scene
    // at the end of that frame instead of in the middle of building its own.
    engine::FrameHookId firstLoad;
    if (!first.empty())
        firstLoad = eng.addFrameHook(engine::FramePhase::BeforeInput, [&eng, &firstLoad, first] {
            eng.scenes().loadScene(first);
            eng.removeFrameHook(firstLoad);
        });
    engine::Log::infof("Marrowby client started ({} scene(s) registered)", names.size());

    client::installDemoPlay(eng);
    ui::InputScriptPlayer* scriptPlayer = nullptr;  // lives as long as the engine: it survives scene loads
    bool checked = false;
    if (!opt.scriptFile.empty()) {
        scriptPlayer = &makeScriptPlayer(eng, opt);
        // A line the program cannot run fails the run before it starts.
        if (!scriptIsSound(script, *scriptPlayer, opt)) return 2;
        for (const auto& c : script.commands)
            checked = checked || c.kind == ui::InputCommand::Kind::Await || c.kind == ui::InputCommand::Kind::Expect ||
                      c.kind == ui::InputCommand::Kind::After;
        scriptPlayer->play(std::move(script));
    }
    bool reached = false;

    using clock = std::chrono::steady_clock;
    const auto frameTime = std::chrono::microseconds(16667);
    auto start = clock::now();
    auto last = start;
    auto paceWall = start;   // under a fixed step with a top speed: the pace's last mark in real and game time
    double paceGame = 0;
    std::unique_ptr<ui::JourneyPace> pace;
    if (!opt.paceFolder.empty()) pace = std::make_unique<ui::JourneyPace>(opt.paceFolder, opt.clientName);
    long frames = 0;
    while (!eng.quitRequested()) {
        if (!opt.untilScene.empty() && eng.scenes().activeScene() &&
            eng.scenes().activeScene()->name() == opt.untilScene) {
            reached = true;
            engine::Log::infof("reached scene {}", opt.untilScene);
            break;
        }
        if (scriptPlayer && scriptPlayer->failed()) {
            engine::Log::error("the input script failed at " + scriptPlayer->failure());
            break;
        }
        if (stopSignal) {
            engine::Log::errorf("stopped by signal {}{}", int(stopSignal), scriptPlayer && scriptPlayer->current()
                                    ? " at " + ui::whereIs(*scriptPlayer->current()) : std::string());
            break;
        }
        if (opt.frames >= 0 && frames >= opt.frames) break;
        double elapsed = opt.fixedDt > 0 ? eng.realtimeSinceStartup()
                                         : std::chrono::duration<double>(clock::now() - start).count();
        if (opt.seconds >= 0 && elapsed >= opt.seconds) {
            if (scriptPlayer && !scriptPlayer->finished())
                engine::Log::errorf("the time limit of {} s ran out{}", opt.seconds, scriptPlayer->current()
                                        ? " at " + ui::whereIs(*scriptPlayer->current()) : std::string());
            break;
        }
        if (opt.fixedDt > 0) {
            // The clients of a journey keep to the slowest one's clock: the game's rules count in each one's
            // own game time, and a client far ahead of another would see him idle.
            if (pace && !pace->mayStep(eng.realtimeSinceStartup())) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            session->waitForNetwork(2);
            eng.step(opt.fixedDt);
            // With a top speed: the servers answer in real time, and a clock far ahead of them would run a
            // script's limits out before an answer could come. The pace counts from the last frame that kept
            // to it: a slow stretch is not made up for by a burst.
            const double game = eng.realtimeSinceStartup();
            auto due = clock::now();
            if (opt.maxSpeed > 0)
                due = paceWall + std::chrono::duration_cast<clock::duration>(
                                     std::chrono::duration<double>((game - paceGame) / opt.maxSpeed));
            if (due > clock::now()) {
                std::this_thread::sleep_until(due);
            } else {
                paceWall = clock::now();
                paceGame = game;
            }
        } else {
            auto now = clock::now();
            eng.step(std::chrono::duration<double>(now - last).count());
            last = now;
            std::this_thread::sleep_until(now + frameTime);
        }
        ++frames;
    }
    if (pace) pace->leave();
    if (scriptPlayer) client::printWhatThePlayerSees(eng);
    eng.quit();
    eng.prefs().save();
    engine::Log::infof("Marrowby client stopped after {} frames", frames);
    session.reset();
    if (checked || stopSignal) return scriptPlayer && scriptPlayer->finished() && !scriptPlayer->failed() && !stopSignal ? 0 : 1;
    return opt.untilScene.empty() || reached ? 0 : 1;
}
