#include "core/pdf/PdfText.h"

#include <poppler-qt6.h>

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

} // namespace

struct PdfTextDocument::Engine {
    std::unique_ptr<Poppler::Document> document;
};

QString PdfPageText::plainText() const
{
    QStringList texts;
    texts.reserve(words.size());
    for (const PdfTextWord& word : words)
        texts << word.text;
    return texts.join(QLatin1Char(' '));
}

PdfTextDocument::PdfTextDocument(const QByteArray& bytes) : m_engine(std::make_unique<Engine>())
{
    initialiseEngine();
    m_engine->document = Poppler::Document::loadFromData(bytes);
    if (!m_engine->document)
        throw PdfTextError(PdfTextError::Kind::damaged, QStringLiteral("The PDF could not be opened."));
    if (m_engine->document->isLocked())
        throw PdfTextError(PdfTextError::Kind::locked, QStringLiteral("The PDF is locked."));
}

PdfTextDocument::~PdfTextDocument() = default;

int PdfTextDocument::pageCount() const
{
    return m_engine->document->numPages();
}

PdfPageText PdfTextDocument::page(int index) const
{
    const std::unique_ptr<Poppler::Page> page(m_engine->document->page(index));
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

} // namespace quorvane
