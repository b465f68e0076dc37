/*
 * Appends form fields to a finished PDF without changing its existing bytes. The trailer leads to
 * the catalog, the catalog to the page list, and the new objects are then collected in one buffer
 * while their file offsets are recorded. Objects that must change, such as the catalog, are
 * written again under their old number, and a new cross-reference section makes the later copy
 * win. The parsing is plain text search over the bytes, so it relies on the layout the writer
 * produces, with generation 0 throughout.
 */
#include "core/pdf/PdfFormFields.h"

#include "core/runtime/AppErrors.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <map>

namespace quorvane {

namespace {

QByteArray objectBody(const QByteArray& pdf, int id)
{
    // The leading whitespace or start keeps a search for object 2 from matching inside "12 0 obj".
    const QRegularExpression start(QStringLiteral("(?:^|\\s)%1 0 obj\\b").arg(id));
    // Latin-1 maps each byte to one character, so match positions in the text are also byte
    // positions in `pdf`.
    const QString text = QString::fromLatin1(pdf);
    const QRegularExpressionMatch m = start.match(text);
    if (!m.hasMatch())
        throw StateError(QStringLiteral("The PDF has no object %1").arg(id));
    const qsizetype from = m.capturedEnd();
    const qsizetype to = pdf.indexOf("endobj", from);
    if (to < 0)
        throw StateError(QStringLiteral("The PDF's object %1 does not end").arg(id));
    return pdf.mid(from, to - from).trimmed();
}

int referenceAfter(const QByteArray& body, const char* key)
{
    // Gives -1 when the key is absent or holds something other than a reference, for example an
    // inline array.
    const QRegularExpression ref(QStringLiteral("/%1\\s+(\\d+)\\s+0\\s+R").arg(QLatin1String(key)));
    const QRegularExpressionMatch m = ref.match(QString::fromLatin1(body));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// PDF text strings: ASCII with ( ) \ escaped, anything else as UTF-16BE with its byte-order mark.
QByteArray pdfString(const QString& text)
{
    bool ascii = true;
    for (const QChar c : text)
        ascii = ascii && c.unicode() >= 0x20 && c.unicode() < 0x7f;
    if (ascii) {
        QByteArray out = text.toLatin1();
        // Backslashes go first; otherwise the ones added before the parentheses would be doubled.
        out.replace('\\', "\\\\").replace('(', "\\(").replace(')', "\\)");
        return '(' + out + ')';
    }
    QByteArray hex = "<FEFF";
    // Each UTF-16 unit becomes four hex digits, so "é" gives <FEFF00E9>; a surrogate pair simply
    // gives two groups.
    for (const QChar c : text)
        hex += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    return hex + '>';
}

QByteArray num(double v)
{
    // Fixed notation, because PDF numbers have no exponent form.
    return QByteArray::number(v, 'f', 2);
}

} // namespace

QByteArray appendPdfFormFields(const QByteArray& pdf, const QList<PdfFormField>& fields, double pageHeight)
{
    if (fields.isEmpty())
        return pdf;
    const qsizetype trailerAt = pdf.lastIndexOf("trailer");
    const qsizetype startxrefAt = pdf.lastIndexOf("startxref");
    if (trailerAt < 0 || startxrefAt < 0)
        throw StateError(QStringLiteral("The PDF has no trailer"));
    const QByteArray trailer = pdf.mid(trailerAt, startxrefAt - trailerAt);
    // Skips the 9 characters of "startxref" and takes the next line, the offset that /Prev will
    // point back to.
    const QByteArray previousXref = pdf.mid(startxrefAt + 9).trimmed().split('\n').value(0).trimmed();
    const QRegularExpression sizeRe(QStringLiteral("/Size\\s+(\\d+)"));
    const QRegularExpressionMatch sizeMatch = sizeRe.match(QString::fromLatin1(trailer));
    const int rootId = referenceAfter(trailer, "Root");
    if (!sizeMatch.hasMatch() || rootId < 0)
        throw StateError(QStringLiteral("The PDF's trailer names no catalog"));
    // /Size is one above the highest object number, hence the first free one. With /Size 12 and
    // one field, the font is 12, the appearance 13, the widget 14, the form 15, and the new /Size
    // is 16.
    int nextId = sizeMatch.captured(1).toInt();
    const int infoId = referenceAfter(trailer, "Info");

    const QByteArray catalog = objectBody(pdf, rootId);
    const int pagesId = referenceAfter(catalog, "Pages");
    const QByteArray pages = objectBody(pdf, pagesId);
    QList<int> pageIds;
    const QRegularExpression kidRe(QStringLiteral("(\\d+)\\s+0\\s+R"));
    const qsizetype kidsAt = pages.indexOf("/Kids");
    const QByteArray kids = pages.mid(kidsAt, pages.indexOf(']', kidsAt) - kidsAt);
    for (auto it = kidRe.globalMatch(QString::fromLatin1(kids)); it.hasNext();)
        pageIds.append(it.next().captured(1).toInt());
    if (pageIds.isEmpty())
        throw StateError(QStringLiteral("The PDF has no page"));

    QByteArray update;
    std::map<int, qsizetype> offsets;
    const auto write = [&](int id, const QByteArray& body) {
        // The position in the final output, which holds only if the update starts directly at the
        // end of `pdf`.
        offsets[id] = pdf.size() + update.size();
        update += QByteArray::number(id) + " 0 obj\n" + body + "\nendobj\n";
    };

    const int fontId = nextId++;
    write(fontId, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");

    // Grouped by page so that each page is rewritten once with all its widgets; a second rewrite
    // would start from the original bytes again and lose the first.
    std::map<int, QList<int>> widgetsByPage;
    QList<int> widgetIds;
    for (const PdfFormField& field : fields) {
        // Pages out of range land on the nearest existing one: in three pages, 0 becomes the first
        // and 7 the last.
        const int pageIndex = std::clamp(field.page, 1, int(pageIds.size())) - 1;
        const double x1 = field.rect.left();
        const double x2 = field.rect.right();
        // PDF measures y from the bottom edge. On a page 842 high, a rectangle from 100 to 120
        // below the top becomes y 722 to 742.
        const double y1 = pageHeight - field.rect.bottom();
        const double y2 = pageHeight - field.rect.top();
        const QByteArray da = "/Helv " + num(field.fontSize) + " Tf 0 g";
        // The appearance writes the default value, so that viewers that ignore NeedAppearances
        // still show it.
        QByteArray value = field.value.toLatin1();
        value.replace('\\', "\\\\").replace('(', "\\(").replace(')', "\\)");
        // Centres the text roughly in the height: 20 high at size 9 puts the baseline at 7.00.
        const QByteArray content = "/Tx BMC q BT " + da + " 2 " + num((field.rect.height() - field.fontSize) / 2 + 1.5)
            + " Td (" + value + ") Tj ET Q EMC";
        const int apId = nextId++;
        write(apId, "<< /Type /XObject /Subtype /Form /BBox [0 0 " + num(field.rect.width()) + ' '
                + num(field.rect.height()) + "] /Resources << /Font << /Helv " + QByteArray::number(fontId)
                + " 0 R >> >> /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content
                + "\nendstream");
        const int widgetId = nextId++;
        write(widgetId, "<< /Type /Annot /Subtype /Widget /FT /Tx /F 4 /T " + pdfString(field.name) + " /V "
                + pdfString(field.value) + " /DV " + pdfString(field.value) + " /Rect [" + num(x1) + ' ' + num(y1)
                + ' ' + num(x2) + ' ' + num(y2) + "] /P " + QByteArray::number(pageIds.at(pageIndex))
                + " 0 R /DA (" + da + ") /AP << /N " + QByteArray::number(apId) + " 0 R >> >>");
        widgetsByPage[pageIndex].append(widgetId);
        widgetIds.append(widgetId);
    }

    // Each page's annotation array is rewritten with the widgets added to what it held.
    for (const auto& [pageIndex, ids] : widgetsByPage) {
        const int pageId = pageIds.at(pageIndex);
        QByteArray page = objectBody(pdf, pageId);
        QByteArray refs;
        for (int id : ids)
            refs += QByteArray::number(id) + " 0 R ";
        const int annotsId = referenceAfter(page, "Annots");
        // An array kept as its own object is rewritten alone, and the page that refers to it stays
        // as it is.
        if (annotsId >= 0) {
            QByteArray array = objectBody(pdf, annotsId);
            array.insert(array.lastIndexOf(']'), ' ' + refs);
            write(annotsId, array);
        } else {
            page.insert(page.lastIndexOf(">>"), "/Annots [" + refs + "]\n");
            write(pageId, page);
        }
    }

    QByteArray fieldRefs;
    for (int id : widgetIds)
        fieldRefs += QByteArray::number(id) + " 0 R ";
    const int formId = nextId++;
    write(formId, "<< /Fields [" + fieldRefs + "] /NeedAppearances true /DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv "
            + QByteArray::number(fontId) + " 0 R >> >> >>");
    QByteArray newCatalog = catalog;
    newCatalog.insert(newCatalog.lastIndexOf(">>"), "/AcroForm " + QByteArray::number(formId) + " 0 R\n");
    write(rootId, newCatalog);

    const qsizetype xrefAt = pdf.size() + update.size();
    update += "xref\n";
    // One subsection per object, in ascending order from the map. Each entry must be exactly 20
    // bytes, so the space before the newline counts.
    for (const auto& [id, offset] : offsets)
        update += QByteArray::number(id) + " 1\n" + QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    update += "trailer\n<< /Size " + QByteArray::number(nextId) + " /Root " + QByteArray::number(rootId) + " 0 R";
    if (infoId >= 0)
        update += " /Info " + QByteArray::number(infoId) + " 0 R";
    update += " /Prev " + previousXref + " >>\nstartxref\n" + QByteArray::number(xrefAt) + "\n%%EOF\n";

    QByteArray out = pdf;
    if (!out.endsWith('\n'))
        out += '\n';
    // Offsets were counted against the original bytes; keep them exact.
    if (out.size() != pdf.size()) {
        // Starts over with the newline as part of the input, so all offsets shift by one; the
        // second pass finds it there and goes no deeper.
        QByteArray fixed = pdf;
        return appendPdfFormFields(fixed + '\n', fields, pageHeight);
    }
    return out + update;
}

} // namespace quorvane
