#pragma once

namespace quorvane {

class AppModules;

// The note repositories as the combined finance list's note sources, and the invoice search by
// note numbers among the finance views that an invoice change refreshes.
void registerFinanceNotesModule(AppModules& modules);

} // namespace quorvane
