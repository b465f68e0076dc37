/*
 * Shows one of four pages, busy, error, empty or the PDF itself, under a header with a refresh
 * button and a slot for a banner. The constructor builds all the pages once; after that the
 * model's changed signal calls follow(), which picks the page and hands new PDF bytes to the
 * viewer. Refresh and retry do not touch the model here but call the function given by the owner,
 * so a new preview comes back through the model's signal.
 */
#include "finance/ui/InvoicePreviewPane.h"

#include "core/runtime/TextPair.h"
#include "core/shell/AppPalette.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/PdfPageView.h"
#include "core/ui/ThemeAccess.h"
#include "finance/preview/LivePreviewPaneModel.h"

#include <QBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>

namespace quorvane {

namespace {

namespace texts {
constexpr TextPair title{"Live PDF Preview", "Преглед на PDF в реално време"};
constexpr TextPair generating{"Generating PDF Preview...", "Генериране на преглед на PDF..."};
constexpr TextPair errorTitle{"Preview Error", "Грешка при прегледа"};
constexpr TextPair errorText{"Failed to generate PDF preview", "Грешка при генериране на прегледа на PDF"};
constexpr TextPair emptyTitle{"Empty Invoice Preview", "Празен преглед на фактурата"};
constexpr TextPair emptyText{"Start filling in the form to see a live preview of your invoice",
    "Започнете да попълвате формуляра, за да видите преглед на фактурата"};
constexpr TextPair emptyDebitTitle{"Empty Debit Note Preview", "Празен преглед на дебитното известие"};
constexpr TextPair emptyDebitText{"Start filling in the form to see a live preview of your debit note",
    "Започнете да попълвате формуляра, за да видите преглед на дебитното известие"};
} // namespace texts


// The weight counts only together with a size: with points left at 0 the label keeps its default
// font, whatever weight is passed. Text is centred and wrapped, and plain format keeps markup in
// it from being interpreted.
QLabel* previewLabel(const QString& text, const char* name, QWidget* parent, double points = 0, int weight = 0)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    if (points > 0) {
        QFont font = label->font();
        font.setPointSizeF(points);
        if (weight > 0)
            font.setWeight(QFont::Weight(weight));
        label->setFont(font);
    }
    return label;
}

} // namespace

// The model is held by reference and must outlive the pane. The refresh function may be empty, in
// which case both buttons do nothing.
InvoicePreviewPane::InvoicePreviewPane(PreviewPaneModel& model, std::function<void()> refresh, QWidget* parent,
    PreviewPaneDocument document)
    : QWidget(parent), m_model(model), m_refresh(std::move(refresh))
{
    setObjectName(QStringLiteral("invoicePreviewPane"));
    const AppStrings& strings = AppStrings::of(parent ? parent : this);
    const AppTheme& theme = themeOf(parent ? parent : this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);

    auto* header = new QHBoxLayout;
    auto* icon = new MaterialIconLabel(materialIcon::pictureAsPdf, 24, this);
    icon->setColor(theme.scheme.error);
    header->addWidget(icon);
    header->addSpacing(8);
    QLabel* title = previewLabel(strings(texts::title), "previewTitle", this, 16, 600);
    // Undoes the wrapping and centring that previewLabel() sets, as the title shares one line with
    // the icon and the button.
    title->setWordWrap(false);
    title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->addWidget(title, 1);
    auto* refreshButton = new QToolButton(this);
    refreshButton->setObjectName(QStringLiteral("previewRefreshButton"));
    refreshButton->setText(QString(QChar(materialIcon::refresh)));
    refreshButton->setFont(materialIconFont(20));
    refreshButton->setToolTip(strings(commonTexts::refresh));
    connect(refreshButton, &QToolButton::clicked, this, [this] {
        if (m_refresh)
            m_refresh();
    });
    header->addWidget(refreshButton);
    column->addLayout(header);

    // Holds its place between header and pages from the start, so a banner set later appears there
    // without moving other widgets in the layout.
    m_bannerSlot = new QWidget(this);
    m_bannerSlot->setObjectName(QStringLiteral("previewBannerSlot"));
    auto* bannerLayout = new QVBoxLayout(m_bannerSlot);
    bannerLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_bannerSlot);

    m_body = new QStackedWidget(this);
    column->addWidget(m_body, 1);

    // The pages are added in the order busy, error, empty, PDF, which gives them the indexes 0 to
    // 3. follow() selects them by these numbers, so a page added or moved here needs the same
    // change there.
    auto* generating = new QWidget(m_body);
    generating->setObjectName(QStringLiteral("previewGeneratingView"));
    auto* g = new QVBoxLayout(generating);
    g->addStretch(1);
    auto* progress = new QProgressBar(generating);
    // An empty range gives the moving busy bar, as no progress figure is at hand.
    progress->setRange(0, 0);
    progress->setMaximumWidth(160);
    g->addWidget(progress, 0, Qt::AlignHCenter);
    g->addWidget(previewLabel(strings(texts::generating), "previewGeneratingText", generating, 14));
    g->addStretch(1);
    m_body->addWidget(generating);

    auto* error = new QWidget(m_body);
    error->setObjectName(QStringLiteral("previewErrorView"));
    auto* e = new QVBoxLayout(error);
    e->addStretch(1);
    auto* errorMark = new MaterialIconLabel(materialIcon::error, 64, error);
    errorMark->setColor(theme.scheme.error);
    e->addWidget(errorMark, 0, Qt::AlignHCenter);
    QLabel* errorTitle = previewLabel(strings(texts::errorTitle), "previewErrorTitle", error, 18, 500);
    QPalette red = errorTitle->palette();
    red.setColor(QPalette::WindowText, theme.scheme.error);
    errorTitle->setPalette(red);
    e->addWidget(errorTitle);
    e->addWidget(previewLabel(strings(texts::errorText), "previewErrorText", error, 14));
    e->addSpacing(16);
    auto* retry = new QPushButton(strings(commonTexts::retry), error);
    retry->setObjectName(QStringLiteral("previewRetryButton"));
    connect(retry, &QPushButton::clicked, this, [this] {
        if (m_refresh)
            m_refresh();
    });
    e->addWidget(retry, 0, Qt::AlignHCenter);
    e->addStretch(1);
    m_body->addWidget(error);

    auto* empty = new QWidget(m_body);
    empty->setObjectName(QStringLiteral("previewEmptyView"));
    auto* m = new QVBoxLayout(empty);
    m->addStretch(1);
    auto* outline = new MaterialIconLabel(materialIcon::insertDriveFile, 64, empty);
    outline->setColor(theme.scheme.onSurfaceVariant);
    m->addWidget(outline, 0, Qt::AlignHCenter);
    // Only the texts of the empty page depend on the document; a kind other than a debit note gets
    // the invoice wording. The choice is made once, here.
    const bool debit = document == PreviewPaneDocument::debitNote;
    m->addWidget(previewLabel(strings(debit ? texts::emptyDebitTitle : texts::emptyTitle), "previewEmptyTitle", empty, 18, 500));
    m->addSpacing(8);
    m->addWidget(previewLabel(strings(debit ? texts::emptyDebitText : texts::emptyText), "previewEmptyText", empty, 14));
    m->addStretch(1);
    m_body->addWidget(empty);

    m_viewer = new PdfPageView(m_body);
    m_viewer->setObjectName(QStringLiteral("previewPdfViewer"));
    m_body->addWidget(m_viewer);

    // The call after the connection shows the state the model already has; without it the pane
    // would stay on the first page until the next signal.
    connect(&m_model, &PreviewPaneModel::changed, this, &InvoicePreviewPane::follow);
    follow();
}

InvoicePreviewPane::~InvoicePreviewPane() = default;

// The banner must not be null. Its new parent is the slot, which then deletes it along with the
// pane. A second banner is added below the first and does not replace it.
void InvoicePreviewPane::setBanner(QWidget* banner)
{
    banner->setParent(m_bannerSlot);
    m_bannerSlot->layout()->addWidget(banner);
}

void InvoicePreviewPane::follow()
{
    using View = PreviewPaneModel::View;
    // Chooses the page alone; the bytes are handled separately below, so a PDF can be loaded into
    // the viewer even while another page is in front.
    switch (m_model.view()) {
    case View::generating: m_body->setCurrentIndex(0); break;
    case View::error: m_body->setCurrentIndex(1); break;
    case View::empty: m_body->setCurrentIndex(2); break;
    case View::pdf: m_body->setCurrentIndex(3); break;
    }
    // The pages are drawn again only when new bytes arrived.
    if (m_model.pdfChanged() && m_model.pdfBytes()) {
        // Clearing the mark after drawing means that a second changed signal for the same PDF
        // draws nothing. If the mark is set but there are no bytes, it stays set for a later call.
        m_viewer->showPdf(*m_model.pdfBytes());
        m_model.clearPdfChanged();
    }
}

} // namespace quorvane
