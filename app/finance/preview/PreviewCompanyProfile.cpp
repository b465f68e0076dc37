/*
 * Lets overlapping calls of load() share one company-profile fetch: the first starts it and stores
 * a Pending, the others find that Pending and await the same future. The fetch writes its profile
 * or exception there before it finishes the promise, so a waiter resumes to a settled result. The
 * first waiter to resume clears the slot, and the next load() fetches again.
 */
#include "finance/preview/PreviewCompanyProfile.h"

#include "core/runtime/BackgroundTask.h"

#include <QPromise>

#include <qcoro/qcorofuture.h>

namespace quorvane {

struct PreviewCompanyProfileLoader::Pending {
    // Owns the fetch, which every load awaits through `done`, not itself.
    AsyncGuard fetching;
    QFuture<void> done;
    std::optional<CompanyProfile> profile;
    std::exception_ptr error;
};

PreviewCompanyProfileLoader::PreviewCompanyProfileLoader(Fetch fetch, Generation generation, Publish publish)
    : m_fetch(std::move(fetch)), m_generation(std::move(generation)), m_publish(std::move(publish))
{
}

QCoro::Task<std::optional<CompanyProfile>> PreviewCompanyProfileLoader::load()
{
    std::shared_ptr<Pending> pending = m_inFlight;
    if (!pending) {
        pending = std::make_shared<Pending>();
        auto promise = std::make_shared<QPromise<void>>();
        pending->done = promise->future();
        promise->start();
        // Set before the task starts, so a load() made while the fetch runs already joins it.
        m_inFlight = pending;
        const std::uint64_t generation = m_generation ? m_generation() : 0;
        auto alive = m_alive;
        // The loader may be gone when the fetch ends; only the shared pieces are touched then.
        startOwnedTask(pending->fetching.ticket(), QStringLiteral("previewCompanyProfile"),
            [](Fetch fetch, Generation current, Publish publish, std::uint64_t started, std::shared_ptr<bool> alive,
                std::shared_ptr<Pending> pending, std::shared_ptr<QPromise<void>> promise) -> QCoro::Task<> {
                try {
                    auto fetching = fetch();
                    pending->profile = co_await std::move(fetching);
                    // A fetch started at generation 4 that ends at generation 5 still gives its
                    // waiters the profile but does not publish it.
                    if (*alive && (!current || current() == started) && publish)
                        publish(pending->profile);
                } catch (...) {
                    pending->error = std::current_exception();
                }
                promise->finish();
            }(m_fetch, m_generation, m_publish, generation, alive, pending, promise));
    }
    auto alive = m_alive;
    co_await pending->done;
    // The flag is tested first because the loader, and m_inFlight with it, may be gone; the
    // pointer comparison keeps a late waiter from clearing a newer load.
    if (*alive && m_inFlight == pending)
        m_inFlight.reset();
    if (pending->error)
        std::rethrow_exception(pending->error);
    co_return pending->profile;
}

const Provider<PreviewCompanyProfileState> previewCompanyProfileStateProvider{"previewCompanyProfileState",
    [](Ref&) { return std::make_unique<PreviewCompanyProfileState>(); }};

} // namespace quorvane
