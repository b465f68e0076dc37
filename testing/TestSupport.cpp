#include "testing/TestSupport.h"

#include <QDir>

namespace quorvane::testing {

QString sourceDir()
{
    const QString fromEnv = qEnvironmentVariable("QUORVANE_SOURCE_DIR");
    return fromEnv.isEmpty() ? QDir::currentPath() : fromEnv;
}

Instant utc(const char* iso)
{
    return *Instant::parseIso(QString::fromUtf8(iso));
}

} // namespace quorvane::testing
