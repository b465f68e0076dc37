#include "testing/TestSupport.h"

#include <QDir>

namespace quorvane::testing {

QString sourceDir()
{
    const QString fromEnv = qEnvironmentVariable("QUORVANE_SOURCE_DIR");
    return fromEnv.isEmpty() ? QDir::currentPath() : fromEnv;
}

} // namespace quorvane::testing
