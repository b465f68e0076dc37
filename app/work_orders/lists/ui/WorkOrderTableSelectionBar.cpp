/*
 * Builds the status menu that both selection bars share, and the wide table's bar itself: count,
 * status button, bulk actions and a clear button. A choice travels from a menu entry's action
 * through the given callback to the bar's statusSelected signal; the other buttons are connected
 * straight to their signals. A new count changes the label alone, while a new language or theme
 * replaces all the children through build(). m_rebuildPending is true while a build is queued or
 * running, which keeps the bar from answering its own style changes.
 */
#include "work_orders/lists/ui/WorkOrderTableSelectionBar.h"

#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "work_orders/views/WorkOrderSharedTexts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QWidgetAction>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

// One row of the status menu. `value` is what a choice reports and also ends the action's object
// name, as in "status-completed", so changing it changes both. `danger` picks the red button in
// place of an ordinary entry.
struct StatusEntry {
    const char* value;
    char16_t glyph;
    TextPair label;
    bool danger;
};
// The menu shows the entries in this order.
constexpr StatusEntry statusEntries[] = {
    {"active", materialIcon::playCircleFill, {"Mark as Active", "Маркирай като активен"}, false},
    {"in_progress", materialIcon::timelapse, {"Mark as In Progress", "Маркирай като в ход"}, false},
    {"completed", materialIcon::checkCircleOutline, {"Mark as Completed", "Маркирай като завършен"}, false},
    {"cancelled", materialIcon::cancel, {"Mark as Cancelled", "Маркирай като анулирана"}, true},
};
} // namespace

// Texts and colours are read from the button once, when the menu is made, so a change of language
// or theme needs a new button and menu; both bars get that by rebuilding. The menu is a child of
// the button and goes with it.
void attachWorkOrderStatusMenu(QPushButton* button, std::function<void(const QString& status)> onSelected)
{
    const AppStrings& strings = AppStrings::of(button);
    const AppTheme& theme = themeOf(button);
    auto* menu = new QMenu(button);
    menu->setObjectName(u"workOrderSelectionStatusMenu"_s);
    for (const StatusEntry& entry : statusEntries) {
        // The red is fixed and does not follow the theme's error colour, which the Delete buttons
        // use. QColor takes the number as opaque, whatever its top byte holds.
        const QColor color = entry.danger ? QColor(0xF44336) : theme.scheme.onSurface;
        QAction* action = nullptr;
        if (entry.danger) {
            // A menu entry has no colour of its own: the cancel entry is a red button in the menu.
            auto* widgetAction = new QWidgetAction(menu);
            widgetAction->setText(strings(entry.label));
            auto* face = new QToolButton(menu);
            face->setObjectName(u"statusEntryFace"_s);
            face->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            face->setAutoRaise(true);
            face->setIcon(materialIconOf(entry.glyph, color, 18));
            face->setText(strings(entry.label));
            face->setMinimumHeight(48);
            face->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            face->setStyleSheet(u"QToolButton { color: %1; border: none; padding: 0 16px; text-align: left; }"_s.arg(color.name()));
            // A click on a widget inside a menu reaches the widget alone: it neither closes the
            // menu nor triggers the action, so both are done here. The menu closes first, so
            // whatever the choice leads to starts without the popup in front.
            QObject::connect(face, &QToolButton::clicked, menu, [widgetAction, menu] {
                menu->close();
                widgetAction->trigger();
            });
            widgetAction->setDefaultWidget(face);
            menu->addAction(widgetAction);
            action = widgetAction;
        } else {
            action = menu->addAction(materialIconOf(entry.glyph, theme.scheme.primary, 18), strings(entry.label));
        }
        action->setObjectName(u"status-"_s + QString::fromLatin1(entry.value));
        // Both kinds of entry report through their action's triggered signal, so the red one needs
        // no path of its own. The callback and the value are copied into each connection, which
        // ends when the button is destroyed. An empty callback makes a choice do nothing.
        QObject::connect(action, &QAction::triggered, button, [onSelected, value = QString::fromLatin1(entry.value)] {
            if (onSelected)
                onSelected(value);
        });
    }
    menu->setStyleSheet(u"QMenu::item { min-height: 32px; padding: 8px 16px; }"_s);
    button->setMenu(menu);
}

// The count is stored before build() runs, because build() fills the label from it through
// countText().
WorkOrderTableSelectionBar::WorkOrderTableSelectionBar(qint64 selectedCount, WorkOrderSelectionOffers offers, QWidget* parent)
    : QFrame(parent), m_count(selectedCount), m_offers(offers)
{
    setObjectName(u"workOrderTableSelectionBar"_s);
    setAutoFillBackground(true);
    build();
}

QString WorkOrderTableSelectionBar::countText() const
{
    // No digit grouping: the count reads as the number it is.
    return QString::number(m_count) + AppStrings::of(this)(commonTexts::selected);
}

// Changes the label in place, so the buttons and an open status menu survive a change of count.
// That is enough because no button here depends on the count: unlike the narrow bar, this one
// disables nothing at 0.
void WorkOrderTableSelectionBar::setSelectedCount(qint64 count)
{
    m_count = count;
    if (m_countLabel)
        m_countLabel->setText(countText());
}

void WorkOrderTableSelectionBar::build()
{
    // Also set when build() is called by the constructor, not just from changeEvent(), so that the
    // style sheet set below queues no second build.
    m_rebuildPending = true;
    // This deletes the old count label too; m_countLabel points to nothing valid until it is
    // assigned again below, so nothing in between may call setSelectedCount().
    qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
    delete layout();
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    setStyleSheet(u"#workOrderTableSelectionBar { background: %1; border-radius: 8px; }"_s.arg(theme.scheme.primaryContainer.name()));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(0);
    auto* icon = plainTextLabel(this);
    icon->setPixmap(materialIconOf(materialIcon::checkCircle, theme.scheme.primary, 20).pixmap(20, 20));
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addSpacing(8);
    m_countLabel = new QLabel(this);
    m_countLabel->setObjectName(u"workOrderTableSelectionCount"_s);
    m_countLabel->setTextFormat(Qt::PlainText);
    QFont bold = m_countLabel->font();
    bold.setWeight(QFont::DemiBold);
    m_countLabel->setFont(bold);
    m_countLabel->setStyleSheet(u"color: %1;"_s.arg(theme.scheme.onPrimaryContainer.name()));
    m_countLabel->setText(countText());
    row->addWidget(m_countLabel, 0, Qt::AlignTop);
    row->addSpacing(24);

    // The action buttons sit in a widget of their own that takes the spare width. The icon, the
    // count and the clear button are aligned to the top, so they stay beside the first line when
    // the buttons take several.
    auto* group = new QWidget(this);
    auto* flow = new FlowLayout(group, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    // %1 is the border and %2 the text. Delete gets the error colour for both; the others get the
    // outline colour for the border and the primary colour for the text.
    const QString outline = u"QPushButton, QToolButton { border: 1px solid %1; border-radius: 16px; padding: 4px 12px; color: %2; }"_s;

    // The arrow is part of the text, and the style below hides the button's own menu indicator,
    // which would otherwise show a second one.
    auto* status = new QPushButton(materialIconOf(materialIcon::update, theme.scheme.primary, 18), strings(commonTexts::updateStatus) + u"  ▾"_s, group);
    status->setObjectName(u"workOrderSelectionUpdateStatus"_s);
    status->setStyleSheet(outline.arg(theme.scheme.outline.name(), theme.scheme.primary.name())
        + u" QPushButton::menu-indicator { image: none; width: 0px; }"_s);
    attachWorkOrderStatusMenu(status, [this](const QString& value) { Q_EMIT statusSelected(value); });
    flow->addWidget(status);

    // Returns the button so that the caller can still change it, as is done for "Attach
    // Documents". The captured references are used only while build() runs; the connection itself
    // keeps none of them.
    const auto button = [&](const QString& name, char16_t glyph, TextPair text, bool danger, void (WorkOrderTableSelectionBar::*chosen)()) {
        const QColor color = danger ? theme.scheme.error : theme.scheme.primary;
        auto* b = new QPushButton(materialIconOf(glyph, color, 18), strings(text), group);
        b->setObjectName(name);
        b->setStyleSheet(outline.arg((danger ? theme.scheme.error : theme.scheme.outline).name(), color.name()));
        connect(b, &QPushButton::clicked, this, chosen);
        flow->addWidget(b);
        return b;
    };
    button(u"workOrderSelectionAttach"_s, materialIcon::attachFile, workOrderSharedTexts::attachDocuments, false, &WorkOrderTableSelectionBar::attachDocumentsRequested)
        ->setEnabled(m_offers.attachDocuments);
    button(u"workOrderSelectionDelete"_s, materialIcon::deleteOutline, commonTexts::deleteText, true, &WorkOrderTableSelectionBar::deleteRequested);
    button(u"workOrderSelectionExportPdf"_s, materialIcon::pictureAsPdf, commonTexts::exportPdf, false,
        &WorkOrderTableSelectionBar::exportPdfRequested);
    button(u"workOrderSelectionExportExcel"_s, materialIcon::tableChart, commonTexts::exportExcel, false,
        &WorkOrderTableSelectionBar::exportExcelRequested);
    row->addWidget(group, 1);

    auto* close = new QToolButton(this);
    close->setObjectName(u"workOrderSelectionClear"_s);
    close->setIcon(materialIconOf(materialIcon::close, theme.scheme.onPrimaryContainer, 20));
    close->setToolTip(strings(commonTexts::clearSelection));
    close->setAutoRaise(true);
    // As tall as the action buttons: the app's least tool-button size held the whole bar more
    // than twice their height. The icon and the count stand in the middle of their first line.
    const int line = status->sizeHint().height();
    fixToolButtonSize(close, QSize(line, line));
    // The icon and the count get the same least height as the buttons, and their content is
    // centred in it. With a line of 32, the 20 pixel icon has 6 pixels above and 6 below.
    for (QLabel* label : {icon, m_countLabel}) {
        label->setMinimumHeight(line);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    connect(close, &QToolButton::clicked, this, &WorkOrderTableSelectionBar::clearRequested);
    row->addWidget(close, 0, Qt::AlignTop);
    // Cleared last: from here on a change of language or theme may queue the next build.
    m_rebuildPending = false;
}

void WorkOrderTableSelectionBar::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    // A new language or theme draws the bar anew, once for a burst of changes; its own style
    // changes while it builds do not count.
    if ((event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange) && !m_rebuildPending) {
        m_rebuildPending = true;
        // The bar is the context of the queued call, so a bar destroyed before its turn is not
        // built again.
        QMetaObject::invokeMethod(this, [this] { build(); }, Qt::QueuedConnection);
    }
}

} // namespace quorvane
