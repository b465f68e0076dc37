#pragma once

// What a benchmark that links the shared main hands it to do once its cases have run, while the
// application object still stands (a scene of widgets made on the first case, removed before the
// application).

#include <functional>

namespace quorvane::testing {

// Runs `done` after the cases, the last registered first.
void atBenchmarkEnd(std::function<void()> done);

// The one `Scene` of a benchmark, made on its first case and removed after the cases.
template<typename Scene>
Scene& benchmarkScene()
{
    static Scene* scene = nullptr;
    if (!scene) {
        scene = new Scene;
        atBenchmarkEnd([] {
            delete scene;
            scene = nullptr;
        });
    }
    return *scene;
}

} // namespace quorvane::testing
