#pragma once

// The baseline of the document benchmarks: text painted line by line through a bare QPdfWriter on
// A4, with no layout and no tables, from 40 pt down, a new page below 800 pt.

#include <QBuffer>
#include <QByteArray>
#include <QFont>
#include <QList>
#include <QPainter>
#include <QPdfWriter>
#include <QStringList>

namespace quorvane::testing {

// Each block's lines `lineStep` apart, `blockGap` more after each block, at `left` pt.
inline QByteArray writeBarePdf(const QFont& font, const QList<QStringList>& blocks, double left, double lineStep,
    double blockGap)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(72);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    painter.setFont(font);
    double y = 40;
    for (const QStringList& block : blocks) {
        for (const QString& line : block) {
            if (y > 800) {
                writer.newPage();
                y = 40;
            }
            painter.drawText(QPointF(left, y), line);
            y += lineStep;
        }
        y += blockGap;
    }
    painter.end();
    return bytes;
}

} // namespace quorvane::testing
