#include "core/shell/LanguageScope.h"

#include <atomic>

namespace quorvane {

namespace {
// Read on every look-up that finds no scope, from any thread: one relaxed load, none set.
std::atomic<OutsideScopeReader> g_outsideScopeReader{nullptr};
} // namespace

OutsideScopeReader setOutsideScopeReader(OutsideScopeReader reader)
{
    return g_outsideScopeReader.exchange(reader);
}

void noteReadOutsideScope(const QObject* object)
{
    if (const OutsideScopeReader reader = g_outsideScopeReader.load(std::memory_order_relaxed))
        reader(object);
}

} // namespace quorvane
