/*
 * Resolves names against one temporary folder and moves whole files in and out of it. Failures to
 * create, write or read surface as std::runtime_error.
 */
#include "testing/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace quorvane::testing {

TempDir::TempDir() : m_dir(QDir::tempPath() + QStringLiteral("/quorvane-test-XXXXXX"))
{
    // QTemporaryDir reports failure only through isValid(), so it is checked once here and the
    // other methods can count on the folder.
    if (!m_dir.isValid())
        throw std::runtime_error("cannot create a temporary folder: " + m_dir.errorString().toStdString());
}

QString TempDir::write(const QString& relative, const QByteArray& content) const
{
    const QString path = filePath(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // WriteOnly truncates, so a second write to the same name replaces the first content.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        throw std::runtime_error("cannot write " + path.toStdString() + ": " + file.errorString().toStdString());
    return path;
}

QByteArray TempDir::read(const QString& relative) const
{
    QFile file(filePath(relative));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + file.fileName().toStdString() + ": " + file.errorString().toStdString());
    return file.readAll();
}

bool TempDir::exists(const QString& relative) const
{
    return QFileInfo::exists(filePath(relative));
}

} // namespace quorvane::testing
