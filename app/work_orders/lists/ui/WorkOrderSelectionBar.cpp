/*
 * Draws the bar anew from the three counts and the offers instead of updating widgets in place:
 * the constructor, a changed count and a switch of language or theme all lead to build(). Clicks
 * leave as signals and change no count here. The status menu is the one the table's bar uses, so
 * both bars report the same values. build() and changeEvent() share m_building, which stays true
 * while a build runs or is queued; without it the bar's own style change could ask for yet another
 * build.
 */
#include "work_orders/lists/ui/WorkOrderSelectionBar.h"

#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ThemeAccess.h"
#include "work_orders/lists/ui/WorkOrderTableSelectionBar.h"
#include "work_orders/views/WorkOrderSharedTexts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {
namespace listBarTexts {
constexpr TextPair loaded{"Loaded", "Заредени"};
constexpr TextPair all{"All ", "Всички "};
} // namespace listBarTexts
} // namespace

// Builds at once with all counts at zero, so until setCounts() is called the actions stand there
// disabled and "Invoice" is absent.
WorkOrderSelectionBar::WorkOrderSelectionBar(WorkOrderSelectionOffers offers, QWidget* parent) : QFrame(parent), m_offers(offers)
{
    setObjectName(u"workOrderSelectionBar"_s);
    build();
}

void WorkOrderSelectionBar::setCounts(qint64 selected, qint64 loaded, qint64 total)
{
    // Equal counts return early, so a repeated call does not replace the buttons and take an open
    // status menu away with them. A change in any of the three rebuilds, because the count text,
    // the enabled state and the "All" button depend on them.
    if (selected == m_selected && loaded == m_loaded && total == m_total && layout())
        return;
    m_selected = selected;
    m_loaded = loaded;
    m_total = total;
    build();
}

void WorkOrderSelectionBar::build()
{
    // Set before setStyleSheet() below, which can send this widget a PaletteChange that
    // changeEvent() must ignore.
    m_building = true;
    // Direct children only: each takes its own children with it, and a list holding both levels
    // would delete the inner ones twice. The old layout has to go as well, since a widget that
    // still has a layout does not accept a second one.
    qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
    delete layout();
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    setStyleSheet(u"#workOrderSelectionBar { background: %1; border-top: 1px solid %2; }"_s.arg(
        cssColor(theme.scheme.surfaceVariant), cssColor(theme.scheme.outlineVariant)));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(6);

    auto* top = new QHBoxLayout;
    auto* clear = new QPushButton(materialIconOf(materialIcon::close, theme.scheme.primary, 18), strings(commonTexts::clearSelection), this);
    clear->setObjectName(u"workOrderSelectionBarClose"_s);
    clear->setFlat(true);
    connect(clear, &QPushButton::clicked, this, &WorkOrderSelectionBar::clearRequested);
    top->addWidget(clear);
    auto* count = new QLabel(QString::number(m_selected) + strings(commonTexts::selected), this);
    count->setObjectName(u"workOrderSelectionBarText"_s);
    count->setTextFormat(Qt::PlainText);
    QFont bold = count->font();
    bold.setWeight(QFont::Bold);
    count->setFont(bold);
    top->addWidget(count, 1);
    column->addLayout(top);

    auto* widen = new QHBoxLayout;
    widen->setSpacing(8);
    auto* loaded = new QPushButton(strings(listBarTexts::loaded), this);
    loaded->setObjectName(u"workOrderSelectLoaded"_s);
    connect(loaded, &QPushButton::clicked, this, &WorkOrderSelectionBar::selectLoadedRequested);
    widen->addWidget(loaded);
    // With 50 loaded of 120 the button reads "All 120"; with 120 of 120 it is left out, as
    // "Loaded" already covers every match.
    if (m_loaded < m_total) {
        auto* all = new QPushButton(strings(listBarTexts::all) + QString::number(m_total), this);
        all->setObjectName(u"workOrderSelectAllMatching"_s);
        connect(all, &QPushButton::clicked, this, &WorkOrderSelectionBar::selectAllMatchingRequested);
        widen->addWidget(all);
    }
    widen->addStretch(1);
    column->addLayout(widen);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(u"workOrderSelectionActions"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The buttons are 40 high, so 20 of these 60 pixels are left over, room for the horizontal
    // scroll bar when the actions are wider than the bar.
    scroll->setFixedHeight(48 + 12);
    auto* strip = new QWidget(scroll);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    const bool any = m_selected > 0;
    // Makes one action button and adds it to the row. It is enabled when something is selected and
    // the action is offered; a null `chosen` leaves the click unconnected, for the button that
    // opens a menu.
    const auto action = [&](const QString& name, char16_t glyph, TextPair text, bool danger, bool offered,
                            void (WorkOrderSelectionBar::*chosen)()) {
        const QColor colour = danger ? theme.scheme.error : theme.scheme.primary;
        auto* button = new QPushButton(materialIconOf(glyph, colour, 18), strings(text), strip);
        button->setObjectName(name);
        button->setFixedHeight(40);
        button->setStyleSheet(u"QPushButton { color: %1; }"_s.arg(cssColor(colour)));
        button->setEnabled(any && offered);
        if (chosen)
            connect(button, &QPushButton::clicked, this, chosen);
        row->addWidget(button);
        return button;
    };
    // Added or left out rather than disabled, so going from 0 to 1 selected puts it in front of
    // the other actions.
    if (any && m_offers.invoice)
        action(u"workOrderSelectionInvoice"_s, materialIcon::receiptLong, commonTexts::invoice, false, true, &WorkOrderSelectionBar::invoiceRequested);
    // The status button opens its menu; the menu's choice is what it reports.
    QPushButton* status = action(u"workOrderSelectionUpdateStatus"_s, materialIcon::update, commonTexts::updateStatus, false, true, nullptr);
    status->setToolTip(strings(commonTexts::updateStatus));
    // The menu belongs to this button and is deleted with it at the next build.
    attachWorkOrderStatusMenu(status, [this](const QString& value) { Q_EMIT statusSelected(value); });
    action(u"workOrderSelectionAttach"_s, materialIcon::attachFile, workOrderSharedTexts::attachDocuments, false, m_offers.attachDocuments,
        &WorkOrderSelectionBar::attachDocumentsRequested);
    action(u"workOrderSelectionExportPdf"_s, materialIcon::pictureAsPdf, commonTexts::exportPdf, false, true,
        &WorkOrderSelectionBar::exportPdfRequested);
    action(u"workOrderSelectionExportExcel"_s, materialIcon::tableChart, commonTexts::exportExcel, false, true,
        &WorkOrderSelectionBar::exportExcelRequested);
    action(u"workOrderSelectionDelete"_s, materialIcon::deleteOutline, commonTexts::deleteText, true, true, &WorkOrderSelectionBar::deleteRequested);
    row->addStretch(1);
    scroll->setWidget(strip);
    column->addWidget(scroll);
    m_building = false;
}

void WorkOrderSelectionBar::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    // A burst of changes queues a single build: the first one sets the flag and the rest are
    // passed over until build() clears it at its end.
    if ((event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange) && !m_building) {
        m_building = true;
        // Queued, so the child widgets are deleted after this event has been handled and not in
        // the middle of it.
        QMetaObject::invokeMethod(this, [this] { build(); }, Qt::QueuedConnection);
    }
}

} // namespace quorvane
