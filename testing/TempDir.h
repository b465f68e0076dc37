#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace quorvane::testing {

// A temporary folder that is removed with everything in it when the object goes.
class TempDir {
public:
    // Throws std::runtime_error when the folder cannot be created.
    TempDir();

    QString path() const { return m_dir.path(); }
    // The absolute path of `relative` inside the folder (nothing is created).
    QString filePath(const QString& relative) const { return m_dir.filePath(relative); }
    // Writes `content` to `relative`, creating the folders on the way; returns the absolute path.
    QString write(const QString& relative, const QByteArray& content) const;
    // The content of `relative`; throws std::runtime_error when it cannot be read.
    QByteArray read(const QString& relative) const;
    bool exists(const QString& relative) const;

private:
    QTemporaryDir m_dir;
};

} // namespace quorvane::testing
