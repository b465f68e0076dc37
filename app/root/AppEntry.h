#pragma once

namespace quorvane {

// What the entry point does before anything else runs, once a Qt application object exists: the
// application's identity (name, organisation, desktop file, and the version and build number that
// diagnostics and the version label report) and the time-zone database.
void prepareApplication();

} // namespace quorvane
