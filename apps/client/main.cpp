// The client program (headless): boots the engine, loads the first registered scene and runs frames in
// real time until asked to stop.
#include "engine/Engine.h"
#include "ui/InputScript.h"

#include <chrono>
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
    std::string logFile;
    std::string dataPath;
    client::StartupOptions startup;
    std::string scriptFile;   // player actions to play (see ui/InputScript.h)
    std::string untilScene;   // stop, successfully, once this scene is the active one
    bool ok = true;
};

void usage() {
    std::fprintf(stderr, "usage: marrowby [--seconds N] [--frames N] [--fixed-dt S] [--log FILE] [--data DIR]\n"
                         "                [--content-ports FILE] [--ca FILE] [--first-scene NAME] [--script FILE]\n"
                         "                [--until-scene NAME] [--game-port N]\n"
                         "With --until-scene the exit status is 0 once that scene is reached, 1 when the time runs out.\n"
                         "A script that awaits or expects something exits 0 only when all of it came to pass.\n");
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
        else if (a == "--log" && (v = value())) o.logFile = v;
        else if (a == "--data" && (v = value())) o.dataPath = v;
        else if (a == "--content-ports" && (v = value())) o.startup.contentPortsFile = v;
        else if (a == "--ca" && (v = value())) o.startup.caFile = v;
        else if (a == "--first-scene" && (v = value())) o.startup.firstScene = v;
        else if (a == "--script" && (v = value())) o.scriptFile = v;
        else if (a == "--until-scene" && (v = value())) o.untilScene = v;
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
    if (o.fixedDt < 0 || o.fixedDt > 1) o.ok = false;
    return o;
}

std::string defaultDataPath() {
    if (const char* d = std::getenv("MARROWBY_DATA_DIR"); d && *d) return d;
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/marrowby";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/marrowby";
    return "";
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

    engine::Engine eng;
    eng.device().dataPath = opt.dataPath.empty() ? defaultDataPath() : opt.dataPath;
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
    bool scriptBroken = false;
    if (!opt.scriptFile.empty()) {
        std::ifstream in(opt.scriptFile, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        if (!in) {
            std::fprintf(stderr, "cannot read script %s\n", opt.scriptFile.c_str());
            return 2;
        }
        ui::InputScript script = ui::parseInputScript(text.str());
        for (const auto& e : script.errors) engine::Log::warning("script " + e);
        for (const auto& c : script.commands)
            checked = checked || c.kind == ui::InputCommand::Kind::Await || c.kind == ui::InputCommand::Kind::Expect;
        auto& runner = eng.createObject("InputScript");
        eng.dontDestroyOnLoad(runner);
        scriptPlayer = &runner.addComponent<ui::InputScriptPlayer>();
        scriptPlayer->conditions = client::demoConditions(eng);
        scriptPlayer->actions = client::demoActions(eng);
        client::addAreaChecks(eng, scriptPlayer->conditions, scriptPlayer->actions);
        scriptBroken = !script.errors.empty();
        scriptPlayer->play(std::move(script));
    }
    bool reached = false;

    using clock = std::chrono::steady_clock;
    const auto frameTime = std::chrono::microseconds(16667);
    auto start = clock::now();
    auto last = start;
    long frames = 0;
    while (!eng.quitRequested()) {
        if (!opt.untilScene.empty() && eng.scenes().activeScene() &&
            eng.scenes().activeScene()->name() == opt.untilScene) {
            reached = true;
            engine::Log::infof("reached scene {}", opt.untilScene);
            break;
        }
        if (scriptPlayer && scriptPlayer->failed()) {
            engine::Log::error("the input script failed");
            break;
        }
        if (opt.frames >= 0 && frames >= opt.frames) break;
        double elapsed = opt.fixedDt > 0 ? eng.realtimeSinceStartup()
                                         : std::chrono::duration<double>(clock::now() - start).count();
        if (opt.seconds >= 0 && elapsed >= opt.seconds) break;
        if (opt.fixedDt > 0) {
            session->waitForNetwork(2);
            eng.step(opt.fixedDt);
        } else {
            auto now = clock::now();
            eng.step(std::chrono::duration<double>(now - last).count());
            last = now;
            std::this_thread::sleep_until(now + frameTime);
        }
        ++frames;
    }
    if (scriptPlayer) client::printWhatThePlayerSees(eng);
    eng.quit();
    eng.prefs().save();
    engine::Log::infof("Marrowby client stopped after {} frames", frames);
    session.reset();
    if (checked) return scriptPlayer && scriptPlayer->finished() && !scriptPlayer->failed() && !scriptBroken ? 0 : 1;
    return opt.untilScene.empty() || reached ? 0 : 1;
}
