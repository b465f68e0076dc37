#include "core/ui/PdfPageView.h"

#include "core/runtime/EngineModule.h"

#include <QPalette>
#include <QVBoxLayout>

namespace quorvane {

PdfPageView::PdfPageView(QWidget* parent, PdfViewBackdrop backdrop) : QWidget(parent)
{
    const auto create = QUORVANE_ENGINE_ENTRY("quorvane_pdf_view_ui", quorvane_create_pdf_view);
    m_engine = create(this);
    QWidget* pages = m_engine->widget();
    // Read-only: the viewer offers no printing, sharing or format controls of its own.
    if (backdrop == PdfViewBackdrop::white) {
        QPalette white = pages->palette();
        white.setColor(QPalette::Dark, Qt::white);
        pages->setPalette(white);
    }
    // The pages carry this view's name, so that a search by name finds the pages themselves.
    connect(this, &QObject::objectNameChanged, pages, [pages](const QString& name) { pages->setObjectName(name); });
    m_engine->onPageChanged([this](int page) { emit currentPageChanged(page); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pages);
}

PdfPageView::~PdfPageView()
{
    // The pages go first, with nothing left to tell of their page.
    m_engine->onPageChanged({});
    delete m_engine->widget();
}

bool PdfPageView::showPdf(const QByteArray& bytes)
{
    return m_engine->load(bytes);
}

int PdfPageView::pageCount() const
{
    return m_engine->pageCount();
}

void PdfPageView::setZoom(PdfViewZoom zoom)
{
    m_engine->setZoom(zoom);
}

double PdfPageView::zoomFactor() const
{
    return m_engine->zoomFactor();
}

void PdfPageView::setZoomFactor(double factor)
{
    m_engine->setZoomFactor(factor);
}

void PdfPageView::jumpToPage(int page)
{
    m_engine->jumpToPage(page);
}

} // namespace quorvane
