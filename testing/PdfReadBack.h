#pragma once

// Rendered PDFs read back by the tests: their text through pdftotext (-layout, pages split by form
// feeds) and their pages drawn to PNG beside the screenshots (build/screenshots, 60 dpi).

#include "testing/TempDir.h"

#include <QByteArray>
#include <QDir>
#include <QProcess>
#include <QString>

namespace quorvane::testing {

inline QString pdfToText(const QByteArray& pdf, const TempDir& temp)
{
    const QString in = temp.write(QStringLiteral("read-back.pdf"), pdf);
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), in, QStringLiteral("-")});
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// True when pdftoppm drew every page as <name>-<page>.png.
inline bool savePdfPictures(const QByteArray& pdf, const QString& name, const TempDir& temp)
{
    const QString build = qEnvironmentVariable("QUORVANE_BINARY_DIR", QDir::currentPath());
    const QString dir = QDir(build).filePath(QStringLiteral("screenshots"));
    QDir().mkpath(dir);
    const QString in = temp.write(name + QStringLiteral(".pdf"), pdf);
    QProcess process;
    process.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"), in,
        QDir(dir).filePath(name)});
    process.waitForFinished(60000);
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace quorvane::testing
