/*
 * Looks up the chart drawing calls, giving an override precedence over the chart module.
 */
#include "insights/ui/FinanceChartDrawing.h"

#include "core/runtime/EngineModule.h"
#include "insights/ui/engine/ChartEngine.h"

#include <QDebug>

namespace quorvane {

namespace {

// The outer optional tells whether an override is set; the pointer inside may itself be null.
std::optional<const ChartEngineCalls*>& overridden()
{
    static std::optional<const ChartEngineCalls*> calls;
    return calls;
}

} // namespace

const ChartEngineCalls* financeChartDrawing()
{
    if (overridden())
        return *overridden();
    // The static runs the load once and keeps its result, so a failed load is not tried again.
    static const ChartEngineCalls* const calls = []() -> const ChartEngineCalls* {
        try {
            return QUORVANE_ENGINE_ENTRY("quorvane_chart_ui", quorvane_chart_engine)();
        } catch (const EngineUnavailableError& error) {
            qWarning().noquote() << "Finance charts:" << error.message();
            return nullptr;
        }
    }();
    return calls;
}

void overrideFinanceChartDrawing(std::optional<const ChartEngineCalls*> calls)
{
    overridden() = calls;
}

} // namespace quorvane
