#pragma once

// Report PDFs read back through QtPdf: the text of each page, and that text without blanks (the
// text layer of a continuation page may come back a glyph a line).

#include <QBuffer>
#include <QByteArray>
#include <QPdfDocument>
#include <QRegularExpression>
#include <QStringList>

namespace quorvane::testing {

inline QStringList reportPdfPages(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    QStringList pages;
    for (int page = 0; page < document.pageCount(); ++page)
        pages.append(document.getAllText(page).text());
    return pages;
}

inline QString squeezed(QString text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    text.remove(blanks);
    return text;
}

} // namespace quorvane::testing
