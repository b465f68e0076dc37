/*
 * Builds the selection bar and keeps its actions within two lines. The constructor creates the
 * buttons and lists them in m_controls, each with whether it is offered. setState updates the
 * count, the busy mark and the enabled states, then calls placeActions, which splits that list
 * between the bar and the More menu. A resize of the actions area leads to the same method through
 * the event filter. Menu entries mirror the buttons, so button changes have to come before
 * placeActions.
 */
#include "finance/ui/InvoiceSelectionBar.h"

#include "core/shell/CommonTexts.h"
#include "core/ui/FlowLayout.h"
#include "finance/logic/FinanceSharedTexts.h"

#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/ScreenState.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "finance/editor/InvoiceLabels.h"
#include "finance/lists/InvoiceListDisplay.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {
namespace barTexts {
// Starts with a space and a dash because setState appends it to the count.
constexpr TextPair loading{" - Loading...", " - Зареждане..."};
} // namespace barTexts


// Also the order of the entries in the status menu.
const InvoiceStatus kBarStatuses[] = {InvoiceStatus::draft, InvoiceStatus::sent, InvoiceStatus::received,
    InvoiceStatus::paid, InvoiceStatus::overdue, InvoiceStatus::cancelled};
} // namespace

InvoiceSelectionBar::InvoiceSelectionBar(QSet<InvoiceBulkAction> offered, QWidget* parent)
    : QFrame(parent), m_offered(std::move(offered))
{
    setObjectName(u"invoiceSelectionBarPanel"_s);
    const AppStrings& strings = AppStrings::of(parent ? parent : this);
    const AppTheme& theme = themeOf(parent ? parent : this);
    // The selector names this one widget, so the background and radius don't spread to the labels
    // and buttons inside it; the object name must stay the same as in the selector.
    setStyleSheet(u"#invoiceSelectionBarPanel { background: %1; border-radius: 12px; }"_s.arg(theme.scheme.primaryContainer.name()));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    auto* mark = plainTextLabel(this);
    mark->setPixmap(materialIconOf(materialIcon::checkCircle, theme.scheme.primary, 20).pixmap(20, 20));
    m_mark = mark;
    row->addWidget(mark);
    QProgressBar* busy = busySpinner(u"invoiceSelectionBusy"_s, 20, this);
    m_busyMark = busy;
    row->addWidget(busy);
    row->addSpacing(8);
    m_count = new QLabel(this);
    // The screen's tests and the rest of the screen know the count by this name.
    m_count->setObjectName(u"invoiceSelectionBar"_s);
    m_count->setTextFormat(Qt::PlainText);
    QFont font = m_count->font();
    font.setWeight(QFont::DemiBold);
    m_count->setFont(font);
    QPalette palette = m_count->palette();
    palette.setColor(QPalette::WindowText, theme.scheme.onPrimaryContainer);
    m_count->setPalette(palette);
    row->addWidget(m_count);
    row->addSpacing(24);
    // The actions wrap onto a second line where the list is narrow, each keeping its whole text;
    // those that would need a third line go into the More menu.
    auto* actions = new QWidget(this);
    m_actions = actions;
    // The area's own width decides what fits, so its resizes are watched, not those of the bar.
    actions->installEventFilter(this);
    auto* flow = new FlowLayout(actions, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    row->addWidget(actions, 1);

    // A button like its neighbours, with the drop-down arrow of the menu it opens.
    m_status = new QPushButton(materialIconOf(materialIcon::update, theme.scheme.primary, 18), strings(commonTexts::updateStatus), this);
    m_status->setObjectName(u"selectionUpdateStatus"_s);
    m_status->setProperty("variant", "outlined");
    m_status->setStyleSheet(u"QPushButton { padding-right: 28px; }"_s);
    auto* menu = new QMenu(m_status);
    menu->setObjectName(u"selectionStatusMenu"_s);
    for (InvoiceStatus status : kBarStatuses) {
        QAction* action = menu->addAction(invoiceStatusLabel(status, strings.language()));
        action->setObjectName(u"selectionStatus_"_s + storedValue(status));
        // The menu can open from the button or from inside the More menu; checking the offer here
        // covers both ways.
        connect(action, &QAction::triggered, this, [this, status] {
            if (m_offered.contains(InvoiceBulkAction::updateStatus))
                emit statusChosen(status);
        });
    }
    m_status->setMenu(menu);
    flow->addWidget(m_status);
    // The order of m_controls is the order of priority: placeActions shows a run from the front,
    // so Update Status is the last to leave the bar and Delete the first.
    m_controls.append({m_status, m_offered.contains(InvoiceBulkAction::updateStatus)});

    const auto button = [&](const char* name, char16_t glyph, const TextPair& text, InvoiceBulkAction action,
                            bool destructive = false) {
        const QColor colour = destructive ? theme.scheme.error : theme.scheme.primary;
        auto* b = new QPushButton(materialIconOf(glyph, colour, 18), strings(text), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setProperty("variant", "outlined");
        if (destructive) {
            b->setStyleSheet(u"QPushButton { color: %1; border: 1px solid %1; }"_s
                                 .arg(theme.scheme.error.name()));
        }
        // Read once and captured by value, as the locals of this lambda are gone when a click
        // comes.
        const bool offered = m_offered.contains(action);
        connect(b, &QPushButton::clicked, this, [this, action, offered] {
            if (offered)
                emit actionRequested(action);
        });
        flow->addWidget(b);
        m_controls.append({b, offered});
        return b;
    };
    button("selectionAttachFiles", materialIcon::attachFile, commonTexts::attachFiles, InvoiceBulkAction::attachFiles);
    m_duplicate = button("selectionDuplicate", materialIcon::contentCopy, financeSharedTexts::duplicateInvoices, InvoiceBulkAction::duplicate);
    button("selectionExportPdf", materialIcon::pictureAsPdf, commonTexts::exportPdf, InvoiceBulkAction::exportPdf);
    button("selectionExportExcel", materialIcon::tableChart, commonTexts::exportExcel, InvoiceBulkAction::exportExcel);
    button("selectionEmail", materialIcon::email, financeSharedTexts::emailInvoice, InvoiceBulkAction::email);
    button("selectionDelete", materialIcon::deleteBin, commonTexts::deleteText, InvoiceBulkAction::remove, true);
    // Left out of m_controls, so busy does not disable it: the menu still opens, with its entries
    // greyed out.
    m_more = new QToolButton(this);
    m_more->setObjectName(u"selectionMore"_s);
    m_more->setToolTip(strings(commonTexts::more));
    m_more->setIcon(materialIconOf(materialIcon::moreVert, theme.scheme.primary, 20));
    m_more->setPopupMode(QToolButton::InstantPopup);
    m_moreMenu = new QMenu(m_more);
    m_moreMenu->setObjectName(u"selectionMoreMenu"_s);
    m_more->setMenu(m_moreMenu);
    // Qt shows children along with their parent unless they were hidden by a call.
    m_more->hide();
    flow->addWidget(m_more);
    auto* clearButton = new QToolButton(this);
    clearButton->setObjectName(u"selectionClear"_s);
    clearButton->setToolTip(strings(commonTexts::clearSelection));
    clearButton->setIcon(materialIconOf(materialIcon::close, theme.scheme.onPrimaryContainer, 20));
    connect(clearButton, &QToolButton::clicked, this, &InvoiceSelectionBar::clearRequested);
    // Sits in the outer row, outside the wrapping area and m_controls, so it never moves into the
    // More menu and stays usable while busy.
    row->addWidget(clearButton);
    // Comes last because setState and placeActions use the members created above.
    setState(0, false);
}

void InvoiceSelectionBar::setState(qsizetype selectedCount, bool busy)
{
    const AppStrings& strings = AppStrings::of(this);
    QString text = QString::number(selectedCount) + strings(commonTexts::selected);
    if (busy)
        text += strings(barTexts::loading);
    m_count->setText(text);
    m_mark->setVisible(!busy);
    m_busyMark->setVisible(busy);
    m_duplicate->setText(strings(selectedCount == 1 ? financeSharedTexts::duplicateInvoice : financeSharedTexts::duplicateInvoices));
    // An action that is not offered stays disabled whatever the busy state.
    for (const auto& [control, handled] : m_controls)
        control->setEnabled(handled && !busy);
    // Needed even when the width is unchanged: the duplicate text may have another length, and the
    // More entries hold copies of each button's text and enabled state.
    placeActions();
}

bool InvoiceSelectionBar::eventFilter(QObject* watched, QEvent* event)
{
    // Out of the layout's pass: the controls shown or hidden then ask for the bar's new height.
    if (watched == m_actions && event->type() == QEvent::Resize)
        runOnceNextTurn(this, m_placePending, [this] { placeActions(); });
    // The base filter lets the event through, so the area still handles its own resize.
    return QFrame::eventFilter(watched, event);
}

// Shows the actions that fit on two lines of the bar's width, in their order; when some do not,
// the More button ends the second line and its menu holds the rest.
void InvoiceSelectionBar::placeActions()
{
    const int width = m_actions->width();
    // Nothing can be measured without a width; the resize that brings one leads back here.
    if (width <= 0)
        return;
    // The same 8 the FlowLayout is built with. This method counts lines on its own, so the two
    // values have to change together.
    constexpr int spacing = 8;
    constexpr int maxLines = 2;
    // How many of the first `count` controls, then `last` if given, fit on the lines.
    const auto fits = [&](qsizetype count, const QWidget* last) {
        int lines = 1;
        int x = 0;
        // Imitates the wrapping with size hints, which hidden controls have too. At width 300 with
        // items of 140, the second ends at 288 and stays, the third would end at 436 and starts
        // line two, and the fifth would need a third line. The x > 0 test keeps an item wider than
        // the area from leaving an empty line before it.
        const auto place = [&](const QWidget* item) {
            const int w = item->sizeHint().width();
            if (x > 0 && x + w > width) {
                ++lines;
                x = 0;
            }
            x += w + spacing;
        };
        for (qsizetype i = 0; i < count; ++i)
            place(m_controls[i].first);
        if (last)
            place(last);
        return lines <= maxLines;
    };
    qsizetype shown = m_controls.size();
    // All controls are tried without the More button first, as it takes room only when needed.
    // Otherwise the run grows while More still fits behind it: in the example above, with a More
    // button of 30, three controls stay and the rest go into the menu.
    if (!fits(shown, nullptr)) {
        shown = 0;
        while (shown + 1 < m_controls.size() && fits(shown + 1, m_more))
            ++shown;
    }
    // Deletes the plain entries of the last pass. The status submenu's action belongs to its own
    // menu and survives, so it can be added again.
    m_moreMenu->clear();
    // True when the More button is hidden though needed, or shown though not. isHidden() gives the
    // control's own flag, while isVisible() would be false for all of them whenever the bar is
    // hidden.
    bool changed = m_more->isHidden() == (shown < m_controls.size());
    for (qsizetype i = 0; i < m_controls.size(); ++i) {
        QWidget* control = m_controls[i].first;
        if (control->isHidden() == (i < shown)) {
            control->setVisible(i < shown);
            changed = true;
        }
        if (i < shown)
            continue;
        if (control == m_status) {
            // The same menu object serves the button and this entry, so its actions and their
            // connections are not duplicated.
            QAction* entry = m_moreMenu->addMenu(m_status->menu());
            entry->setText(m_status->text());
            entry->setIcon(m_status->icon());
            entry->setEnabled(m_status->isEnabled());
            entry->setObjectName(u"selectionMore_"_s + control->objectName());
            continue;
        }
        auto* button = static_cast<QPushButton*>(control);
        QAction* entry = m_moreMenu->addAction(button->icon(), button->text());
        entry->setObjectName(u"selectionMore_"_s + button->objectName());
        entry->setEnabled(button->isEnabled());
        // Goes through the button's click, so the entry ends in the same signal as the button;
        // click() does nothing on a disabled button.
        connect(entry, &QAction::triggered, button, &QPushButton::click);
    }
    m_more->setVisible(shown < m_controls.size());
    // Asks for a new height only when some control changed, so a resize caused by this ends after
    // a pass that alters nothing.
    if (changed)
        m_actions->updateGeometry();
}

} // namespace quorvane
