#pragma once

// A small real PDF for the tests that show or render documents: A4 pages, each with a heading
// ("<title> — page N") and a frame, written by Qt's own PDF writer.

#include <QBuffer>
#include <QByteArray>
#include <QFont>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QString>

namespace quorvane::testing {

inline QByteArray samplePdf(int pages, const QString& title = QStringLiteral("CMR"))
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(72);
    QPainter painter(&writer);
    for (int i = 0; i < pages; ++i) {
        if (i > 0)
            writer.newPage();
        painter.setFont(QFont(QStringLiteral("Inter"), 28));
        painter.drawText(QRect(40, 40, 500, 80), QStringLiteral("%1 — page %2").arg(title).arg(i + 1));
        painter.drawRect(40, 140, 500, 600);
    }
    painter.end();
    return bytes;
}

} // namespace quorvane::testing
