#pragma once

#include "core/runtime/PreferenceStore.h"

#include <coroutine>
#include <memory>
#include <utility>
#include <vector>

namespace quorvane::testing {

// A store that becomes ready only when the test opens it.
class GatedPreferenceStore {
public:
    explicit GatedPreferenceStore(PreferenceStore& store) : m_store(store) {}

    PreferenceStoreFactory factory()
    {
        // The coroutine takes the store as a parameter: a lambda's captures live in its closure,
        // which may be gone by the time the coroutine resumes.
        return [this] { return openWhenReady(this); };
    }
    void open()
    {
        m_open = true;
        for (auto waiting : std::exchange(m_waiting, {}))
            waiting.resume();
    }

private:
    static QCoro::Task<std::shared_ptr<PreferenceStore>> openWhenReady(GatedPreferenceStore* self)
    {
        Gate gate(*self);
        co_await gate;
        co_return std::shared_ptr<PreferenceStore>(&self->m_store, [](PreferenceStore*) {});
    }

    class Gate {
    public:
        explicit Gate(GatedPreferenceStore& store) : m_gated(store) {}
        bool await_ready() const noexcept { return m_gated.m_open; }
        void await_suspend(std::coroutine_handle<> h) { m_gated.m_waiting.push_back(h); }
        void await_resume() const noexcept {}

    private:
        GatedPreferenceStore& m_gated;
    };

    PreferenceStore& m_store;
    bool m_open = false;
    std::vector<std::coroutine_handle<>> m_waiting;
};

} // namespace quorvane::testing
