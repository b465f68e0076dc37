// The PDF viewer over Qt's PDF widgets, loaded on the first view.

#include "core/ui/engine/PdfViewEngine.h"

#include <QBuffer>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>

namespace quorvane {

namespace {

class QtPdfViewEngine final : public QPdfView, public PdfViewEngine {
public:
    explicit QtPdfViewEngine(QWidget* parent) : QPdfView(parent), m_document(new QPdfDocument(this))
    {
        setPageMode(QPdfView::PageMode::MultiPage);
        fitToWidth();
        setDocument(m_document);
        connect(pageNavigator(), &QPdfPageNavigator::currentPageChanged, this, [this](int page) {
            if (m_changed)
                m_changed(page);
        });
    }

    ~QtPdfViewEngine() override
    {
        // The document tells the view of its closing: the view lets go of it before it is gone.
        setDocument(nullptr);
        delete m_document;
    }

    QWidget* widget() override { return this; }

    bool load(const QByteArray& bytes) override
    {
        auto* buffer = new QBuffer(this);
        buffer->setData(bytes);
        buffer->open(QIODevice::ReadOnly);
        m_document->load(buffer);
        if (m_buffer)
            m_buffer->deleteLater();
        m_buffer = buffer;
        return m_document->status() == QPdfDocument::Status::Ready && m_document->pageCount() > 0;
    }

    int pageCount() const override { return m_document->pageCount(); }

    void setZoom(PdfViewZoom zoom) override
    {
        switch (zoom) {
        case PdfViewZoom::fitToWidth:
            fitToWidth();
            return;
        case PdfViewZoom::fitInView:
            setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
            setZoomMode(QPdfView::ZoomMode::FitInView);
            return;
        case PdfViewZoom::custom:
            setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
            setZoomMode(QPdfView::ZoomMode::Custom);
            return;
        }
    }

    double zoomFactor() const override { return QPdfView::zoomFactor(); }

    void setZoomFactor(double factor) override { QPdfView::setZoomFactor(factor); }

    void jumpToPage(int page) override { pageNavigator()->jump(page, {}, pageNavigator()->currentZoom()); }

    void onPageChanged(std::function<void(int)> changed) override { m_changed = std::move(changed); }

private:
    // Fitted to the width, the pages' height follows the viewport's width, which a scroll bar that
    // comes only when they overflow would change: a page that overflows by less than the bar's
    // width would bring the bar, fit, lose it and overflow again for ever. The bar always stands.
    void fitToWidth()
    {
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        setZoomMode(QPdfView::ZoomMode::FitToWidth);
    }

    QPdfDocument* m_document;
    QBuffer* m_buffer = nullptr;
    std::function<void(int)> m_changed;
};

} // namespace

} // namespace quorvane

extern "C" quorvane::PdfViewEngine* quorvane_create_pdf_view(QWidget* parent)
{
    return new quorvane::QtPdfViewEngine(parent);
}
