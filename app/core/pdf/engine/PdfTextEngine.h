#pragma once

// The text layer of a PDF as the reader over poppler gives it, and what PdfTextDocument asks of that
// reader, an engine module loaded on first use (core/runtime/EngineModule.h). Boxes are in page
// points measured from the page's top-left corner as the page is displayed (its rotation applied,
// y growing downwards). Poppler does not show through this header.

#include "core/runtime/AppErrors.h"

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace quorvane {

// A PDF that poppler cannot open, or that wants a password.
class PdfTextError : public FormatError {
public:
    enum class Kind { damaged, locked };
    PdfTextError(Kind kind, const QString& message) : FormatError(message), m_kind(kind) {}
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

struct PdfTextWord {
    QString text;
    QRectF box;
};

struct PdfPageText {
    // The displayed size: width and height swapped on a page turned by 90 or 270 degrees.
    QSizeF size;
    int rotation = 0; // the page's own rotation, clockwise: 0, 90, 180 or 270
    QList<PdfTextWord> words;

    // The words joined by blanks, for telling a page without a text layer.
    QString plainText() const
    {
        QStringList texts;
        texts.reserve(words.size());
        for (const PdfTextWord& word : words)
            texts << word.text;
        return texts.join(QLatin1Char(' '));
    }
};

class PdfTextEngine {
public:
    virtual ~PdfTextEngine() = default;
    virtual int pageCount() const = 0;
    // PdfTextError when the page cannot be loaded.
    virtual PdfPageText page(int index) const = 0;
};

} // namespace quorvane

// The document of `bytes`; throws PdfTextError when they are no readable PDF or it is locked.
extern "C" Q_DECL_EXPORT quorvane::PdfTextEngine* quorvane_open_pdf_text(const QByteArray& bytes);
