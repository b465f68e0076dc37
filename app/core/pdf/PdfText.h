#pragma once

// The text layer of a PDF read through poppler: the page count, and for every page its words with
// their boxes, in page points measured from the page's top-left corner as the page is displayed
// (its rotation applied, y growing downwards). Poppler does not show through this header.

#include "core/runtime/AppErrors.h"

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <memory>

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
    QString plainText() const;
};

// One open document; it is closed when the object goes. Not shared between threads.
class PdfTextDocument {
public:
    // Throws PdfTextError when the bytes are no readable PDF or the document is locked.
    explicit PdfTextDocument(const QByteArray& bytes);
    ~PdfTextDocument();
    PdfTextDocument(const PdfTextDocument&) = delete;
    PdfTextDocument& operator=(const PdfTextDocument&) = delete;

    int pageCount() const;
    // The page at `index` (from 0); PdfTextError when it cannot be loaded.
    PdfPageText page(int index) const;

private:
    struct Engine;
    std::unique_ptr<Engine> m_engine;
};

} // namespace quorvane
