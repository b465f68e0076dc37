// The page renderer over Qt's PDF library, loaded on first use.

#include "core/pdf/render/PdfRenderEngine.h"

#include <QBuffer>
#include <QPdfDocument>
#include <QPdfSelection>

#include <memory>

namespace quorvane {

namespace {

class QtPdfRenderEngine final : public PdfRenderEngine {
public:
    explicit QtPdfRenderEngine(const QByteArray& bytes) : m_bytes(bytes), m_buffer(&m_bytes)
    {
        // The buffer has to be open before load(); being random access, it is read at once, so
        // ready() can be asked straight after construction.
        m_buffer.open(QIODevice::ReadOnly);
        m_document.load(&m_buffer);
    }
    // Closes the document while the buffer it reads from still exists.
    ~QtPdfRenderEngine() override { m_document.close(); }

    bool ready() const
    {
        return m_document.status() == QPdfDocument::Status::Ready && m_document.error() == QPdfDocument::Error::None;
    }

    int pageCount() const override { return m_document.pageCount(); }

    QSizeF pagePointSize(int page) const override
    {
        if (page < 0 || page >= m_document.pageCount())
            return {};
        return m_document.pagePointSize(page);
    }

    QImage render(int page, QSize pixels) override
    {
        // Pages count from 0, so page 3 of a 3-page document gives a null image, as does a zero
        // width or height.
        if (page < 0 || page >= m_document.pageCount() || pixels.isEmpty())
            return {};
        return m_document.render(page, pixels);
    }

    QString pageText(int page) const override
    {
        if (page < 0 || page >= m_document.pageCount())
            return {};
        return m_document.getAllText(page).text();
    }

private:
    // Declaration order matters: m_buffer points at m_bytes and m_document reads m_buffer, so each
    // must outlive the next.
    QByteArray m_bytes;
    QBuffer m_buffer;
    // Reading its text is no change to the document, though Qt asks for a writable one.
    mutable QPdfDocument m_document;
};

} // namespace

} // namespace quorvane

extern "C" quorvane::PdfRenderEngine* quorvane_open_pdf_render(const QByteArray& bytes)
{
    auto engine = std::make_unique<quorvane::QtPdfRenderEngine>(bytes);
    // A failed load destroys the engine here; otherwise the caller takes ownership.
    if (!engine->ready())
        return nullptr;
    return engine.release();
}
