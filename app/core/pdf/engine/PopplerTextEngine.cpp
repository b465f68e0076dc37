// The PDF text reader over poppler, loaded on first use.

#include "core/pdf/engine/PdfTextEngine.h"

#include <poppler-qt6.h>

#include <memory>
#include <mutex>

namespace quorvane {

namespace {

// Poppler writes its complaints about damaged files to stderr; a refused file is told by its error.
void quietPoppler(const QString&, const QVariant&) {}

void initialiseEngine()
{
    static std::once_flag once;
    std::call_once(once, [] { Poppler::setDebugErrorFunction(quietPoppler, QVariant()); });
}

int degreesOf(Poppler::Page::Orientation orientation)
{
    switch (orientation) {
    case Poppler::Page::Landscape:
        return 90;
    case Poppler::Page::UpsideDown:
        return 180;
    case Poppler::Page::Seascape:
        return 270;
    case Poppler::Page::Portrait:
        break;
    }
    return 0;
}

class PopplerTextEngine final : public PdfTextEngine {
public:
    explicit PopplerTextEngine(std::unique_ptr<Poppler::Document> document) : m_document(std::move(document)) {}

    int pageCount() const override { return m_document->numPages(); }

    PdfPageText page(int index) const override
    {
        const std::unique_ptr<Poppler::Page> page(m_document->page(index));
        if (!page)
            throw PdfTextError(PdfTextError::Kind::damaged, QStringLiteral("A PDF page could not be loaded."));
        PdfPageText text;
        text.rotation = degreesOf(page->orientation());
        text.size = page->pageSizeF();
        // Poppler lays the words out with the page's own rotation applied: the boxes are as displayed.
        const auto boxes = page->textList();
        text.words.reserve(static_cast<qsizetype>(boxes.size()));
        for (const auto& box : boxes)
            text.words.append({box->text(), box->boundingBox()});
        return text;
    }

private:
    std::unique_ptr<Poppler::Document> m_document;
};

} // namespace

} // namespace quorvane

extern "C" quorvane::PdfTextEngine* quorvane_open_pdf_text(const QByteArray& bytes)
{
    using namespace quorvane;
    initialiseEngine();
    std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(bytes);
    if (!document)
        throw PdfTextError(PdfTextError::Kind::damaged, QStringLiteral("The PDF could not be opened."));
    if (document->isLocked())
        throw PdfTextError(PdfTextError::Kind::locked, QStringLiteral("The PDF is locked."));
    return new PopplerTextEngine(std::move(document));
}
