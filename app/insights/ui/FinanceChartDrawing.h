#pragma once

// Where the finance charts find their drawing: the chart module, loaded with the first chart.

#include <optional>

namespace quorvane {

struct ChartEngineCalls;

// The chart module's calls; null when the module cannot be loaded (said once in the log), so that
// the screen shows its notice in place of each chart.
const ChartEngineCalls* financeChartDrawing();

// The calls the charts take from now on in place of the module's: null stands for a module that
// cannot be loaded, none for the module again.
void overrideFinanceChartDrawing(std::optional<const ChartEngineCalls*> calls);

} // namespace quorvane
