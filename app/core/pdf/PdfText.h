#pragma once

// The text layer of a PDF read through poppler: the page count, and for every page its words with
// their boxes (core/pdf/engine/PdfTextEngine.h). Poppler does not show through this header: the
// reader over it is loaded on the first document.

#include "core/pdf/engine/PdfTextEngine.h"

#include <memory>

namespace quorvane {

// One open document; it is closed when the object goes. Not shared between threads.
class PdfTextDocument {
public:
    // Throws PdfTextError when the bytes are no readable PDF or the document is locked, and
    // EngineUnavailableError when the reader cannot be loaded.
    explicit PdfTextDocument(const QByteArray& bytes);
    ~PdfTextDocument();
    PdfTextDocument(const PdfTextDocument&) = delete;
    PdfTextDocument& operator=(const PdfTextDocument&) = delete;

    int pageCount() const;
    // The page at `index` (from 0); PdfTextError when it cannot be loaded.
    PdfPageText page(int index) const;

private:
    std::unique_ptr<PdfTextEngine> m_engine;
};

} // namespace quorvane
