/*
 * Writes a small PDF by hand: a header, the caller's text as a comment line, four linked objects,
 * then the cross-reference table and trailer that locate them by byte offset.
 */
#include "harness/TemplateStandIn.h"

#include <QList>

namespace quorvane::backend::testing {

QByteArray recurringTemplateStandIn(const QByteArray &comment)
{
    QByteArray line = comment;
    // A line break would end the PDF comment and turn the rest of the text into file content.
    line.replace('\r', ' ').replace('\n', ' ');
    const QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] /DA (/Helv 10 Tf 0 g) >> >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << >> /Annots [4 0 R] >>",
        "<< /FT /Tx /T (recurring_number) /Type /Annot /Subtype /Widget /Rect [50 700 250 720] /P 3 0 R "
        "/DA (/Helv 10 Tf 0 g) >>",
    };
    QByteArray pdf = "%PDF-1.7\n% " + line + "\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    // Entries are fixed at 20 bytes. With the comment "template" the first object starts at 9 + 11
    // = 20, written as 0000000020.
    for (const qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

} // namespace quorvane::backend::testing
