// 200 cars that other clients drive, animated from their movement (wheels and engine sound) in one frame.
#include "core/ZELUtil.h"
#include "world/vehicles/Vehicle.h"
#include "world/vehicles/VehicleController.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/world/Media.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Times the per-frame animation of cars whose positions are set from outside. The street is built
// once, before timing starts; each iteration then shifts every car's transform and calls
// animateRemote on it straight away. The engine is stepped only during construction, so the figure
// covers those two calls and not a whole engine frame.
constexpr int CARS = 200;

struct Street {
    engine::Engine engine;
    std::vector<game::MMOItemVehicle*> cars;
    Street() {
        engine::Log::setConsole(false);
        game::ZELUtil::resetRun();
        auto idle = engine::AudioClip::named("idle", 1);
        auto run = engine::AudioClip::named("run", 1);
        for (int i = 0; i < CARS; ++i) {
            engine::GameObject& go = engine.createObject("car" + std::to_string(i));
            // Rows of 20, 6 units apart: car 47 stands at x = 7 * 6 = 42, z = 2 * 6 = 12.
            go.transform().setPosition({(i % 20) * 6.0f, 0.0f, (i / 20) * 6.0f});
            auto& item = go.addComponent<game::MMOItemVehicle>();
            item.id = i + 1;
            auto& c = go.addComponent<game::VehicleController>();
            c.maximumSteerAngle = 30;
            c.idleEngineSound = idle;
            c.runningEngineSound = run;
            c.musicSource = engine::Ref<engine::AudioSource>(&go.addComponent<engine::AudioSource>());
            for (int w = 0; w < 4; ++w) {
                engine::GameObject& axle = engine.createObject("axle", &go.transform());
                c.wheelMeshes[std::size_t(w)] = engine::Ref<engine::GameObject>(&engine.createObject("wheel", &axle.transform()));
            }
            item.vehicleController = engine::Ref<game::VehicleController>(&c);
            item.setEngineRunning(true);
            cars.push_back(&item);
        }
        engine.step(1.0 / 50.0);
    }
};

// The remote animation of all 200 cars, each having moved by a varying amount this frame.
void BM_RemoteCarsFrame(benchmark::State& state) {
    Street street;
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        for (int i = 0; i < CARS; ++i) {
            game::MMOItemVehicle* car = street.cars[std::size_t(i)];
            // Between 0 and 0.57 units, so in any frame ten of the 200 cars stand still while the
            // rest move at different speeds.
            const float step = 0.03f * float((frame + i) % 20);
            car->transform().setPosition(car->transform().position() +
                                         glm::vec3(std::sin(float(frame + i)) * step, 0.0f, std::cos(float(i)) * step));
            car->animateRemote();
        }
    }
    // An inverted rate gives time per car rather than cars per second: a frame of 400 µs shows as
    // 2 µs.
    state.counters["perCar"] =
        benchmark::Counter(double(state.iterations()) * CARS, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RemoteCarsFrame)->Unit(benchmark::kMicrosecond);

} // namespace
