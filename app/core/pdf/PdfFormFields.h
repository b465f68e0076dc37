#pragma once

// Fillable text fields for PDFs of the flow layout. The writer makes none, so the fields are
// added as an incremental update: an /AcroForm (NeedAppearances, Helvetica in /DR) and one /Tx
// widget per field, with its default value and an appearance, at the rectangle the layout drew.

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QString>

namespace quorvane {

struct PdfFormField {
    QString name;
    QString value;
    // Page from 1; the rectangle in points from the page's top-left corner.
    int page = 1;
    QRectF rect;
    double fontSize = 9;
};

// The document with the fields appended; throws StateError when the bytes are not a PDF the
// writer made (no trailer, no page).
QByteArray appendPdfFormFields(const QByteArray& pdf, const QList<PdfFormField>& fields, double pageHeight);

} // namespace quorvane
