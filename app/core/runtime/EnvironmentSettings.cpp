/*
 * Reads settings from the process environment at each call, caching nothing and reporting unusable
 * values through the result.
 */
#include "core/runtime/EnvironmentSettings.h"

#include <QDebug>
#include <QFile>

namespace quorvane {

std::optional<QUrl> environmentUrl(const char* name)
{
    if (!qEnvironmentVariableIsSet(name))
        return std::nullopt;
    // Set but empty still answers a QUrl, an empty one.
    return QUrl(qEnvironmentVariable(name));
}

QString environmentText(const char* name)
{
    return qEnvironmentVariable(name);
}

std::optional<QByteArray> environmentPem(const char* name)
{
    if (!qEnvironmentVariableIsSet(name))
        return std::nullopt;
    QFile pem(qEnvironmentVariable(name));
    QByteArray bytes;
    if (pem.open(QIODevice::ReadOnly))
        bytes = pem.readAll();
    // An unreadable or empty file answers empty bytes, not nullopt, which means unset.
    if (bytes.isEmpty())
        qWarning().noquote() << name << "cannot be read:" << pem.fileName();
    return bytes;
}

std::optional<std::chrono::milliseconds> environmentMilliseconds(const char* name, int minimum)
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue(name, &ok);
    // With minimum 100, "99", "2s" or an unset variable gives nullopt; "100" passes.
    if (!ok || ms < minimum)
        return std::nullopt;
    return std::chrono::milliseconds(ms);
}

bool documentExtractionStandInAsked()
{
    // Exact match: "Fake" does not count.
    return qEnvironmentVariable("QUORVANE_DOCUMENT_EXTRACTION") == QStringLiteral("fake");
}

} // namespace quorvane
