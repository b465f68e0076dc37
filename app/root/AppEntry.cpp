/*
 * Sets the process-wide identity on Qt's application, then prepares the time zones.
 */
#include "root/AppEntry.h"

#include "core/util/SofiaTime.h"

#include <QCoreApplication>

namespace quorvane {

void prepareApplication()
{
    QCoreApplication::setApplicationName(QStringLiteral("Quorvane"));
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvane"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUORVANE_APP_VERSION));
    // Unlike the static setters above, a property needs the application object; without one it is
    // skipped.
    if (QCoreApplication* application = QCoreApplication::instance())
        application->setProperty("buildNumber", QStringLiteral(QUORVANE_BUILD_NUMBER));
    ensureTimeZonesInitialized();
}

} // namespace quorvane
