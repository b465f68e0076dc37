#pragma once

// The render queue of a live PDF preview: one per preview pane. Each call hands over the current
// preview key and a builder; equal keys reuse the last bytes or share the render in flight, and
// only the newest call's result is current, so a late render never replaces a newer picture.
// Runs on the event loop; renders overlap as coroutines, not threads.

#include "core/runtime/AsyncGuard.h"
#include "core/runtime/BackgroundTask.h"

#include <QByteArray>
#include <QFuture>
#include <QPromise>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

namespace quorvane {

struct LivePreviewResult {
    // No newer call started and the renderer was not disposed.
    bool isCurrent = false;
    std::optional<QByteArray> bytes;
    std::exception_ptr error;
};

template<typename K>
class LivePreviewRenderer {
public:
    using Builder = std::function<QCoro::Task<std::optional<QByteArray>>()>;

    QCoro::Task<LivePreviewResult> renderPdfLivePreview(K key, Builder builder, bool force = false)
    {
        const quint64 my = ++m_generation;
        if (!force && m_lastKey && *m_lastKey == key && m_lastBytes)
            co_return LivePreviewResult{!m_disposed && my == m_generation, m_lastBytes, nullptr};

        std::shared_ptr<Pending> pending = force ? nullptr : inFlightFor(key);
        if (!pending) {
            pending = start(std::move(builder));
            std::erase_if(m_inFlight, [&](const auto& entry) { return entry.first == key; });
            m_inFlight.emplace_back(key, pending);
        }

        const auto ticket = m_guard.ticket();
        co_await pending->future;
        if (!ticket)
            co_return LivePreviewResult{};
        LivePreviewResult result;
        result.isCurrent = !m_disposed && my == m_generation;
        if (pending->error)
            result.error = pending->error;
        else {
            result.bytes = pending->bytes;
            if (result.isCurrent && result.bytes) {
                m_lastKey = key;
                m_lastBytes = result.bytes;
            }
        }
        std::erase_if(m_inFlight, [&](const auto& entry) { return entry.first == key && entry.second == pending; });
        co_return result;
    }

    // Every render still running reports not current; nothing is cached any more.
    void dispose()
    {
        m_disposed = true;
        ++m_generation;
        m_inFlight.clear();
        m_lastKey.reset();
        m_lastBytes.reset();
    }

    bool isDisposed() const { return m_disposed; }
    const std::optional<QByteArray>& lastBytes() const { return m_lastBytes; }

private:
    struct Pending {
        QFuture<void> future;
        std::optional<QByteArray> bytes;
        std::exception_ptr error;
    };

    std::shared_ptr<Pending> start(Builder builder)
    {
        auto pending = std::make_shared<Pending>();
        auto promise = std::make_shared<QPromise<void>>();
        pending->future = promise->future();
        promise->start();
        startOwnedTask(m_guard.ticket(), QStringLiteral("livePreviewRender"),
            [pending, promise, builder = std::move(builder)]() -> QCoro::Task<> {
                try {
                    auto render = builder();
                    pending->bytes = co_await std::move(render);
                } catch (...) {
                    pending->error = std::current_exception();
                }
                promise->finish();
            });
        return pending;
    }

    std::shared_ptr<Pending> inFlightFor(const K& key) const
    {
        for (const auto& [k, pending] : m_inFlight) {
            if (k == key)
                return pending;
        }
        return nullptr;
    }

    // Keys compare by value only (records have no order), and a pane has a handful in flight.
    std::vector<std::pair<K, std::shared_ptr<Pending>>> m_inFlight;
    quint64 m_generation = 0;
    bool m_disposed = false;
    std::optional<K> m_lastKey;
    std::optional<QByteArray> m_lastBytes;
    AsyncGuard m_guard;
};

} // namespace quorvane
