/*
 * Builds the frame around the trip detail: the header with title, status and menu, and the bar of
 * action buttons at the bottom. The setup's offers decide which actions appear or are enabled, and
 * they are checked again when one is chosen. Apart from quick edits, which the state object opens,
 * the panel carries nothing out itself but emits a signal for its owner. Menu entries travel as
 * short text ids, set when the menu is built and read back when an entry is triggered.
 */
#include "work_orders/detail/ui/TripDetailPanelParts.h"

#include "core/runtime/BackgroundTask.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ThemeAccess.h"
#include "core/ui/WrappingTextButton.h"
#include "work_orders/api/WorkOrderDetailTexts.h"
#include "work_orders/detail/WorkOrderDetailState.h"
#include "work_orders/detail/ui/CopyableWorkOrderTitle.h"
#include "work_orders/detail/ui/DetailBlocks.h"
#include "work_orders/detail/ui/TripDetailPanel.h"
#include "work_orders/ui/TripStatusChip.h"
#include "work_orders/views/WorkOrderSharedTexts.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

namespace {

namespace actionBarTexts {
constexpr TextPair copyInstructions{"Copy instructions", "Копирай инструкциите"};
constexpr TextPair attach{"Attach", "Прикачи"};
} // namespace actionBarTexts

// A button of the action bar, whose rows give each button an equal share of their width: its
// label takes a second line where the share is too narrow for it, and it takes the height of its
// row, which its tallest button sets.
QPushButton* actionBarButton(const QString& name, char16_t icon, const QString& text, const char* variant, bool enabled,
    const AppTheme& theme, QWidget* parent)
{
    auto* button = new WrappingTextButton(text, parent);
    button->setFlat(false);
    setUpVariantButton(button, name, variant);
    tripDetailParts::dressBarButton(button, icon, variant, enabled, theme);
    // The ignored width hint lets the row's equal stretch set the width whatever the label's
    // length. Height-for-width must be switched on in the policy, or the layout would not ask how
    // tall the label becomes once it wraps.
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    button->setSizePolicy(policy);
    return button;
}

} // namespace

QWidget* TripDetailPanel::buildHeader()
{
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    // One reading of the trip serves both the number and the status chip, so they describe the
    // same moment.
    const Trip shown = m_state->tripWithActivityProgress();
    auto* header = new QFrame(this);
    header->setObjectName(u"detailHeader"_qs);
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(16, 10, 8, 10);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    // "Work Order <number>", the number a button that copies it.
    auto* title = new CopyableWorkOrderTitle(shown.tripNumber, header);
    title->setObjectName(u"detailTitle"_qs);
    titles->addWidget(title);
    auto* chip = new TripStatusChip(tripStatusFromText(shown.status), header);
    chip->setObjectName(u"detailStatusChip"_qs);
    auto* chipRow = new QHBoxLayout;
    chipRow->addWidget(chip);
    chipRow->addStretch();
    titles->addLayout(chipRow);
    layout->addLayout(titles, 1);
    QToolButton* close = iconToolButton(u"detailClose"_qs, materialIcon::close, theme.scheme.onSurfaceVariant, strings(workOrderSharedTexts::closePanel), header);
    // The button stays in place but is disabled when closing is not offered. The click checks
    // again, because the setup can change while the header exists.
    close->setEnabled(offers(TripDetailAction::close));
    connect(close, &QToolButton::clicked, this, [this] {
        if (offers(TripDetailAction::close))
            emit closeRequested();
    });
    // Any one of these is enough for the menu button to appear. The test must stay the same as in
    // buildMoreMenu, or the button could open nothing.
    const bool hasMenu = m_setup.allowQuickEdits
        || (m_setup.offers
            & (TripDetailAction::email | TripDetailAction::markCompleted | TripDetailAction::sendToDriver
                | TripDetailAction::copyDriverInstructions));
    if (hasMenu) {
        QToolButton* more = iconToolButton(u"detailMore"_qs, materialIcon::moreHoriz, theme.scheme.onSurfaceVariant, strings(commonTexts::more), header);
        // The menu is built at each click, so its entries follow the setup and the state of that
        // moment, not those of when the header was made.
        connect(more, &QToolButton::clicked, this, [this, more] {
            QMenu* menu = buildMoreMenu(this);
            if (!menu)
                return;
            // The menu is a child of the panel, so without this every click would leave one more
            // hidden menu behind until the panel goes.
            menu->setAttribute(Qt::WA_DeleteOnClose);
            // One handler serves all entries. The object name carries the id, so the ids in
            // buildMoreMenu and chooseMenuEntry must match letter for letter.
            connect(menu, &QMenu::triggered, this, [this](QAction* action) { chooseMenuEntry(action->objectName()); });
            // Opens just under the button: for one 32 px high, the point (0, 32) is its lower left
            // corner. popup returns at once and does not block, so the choice arrives through the
            // signal above.
            menu->popup(more->mapToGlobal(QPoint(0, more->height())));
        });
        layout->addWidget(more, 0, Qt::AlignTop);
    }
    // Added after the menu button, though created before it, which puts it at the end of the row.
    layout->addWidget(close, 0, Qt::AlignTop);
    return header;
}

// Gives null when the setup calls for no menu. Otherwise the menu belongs to `parent`, and showing
// it and connecting its entries is left to the caller.
QMenu* TripDetailPanel::buildMoreMenu(QWidget* parent)
{
    const bool hasMenu = m_setup.allowQuickEdits
        || (m_setup.offers
            & (TripDetailAction::email | TripDetailAction::markCompleted | TripDetailAction::sendToDriver
                | TripDetailAction::copyDriverInstructions));
    if (!hasMenu)
        return nullptr;
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    auto* menu = new QMenu(parent);
    menu->setObjectName(u"detailMoreMenu"_qs);
    // `value` is the id that chooseMenuEntry compares, not a text for the reader. `danger` affects
    // the icon's colour here; the label's colour is set by the style sheet below.
    const auto add = [&](const char* value, char16_t icon, const TextPair& label, bool enabled = true, bool danger = false) {
        // "&" marks a mnemonic in a menu entry; doubled, it shows as itself.
        QAction* action = menu->addAction(detailIcon(icon, danger ? theme.scheme.error : theme.scheme.onSurface, 18),
            strings(label).replace(u'&', u"&&"_qs));
        action->setObjectName(QString::fromLatin1(value));
        action->setEnabled(enabled);
    };
    // The setup decides whether the entry exists and the state whether it can be used now, so it
    // can be visible but disabled.
    if (m_setup.allowQuickEdits)
        add("edit_price_distance", materialIcon::edit, workOrderSharedTexts::editPriceDistance, m_state->quickEditsEnabled());
    if (offers(TripDetailAction::email))
        add("email", materialIcon::comment, commonTexts::email);
    // Left out once the trip's status is exactly "completed", even when the action is still
    // offered.
    if (offers(TripDetailAction::markCompleted) && m_state->tripWithActivityProgress().status != u"completed")
        add("complete", materialIcon::checkCircle, workOrderSharedTexts::markAsCompleted);
    if (offers(TripDetailAction::copyDriverInstructions))
        add("copy_driver", materialIcon::contentCopy, workOrderSharedTexts::copyInstructionsToDriver);
    if (offers(TripDetailAction::sendToDriver))
        add("send_driver", materialIcon::send, workOrderSharedTexts::sendToDriver);
    if (offers(TripDetailAction::generatePdf))
        add("pdf", materialIcon::pictureAsPdf, commonTexts::generatePdf);
    if (offers(TripDetailAction::openPdf))
        add("open_pdf", materialIcon::openInNew, commonTexts::openPdf);
    if (offers(TripDetailAction::remove)) {
        add("delete", materialIcon::deleteOutline, commonTexts::deleteText, true, true);
        // The danger colour of the entry's label.
        menu->setStyleSheet(QStringLiteral("QMenu::item#delete { color: %1; }").arg(cssColor(theme.scheme.error)));
    }
    return menu;
}

// Takes an id set by buildMoreMenu; an unknown one matches no branch and does nothing. The
// branches that emit a signal check the offer again, because it may have been withdrawn while the
// menu was open.
void TripDetailPanel::chooseMenuEntry(const QString& value)
{
    if (value == u"edit_price_distance") {
        // The task may run after the state object is gone. The guarded pointer is then null and
        // the task ends without opening anything.
        QPointer<WorkOrderDetailState> state(m_state.get());
        startOwnedTask(this, u"detailQuickEdit"_qs, [state]() -> QCoro::Task<void> {
            if (state)
                co_await state->openQuickEdit(WorkOrderQuickEditSection::priceAndDistance);
        });
    } else if (value == u"email") {
        if (offers(TripDetailAction::email))
            emit emailRequested();
    } else if (value == u"complete") {
        if (offers(TripDetailAction::markCompleted))
            emit markCompletedRequested();
    } else if (value == u"copy_driver") {
        if (offers(TripDetailAction::copyDriverInstructions))
            emit copyDriverInstructionsRequested();
    } else if (value == u"send_driver") {
        if (offers(TripDetailAction::sendToDriver))
            emit sendToDriverRequested();
    } else if (value == u"pdf") {
        if (offers(TripDetailAction::generatePdf))
            emit generatePdfRequested();
    } else if (value == u"open_pdf") {
        if (offers(TripDetailAction::openPdf))
            emit openPdfRequested();
    } else if (value == u"delete") {
        if (offers(TripDetailAction::remove))
            emit deleteRequested();
    }
}

// The bar has up to two rows: the driver's actions on top when offered, and invoice, attach and
// edit below in every case.
QWidget* TripDetailPanel::buildActionBar()
{
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    auto* bar = new QFrame(this);
    bar->setObjectName(u"detailActionBar"_qs);
    auto* column = new QVBoxLayout(bar);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(8);
    // A button's press emits its signal while the setup shown still offers the action.
    const auto call = [this](TripDetailAction action, void (TripDetailPanel::*signal)()) {
        // The returned handler holds the panel, the action and the signal by value, since it is
        // run long after this call. Calling the member pointer emits the signal.
        return [this, action, signal] {
            if (offers(action))
                (this->*signal)();
        };
    };
    // These buttons are absent, not disabled, when not offered. If only one is, it has the whole
    // row to itself, and if neither is, the row is not created.
    if (offers(TripDetailAction::copyDriverInstructions) || offers(TripDetailAction::sendToDriver)) {
        auto* row = new QHBoxLayout;
        if (offers(TripDetailAction::copyDriverInstructions)) {
            QPushButton* copy = actionBarButton(u"detailCopyInstructions"_qs, materialIcon::contentCopy, strings(actionBarTexts::copyInstructions),
                "outlined", true, theme, bar);
            connect(copy, &QPushButton::clicked, this,
                call(TripDetailAction::copyDriverInstructions, &TripDetailPanel::copyDriverInstructionsRequested));
            row->addWidget(copy, 1);
        }
        if (offers(TripDetailAction::sendToDriver)) {
            QPushButton* send = actionBarButton(u"detailSendToDriver"_qs, materialIcon::send, strings(workOrderSharedTexts::sendToDriver), "filled", true, theme, bar);
            connect(send, &QPushButton::clicked, this, call(TripDetailAction::sendToDriver, &TripDetailPanel::sendToDriverRequested));
            row->addWidget(send, 1);
        }
        column->addLayout(row);
    }
    // These three are built whatever the setup offers, and a missing offer only disables its
    // button, so the row keeps its shape from one work order to the next.
    auto* row = new QHBoxLayout;
    QPushButton* invoice = actionBarButton(u"detailInvoice"_qs, materialIcon::receipt, strings(commonTexts::invoice), "outlined",
        offers(TripDetailAction::invoice), theme, bar);
    connect(invoice, &QPushButton::clicked, this, call(TripDetailAction::invoice, &TripDetailPanel::invoiceRequested));
    QPushButton* attach = actionBarButton(u"detailAttach"_qs, materialIcon::attachFile, strings(actionBarTexts::attach), "outlined",
        offers(TripDetailAction::attachDocuments), theme, bar);
    connect(attach, &QPushButton::clicked, this, call(TripDetailAction::attachDocuments, &TripDetailPanel::attachDocumentsRequested));
    QPushButton* edit = actionBarButton(u"detailEdit"_qs, materialIcon::edit, strings(commonTexts::edit), "filled", offers(TripDetailAction::edit), theme, bar);
    connect(edit, &QPushButton::clicked, this, call(TripDetailAction::edit, &TripDetailPanel::editRequested));
    // Equal stretch gives each button a third of the width left after the gaps, and a label that
    // does not fit its share wraps.
    row->addWidget(invoice, 1);
    row->addWidget(attach, 1);
    row->addWidget(edit, 1);
    column->addLayout(row);
    return bar;
}

} // namespace quorvane
