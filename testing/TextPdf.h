#pragma once

// Real PDFs with a text layer for the tests that read documents back: every page is a list of
// lines, each painted as one run of text 12 pt below the previous one by Qt's own PDF writer. An
// empty page list entry gives a page with a drawn frame and no text (a scan, to a text reader).

#include <QBuffer>
#include <QByteArray>
#include <QFont>
#include <QList>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QStringList>

namespace quorvane::testing {

inline QByteArray writeTextPdf(const QList<QStringList>& pages, double pointSize = 7)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(72);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    QFont font(QStringLiteral("Noto Sans"));
    font.setPointSizeF(pointSize);
    painter.setFont(font);
    for (qsizetype p = 0; p < pages.size(); ++p) {
        if (p > 0)
            writer.newPage();
        if (pages[p].isEmpty())
            painter.drawRect(40, 40, 400, 600);
        double y = 30;
        for (const QString& line : pages[p]) {
            painter.drawText(QPointF(20, y), line);
            y += 12;
        }
    }
    painter.end();
    return bytes;
}

} // namespace quorvane::testing
