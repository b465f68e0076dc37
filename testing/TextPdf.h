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
#include <QPointF>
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

// A PDF of the given objects, numbered from 1 with the first as the catalog, and a computed
// cross-reference table, so that poppler reads it without repair.
inline QByteArray writeRawPdf(const QList<QByteArray>& objects)
{
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
        + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

// A one-page 600 x 800 pt PDF written by hand: Helvetica text at the given user-space points (y
// upwards), the page turned clockwise by /Rotate.
inline QByteArray writeTurnedTextPdf(int rotate, const QList<std::pair<QPointF, QByteArray>>& texts)
{
    QByteArray content;
    for (const auto& [at, text] : texts)
        content += "BT /F1 10 Tf " + QByteArray::number(at.x()) + ' ' + QByteArray::number(at.y()) + " Td (" + text
            + ") Tj ET\n";
    const QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] /Rotate " + QByteArray::number(rotate)
            + " /Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "endstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    return writeRawPdf(objects);
}

} // namespace quorvane::testing
