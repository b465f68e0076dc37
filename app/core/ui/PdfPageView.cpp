#include "core/ui/PdfPageView.h"

#include <QBuffer>
#include <QPalette>
#include <QPdfDocument>

namespace quorvane {

PdfPageView::PdfPageView(QWidget* parent) : QPdfView(parent)
{
    // Read-only: QPdfView offers no printing, sharing or format controls of its own.
    setPageMode(QPdfView::PageMode::MultiPage);
    setZoomMode(QPdfView::ZoomMode::FitToWidth);
    QPalette white = palette();
    white.setColor(QPalette::Dark, Qt::white);
    setPalette(white);
    m_document = new QPdfDocument(this);
    setDocument(m_document);
}

PdfPageView::~PdfPageView()
{
    // The document tells the view of its closing: the view lets go of it before it is gone.
    setDocument(nullptr);
    delete m_document;
}

void PdfPageView::showPdf(const QByteArray& bytes)
{
    auto* buffer = new QBuffer(this);
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    m_document->load(buffer);
    if (m_buffer)
        m_buffer->deleteLater();
    m_buffer = buffer;
}

} // namespace quorvane
