/*
 * Covers the editor page while the controller is preparing, showing either a busy card or the
 * error with a retry button. refreshOverlay() reads the controller's state and builds the card
 * afresh, then placeOverlay() fits the cover to the page and brings it to the front. The overlay
 * must be created and stored in m_overlay before refreshOverlay() runs, whereas placeOverlay()
 * accepts a null one.
 */
#include "finance/ui/InvoiceEditorPage.h"

#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ThemeAccess.h"
#include "finance/editor/InvoiceEditorController.h"
#include "finance/ui/InvoiceEditorPageParts.h"

#include <QBoxLayout>
#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;
using namespace invoiceEditorPageParts;

namespace {

// The scrim over the whole page while it prepares: the progress card, or the error with Retry.
class InvoicePreparationOverlay : public QWidget {
public:
    explicit InvoicePreparationOverlay(QWidget* parent) : QWidget(parent)
    {
        setObjectName(u"invoicePreparationOverlay"_s);
        // Mouse events the overlay does not handle stop here instead of passing up to the page,
        // its parent.
        setAttribute(Qt::WA_NoMousePropagation);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // 0.26 * 255 is 66.3, cut to an alpha of 66: black at about 26%.
        painter.fillRect(rect(), QColor(0, 0, 0, int(0.26 * 255)));
    }
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
};

} // namespace

QWidget* InvoiceEditorPage::buildPreparationOverlay()
{
    return new InvoicePreparationOverlay(this);
}

void InvoiceEditorPage::placeOverlay()
{
    if (!m_overlay)
        return;
    m_overlay->setGeometry(rect());
    // Siblings created after the overlay would otherwise lie above it.
    m_overlay->raise();
}

void InvoiceEditorPage::refreshOverlay()
{
    const AppStrings& strings = AppStrings::of(this);
    const bool preparing = m_controller->isPreparing();
    m_overlay->setVisible(preparing);
    // A hidden overlay keeps its old card until the next time it is shown.
    if (!preparing)
        return;
    // A widget takes no second layout, so the old one goes first. Deleting it leaves the widgets
    // behind, which the loop removes; only direct children are listed because each takes its own
    // children with it.
    delete m_overlay->layout();
    for (QWidget* old : m_overlay->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        delete old;
    auto* centre = new QVBoxLayout(m_overlay);
    auto* box = pageCard(m_overlay, "invoicePreparationCard");
    box->setAutoFillBackground(true);
    box->setMinimumWidth(320);
    box->setMaximumWidth(560);
    auto* inner = new QVBoxLayout(box);
    inner->setContentsMargins(24, 24, 24, 24);
    const AppTheme& theme = themeOf(this);
    // Reached only while isPreparing() is true, so an error is shown only if the controller still
    // reports preparing after the failure.
    if (!m_controller->hasPreparationError()) {
        auto* progress = new QProgressBar(box);
        // An empty range makes the bar a busy indicator without a percentage.
        progress->setRange(0, 0);
        progress->setTextVisible(false);
        progress->setMaximumHeight(6);
        inner->addWidget(progress);
        inner->addSpacing(16);
        QLabel* text = pagePlain(strings(pageTexts::preparing), box, "invoicePreparingText");
        text->setAlignment(Qt::AlignCenter);
        inner->addWidget(text);
    } else {
        auto* icon = new MaterialIconLabel(materialIcon::error, 32, box);
        icon->setColor(theme.scheme.error);
        inner->addWidget(icon, 0, Qt::AlignHCenter);
        inner->addSpacing(12);
        QLabel* text = pagePlain(m_controller->preparationError(strings.language()), box, "invoicePreparationError");
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        text->setMaximumWidth(520);
        inner->addWidget(text);
        inner->addSpacing(16);
        auto* retry = new QPushButton(materialIconOf(materialIcon::refresh, theme.scheme.primary, 18), strings(commonTexts::retry), box);
        retry->setObjectName(u"invoicePreparationRetry"_s);
        connect(retry, &QPushButton::clicked, this, [this] { m_controller->startPreparation(); });
        inner->addWidget(retry, 0, Qt::AlignHCenter);
    }
    centre->addWidget(box, 0, Qt::AlignCenter);
    placeOverlay();
}

} // namespace quorvane
