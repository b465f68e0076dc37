/*
 * Shows the rows of a finished bulk import and waits, as a coroutine, until the user closes them
 * or asks to import more. The content widget holds the rows, and with them a share in the
 * documents still waiting for their attachment, and draws everything from their current state. A
 * retry on a card calls the document's attach(); the document's changed signal then queues one
 * rebuild, which drops the old widgets and takes new snapshots. The buttons answer through the
 * finish callback, which the dialog or the sheet turns into the boolean result.
 */
#include "work_orders/ui/BulkImportOverview.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/ui/FlowLayout.h"
#include "work_orders/ui/BulkImportResultCard.h"
#include "core/ui/FontSizes.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

namespace overviewTexts {
constexpr TextPair importMore{"Import more documents", "Импорт на още документи"};
} // namespace overviewTexts


// The card's snapshot of a row: the saved work order and how its attachment stands now.
BulkImportResultRow resultRowOf(const BulkImportRow& row)
{
    // Both structs are filled by position, so the values must keep the order of the fields: route,
    // error and warning are all optional strings and the document's flags are all booleans, so a
    // swap would still compile. A row without a document keeps an empty pendingDocument, which the
    // card draws as failed.
    BulkImportResultRow shown{row.fileName, row.routeSummary, row.errorText, row.warningText, std::nullopt};
    if (const ImportedSourceDocument* document = row.pendingDocument.get())
        shown.pendingDocument = BulkImportPendingDocument{document->workOrder(), document->isBusy(), document->isAttached(),
            document->lastError(), document->isCurrentSession()};
    return shown;
}

QWidget* rowCard(const BulkImportRow& row, QWidget* parent)
{
    // Stays empty for a row without a document. Otherwise the callback shares the document, which
    // therefore lives at least as long as the card that can retry it.
    std::function<void()> retry;
    if (std::shared_ptr<ImportedSourceDocument> shared = row.pendingDocument)
        retry = [shared] {
            startOwnedTask(shared.get(), u"bulkImportRetry"_s, [shared]() -> QCoro::Task<void> {
                // The result of attach() is not passed on: the card learns the outcome from the
                // document's state at the next rebuild.
                QCoro::Task<std::optional<Trip>> attaching = shared->attach();
                co_await std::move(attaching);
            });
        };
    return new BulkImportResultCard(resultRowOf(row), std::move(retry), parent);
}

QWidget* countPill(const QString& text, const QColor& colour, const QString& name, QWidget* parent)
{
    auto* pill = new OverviewCountPill(text, colour, parent);
    // Replaces the common name set by the pill's constructor, so that the three pills can be told
    // apart.
    pill->setObjectName(name);
    return pill;
}

} // namespace

BulkImportOverviewContent::BulkImportOverviewContent(QList<BulkImportRow> rows, bool asSheet, bool showImportMore,
                                                     std::function<void(bool)> finish, QWidget* parent)
    : QWidget(parent), m_rows(std::move(rows)), m_asSheet(asSheet), m_showImportMore(showImportMore), m_finish(std::move(finish))
{
    setObjectName(u"bulkImportOverview"_s);
    // One change signal for every waiting document: the content is drawn again after it.
    for (const BulkImportRow& row : m_rows)
        if (row.pendingDocument)
            connect(row.pendingDocument.get(), &ImportedSourceDocument::changed, this, [this] {
                // Several changes before the timer fires end in a single rebuild.
                if (m_rebuildQueued)
                    return;
                m_rebuildQueued = true;
                // Deferred to the event loop because a change may be raised from within a click on
                // a card's Retry button; rebuilding at once would delete that button inside its
                // own signal. With `this` as context the timer does nothing once the content is
                // gone.
                QTimer::singleShot(0, this, [this] { rebuild(); });
            });
    rebuild();
}

void BulkImportOverviewContent::rebuild()
{
    // Cleared first, so that a change arriving from here on can queue the next rebuild.
    m_rebuildQueued = false;
    // Direct children only: each takes its own descendants with it, so a recursive list would hold
    // pointers that are already deleted.
    qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
    // A widget keeps its first layout and refuses a second one, so the old layout has to go before
    // the new column is installed. On the first build it is null, which delete accepts.
    delete layout();
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(m_asSheet ? QMargins(16, 16, 16, 16) : QMargins());
    column->setSpacing(0);
    // The sheet's content is built without a parent and is then its own window, so no title is
    // set; inside the dialog the title follows the language at each rebuild.
    if (window() != this)
        window()->setWindowTitle(strings(commonTexts::bulkImportOverview));
    QLabel* title = wrappedTextLabel(strings(commonTexts::bulkImportOverview), u"bulkImportOverviewTitle"_s, this);
    QFont large = title->font();
    large = scaledBy(large, (m_asSheet ? 1.4 : 1.3));
    title->setFont(large);
    column->addWidget(title);
    column->addSpacing(16);
    const BulkImportTotals totals = bulkImportTotals(m_rows);
    auto* pills = new QWidget(this);
    auto* flow = new FlowLayout(pills, 12);
    flow->setContentsMargins(0, 0, 0, 0);
    flow->addWidget(countPill(strings(commonTexts::totalPrefix) + QString::number(totals.total), theme.scheme.primary, u"bulkImportTotal"_s, pills));
    flow->addWidget(countPill(strings(commonTexts::successful) + QString::number(totals.successful), bulkImportSucceededColour(),
        u"bulkImportSuccessful"_s, pills));
    flow->addWidget(countPill(strings(commonTexts::failedPrefix) + QString::number(totals.failed), theme.scheme.error, u"bulkImportFailed"_s, pills));
    column->addWidget(pills);
    column->addSpacing(16);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(u"bulkImportRows"_s);
    // The list takes the width of the viewport, so long lines wrap in the cards and no sideways
    // scrolling is needed.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget(scroll);
    auto* cards = new QVBoxLayout(list);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(12);
    for (const BulkImportRow& row : m_rows)
        cards->addWidget(rowCard(row, list));
    // Takes up the spare height, so that a few cards stay together at the top.
    cards->addStretch(1);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);
    // The sheet stacks its buttons at full width; the dialog puts them at its end.
    column->addSpacing(16);
    // The cast gives both branches the common type QBoxLayout, which the stretch and the buttons
    // below work with.
    auto* actions = m_asSheet ? static_cast<QBoxLayout*>(new QVBoxLayout) : new QHBoxLayout;
    if (!m_asSheet)
        actions->addStretch(1);
    if (m_showImportMore) {
        auto* more = new QPushButton(strings(overviewTexts::importMore), this);
        more->setObjectName(u"bulkImportMore"_s);
        more->setFlat(true);
        connect(more, &QPushButton::clicked, this, [this] { m_finish(true); });
        actions->addWidget(more);
    }
    auto* close = variantButton(u"bulkImportClose"_s, strings(commonTexts::close), "filled", this);
    connect(close, &QPushButton::clicked, this, [this] { m_finish(false); });
    actions->addWidget(close);
    column->addLayout(actions);
}

QCoro::Task<bool> showBulkImportOverview(QWidget* context, QList<BulkImportRow> rows, bool showImportMore)
{
    if (!context)
        co_return false;
    QWidget* window = context->window();
    const AppStrings& strings = AppStrings::of(context);
    // A window exactly 600 wide gets the dialog, one of 599 the sheet. The width is read once, so
    // a later resize does not change the form.
    if (window->width() >= 600) {
        // The dialog belongs to the window and can be deleted with it during the wait, hence the
        // guarded pointer here and in the callback.
        QPointer<QDialog> dialog = new QDialog(window);
        dialog->setObjectName(u"bulkImportOverviewDialog"_s);
        dialog->setWindowTitle(strings(commonTexts::bulkImportOverview));
        auto* column = new QVBoxLayout(dialog);
        auto* content = new BulkImportOverviewContent(std::move(rows), false, showImportMore,
            [dialog](bool more) {
                if (dialog)
                    dialog->done(more ? QDialog::Accepted : QDialog::Rejected);
            },
            dialog);
        content->setFixedSize(780, 520 + 64);
        column->addWidget(content);
        dialog->open();
        auto finished = qCoro(dialog.data(), &QDialog::finished);
        const int result = co_await std::move(finished);
        // Deleted only once its answer is read.
        if (dialog)
            dialog->deleteLater();
        // Escape rejects the dialog just as "Close" does, so only the import button leads to true.
        co_return result == QDialog::Accepted;
    }
    // The callback must be passed to the constructor before the content exists, so it shares a
    // holder that is filled right after. The holder's guarded pointer turns null with the content,
    // and a late call then does nothing.
    auto holder = std::make_shared<QPointer<QWidget>>();
    auto* content = new BulkImportOverviewContent(std::move(rows), true, showImportMore, [holder](bool more) {
        if (*holder)
            finishEnclosingSheet(*holder, QVariant(more));
    });
    *holder = content;
    // Any other way out of the sheet counts as "Close".
    content->setFixedHeight(int(window->height() * 0.82));
    AppBottomSheet::Options options;
    // The content scrolls its cards itself and keeps its buttons in view, so the sheet must not
    // scroll as well. Its height limit uses the same factor as the content's fixed height: a
    // window 1000 high gives 820.
    options.scrollable = false;
    options.showCloseButton = false;
    options.maxHeightFactor = 0.82;
    QCoro::Task<std::optional<QVariant>> showing = showAppBottomSheet(context, content, options);
    const std::optional<QVariant> answer = co_await std::move(showing);
    // A sheet that ends without an answer gives false.
    co_return answer && answer->toBool();
}

} // namespace quorvane
