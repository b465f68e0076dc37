/*
 * Gives tests the checkout's files, fixed and real time, and redirected user settings.
 * sourceFileText goes through sourceDir, so it throws as well when the checkout is unknown.
 */
#include "testing/TestSupport.h"

#include "paths/BuildPaths.h"

#include <QFile>
#include <QSettings>

#include <stdexcept>

namespace quorvane::testing {

QString sourceDir()
{
    QString error;
    QString dir = buildpaths::sourceDir(&error);
    if (dir.isEmpty())
        throw std::runtime_error(QStringLiteral("the checkout's folder is unknown: %1; set QUORVANE_SOURCE_DIR").arg(error).toStdString());
    return dir;
}

QString sourceFileText(const QString& relative)
{
    QFile file(sourceDir() + u'/' + relative);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + relative.toStdString());
    return QString::fromUtf8(file.readAll());
}

Instant utc(const char* iso)
{
    // The parse result is dereferenced without a check, which is why the text must be valid.
    return *Instant::parseIso(QString::fromUtf8(iso));
}

Clock& systemClock()
{
    return SystemClock::instance();
}

void useSettingsFolder(const QString& folder)
{
    // The environment belongs to the whole process, and child processes started later inherit it.
    qputenv("XDG_CONFIG_HOME", folder.toUtf8());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
}

} // namespace quorvane::testing
