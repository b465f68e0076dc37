#pragma once

// A page pushed for a while: the caller goes on when the user has come back from it.

#include <QString>

#include <any>

#include <qcoro/qcorotask.h>

namespace quorvane {

class AppRouter;

// Pushes `location` and waits until the page below it (the caller's) is current again, or the
// whole stack was replaced, or the router went.
// `extra` is handed to the pushed page as its route's extra.
QCoro::Task<void> pushAndWaitUntilClosed(AppRouter& router, QString location, std::any extra = {});

} // namespace quorvane
