/*
 * Runs two row actions as coroutines that read first and open something afterwards. Duplicating
 * picks a reader, a copy function and an editor by the row's document kind and passes them through
 * one shared template, with all failures caught in duplicateFinanceDocument. Going to linked work
 * orders loads them and then branches on how many were found. The public coroutines take their
 * arguments by value, because the caller's objects may be gone once they suspend. After a wait
 * they ask surface.mounted() again before opening anything.
 */
#include "finance/ui/InvoiceRowFlows.h"

#include "core/runtime/FailureText.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/Dividers.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ThemeAccess.h"
#include "finance/api/FinanceDocuments.h"
#include "finance/lists/FinanceDocumentRows.h"
#include "finance/logic/FinanceSharedTexts.h"
#include "finance/ui/AwaitAccepted.h"
#include "work_orders/api/InvoiceWorkOrders.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <vector>

using namespace Qt::StringLiterals;

// Every task is named before it is awaited: GCC 12 destroys the temporaries of an awaited full
// expression twice.

namespace quorvane {

namespace {

using Tone = FinanceRowActionSurface::Tone;

namespace rowFlowTexts {
constexpr TextPair noLinked{"No linked work orders were found for this invoice.",
    "Не бяха намерени свързани заявки за тази фактура."};
constexpr TextPair chooseWorkOrder{"Select a work order to open", "Изберете заявка за отваряне"};
} // namespace rowFlowTexts


// A load that found nothing: told like any other failure, with the row's own number.
class DocumentNotFound : public std::runtime_error {
public:
    // toStdString encodes as UTF-8, so a Bulgarian text survives in the narrow string of
    // runtime_error.
    explicit DocumentNotFound(const QString& text) : std::runtime_error(text.toStdString()) {}
};

// Turns a null id, an empty id, an unset reader and a document that is gone into the same empty
// answer, so openCopyOf has one case to test. The reader is held by reference across the wait and
// must outlive the task; here it lives in the frame of duplicateFinanceDocument.
template <typename Document>
QCoro::Task<std::optional<Document>> readOrNone(const std::function<QCoro::Task<std::optional<Document>>(QString)>& read,
    std::optional<QString> id)
{
    if (!id || id->isEmpty() || !read)
        co_return std::nullopt;
    auto reading = read(*id);
    co_return co_await std::move(reading);
}

// Reads the row's document again, closes "Loading" and hands a copy of it to its kind's editor:
// true when the editor got it.
template <typename Document, typename Close>
QCoro::Task<bool> openCopyOf(const FinanceRowActionSurface& surface,
    const std::function<QCoro::Task<std::optional<Document>>(QString)>& read, std::optional<QString> id,
    const std::function<void(Document)>& open, Document (*copy)(const Document&), const Close& close,
    const QString& missing)
{
    auto reading = readOrNone(read, std::move(id));
    std::optional<Document> document = co_await std::move(reading);
    // Thrown before close() is reached, so on this path the catch in duplicateFinanceDocument
    // takes the busy display down.
    if (!document)
        throw DocumentNotFound(missing);
    // The busy display goes before the editor opens, so the two are not up together.
    close();
    // The screen can go away during the read. That, or a kind without an editor, ends in false and
    // without a message, as nothing is thrown.
    if (!surface.mounted() || !open)
        co_return false;
    open(copy(*document));
    co_return true;
}

} // namespace

QCoro::Task<bool> duplicateFinanceDocument(FinanceRowActionSurface surface, FinanceDocumentReaders read,
    FinanceDocumentEditors open, Invoice row)
{
    const Language language = surface.language;
    // showBusy is optional; with none set, closeBusy stays empty and close() does nothing.
    std::function<void()> closeBusy = surface.showBusy ? surface.showBusy(commonTexts::loading.pick(language)) : nullptr;
    // Works at most once, because closeBusy is emptied after the call. If the editor throws after
    // openCopyOf has closed the display, the catch calls this again without effect. On an
    // unmounted surface the callback is dropped without being run.
    const auto close = [&] {
        if (closeBusy && surface.mounted())
            closeBusy();
        closeBusy = {};
    };
    const QString missing = financeSharedTexts::invoice.pick(language) + row.invoiceNumber + financeSharedTexts::notFoundAfter.pick(language);
    try {
        switch (documentKind(row)) {
        // Note rows pass their id through originalNoteId before the read, while an invoice row's
        // id is used as it stands.
        case FinanceDocumentTableType::creditNote: {
            auto opening = openCopyOf(surface, read.creditNote, originalNoteId(row.id), open.creditNote,
                &copyCreditNoteForDuplicate, close, missing);
            // Awaited inside the try block, so a failed read or a missing document arrives at the
            // catch below.
            co_return co_await std::move(opening);
        }
        case FinanceDocumentTableType::debitNote: {
            auto opening = openCopyOf(surface, read.debitNote, originalNoteId(row.id), open.debitNote,
                &copyDebitNoteForDuplicate, close, missing);
            co_return co_await std::move(opening);
        }
        default: {
            auto opening = openCopyOf(surface, read.invoice, row.id, open.invoice, &copyInvoiceForDuplicate, close, missing);
            co_return co_await std::move(opening);
        }
        }
    } catch (...) {
        close();
        // The text is taken here because std::current_exception() holds the failure only while it
        // is being handled.
        showFinanceMessage(surface, financeSharedTexts::errorLoadingInvoices.pick(language) + u": "_s + failureText(std::current_exception()),
            Tone::error);
    }
    // Reached only after a failure, since each branch of the switch returns its own answer.
    co_return false;
}

// The reader is a by-value parameter, so it stays in this frame until the last read has ended,
// which matters when it is a lambda coroutine that uses its captures after suspending.
QCoro::Task<QList<Trip>> loadLinkedWorkOrders(Invoice invoice, LinkedWorkOrderReader read)
{
    const QList<QString> ids = invoiceLinkedTripIds(invoice);
    if (ids.isEmpty() || !read)
        co_return {};
    // Every read starts before the first is awaited.
    std::vector<QCoro::Task<std::optional<Trip>>> reads;
    reads.reserve(std::size_t(ids.size()));
    for (const QString& id : ids)
        reads.push_back(read(id));
    QList<Trip> found;
    // Awaited in the order of the ids, whichever read finishes first, so the result keeps the
    // invoice's order. The try sits inside the loop, so one failure drops one work order: for A, B
    // and C with B failing, the list is A, C.
    for (auto& reading : reads) {
        try {
            std::optional<Trip> trip = co_await std::move(reading);
            if (trip)
                found.append(std::move(*trip));
        } catch (...) {
            // A work order that cannot be read is one that cannot be opened.
        }
    }
    co_return found;
}

WorkOrderChooserDialog::WorkOrderChooserDialog(const QList<Trip>& workOrders, QWidget* parent) : QDialog(parent)
{
    // A dialog without a parent looks up its texts and theme through itself.
    const AppStrings& strings = AppStrings::of(parent ? parent : this);
    const AppTheme& theme = themeOf(parent ? parent : this);
    setObjectName(u"workOrderChooserDialog"_s);
    setWindowTitle(strings(rowFlowTexts::chooseWorkOrder));
    setFixedWidth(420);
    auto* outer = new QVBoxLayout(this);
    auto* title = new QLabel(strings(rowFlowTexts::chooseWorkOrder), this);
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    QFont font = title->font();
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    outer->addWidget(title);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    auto* list = new QVBoxLayout(body);
    list->setSpacing(0);
    for (qsizetype i = 0; i < workOrders.size(); ++i) {
        const Trip& trip = workOrders[i];
        if (i > 0) {
            list->addWidget(horizontalRule(body));
        }
        auto* tile = new QPushButton(body);
        tile->setObjectName(u"workOrderChoice"_s);
        tile->setFlat(true);
        tile->setCursor(Qt::PointingHandCursor);
        auto* row = new QHBoxLayout(tile);
        row->setContentsMargins(8, 4, 8, 4);
        auto* icon = new QLabel(tile);
        icon->setTextFormat(Qt::PlainText);
        icon->setPixmap(materialIconOf(materialIcon::localShipping, theme.scheme.primary, 20).pixmap(20, 20));
        row->addWidget(icon);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto* number = new QLabel(trip.tripNumber, tile);
        // Stored numbers and names are shown literally; the default label format would render text
        // that looks like markup.
        number->setTextFormat(Qt::PlainText);
        texts->addWidget(number);
        const QString customer = trip.customerName.value_or(QString());
        if (!customer.trimmed().isEmpty()) {
            auto* sub = new QLabel(customer, tile);
            sub->setTextFormat(Qt::PlainText);
            QPalette palette = sub->palette();
            palette.setColor(QPalette::WindowText, theme.scheme.onSurfaceVariant);
            sub->setPalette(palette);
            texts->addWidget(sub);
        }
        row->addLayout(texts, 1);
        // A QPushButton takes its size hint from its own text and icon, not from a layout placed
        // in it, so the height is set by hand: 52 with a customer line, 40 with the number alone.
        tile->setMinimumHeight(texts->count() > 1 ? 52 : 40);
        // The id is copied because trip refers to the caller's list, which need not exist at the
        // click. m_chosen is set before accept(), so it is ready for whoever waits for the dialog
        // to be accepted.
        connect(tile, &QPushButton::clicked, this, [this, id = trip.id] {
            m_chosen = id;
            accept();
        });
        list->addWidget(tile);
    }
    list->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);
    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    auto* close = new QPushButton(strings(commonTexts::cancel), this);
    close->setObjectName(u"workOrderChooserCancel"_s);
    close->setFlat(true);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    footer->addWidget(close);
    outer->addLayout(footer);
    // Height grows by 52 a tile up to 480: two work orders give 224, seven would give 484 and are
    // cut to 480, and the rest scrolls.
    resize(420, std::min(480, 120 + 52 * int(workOrders.size())));
}

QCoro::Task<void> openLinkedWorkOrders(FinanceRowActionSurface surface, QPointer<QWidget> page,
    LinkedWorkOrderNavigation navigation, Invoice invoice)
{
    const QString none = rowFlowTexts::noLinked.pick(surface.language);
    // An invoice that links nothing is answered at once, before any read.
    if (invoiceLinkedTripIds(invoice).isEmpty()) {
        showFinanceMessage(surface, none, Tone::floating);
        co_return;
    }
    auto loading = loadLinkedWorkOrders(invoice, navigation.read);
    const QList<Trip> found = co_await std::move(loading);
    if (!surface.mounted())
        co_return;
    // All links may be gone or unreadable; that gets the same message as no links.
    if (found.isEmpty()) {
        showFinanceMessage(surface, none, Tone::floating);
        co_return;
    }
    // Counts what was found, not what was linked: three links with one readable work order open
    // that one without asking.
    if (found.size() == 1) {
        if (navigation.goToWorkOrder)
            navigation.goToWorkOrder(found.first().id);
        co_return;
    }
    std::optional<QString> chosen;
    if (navigation.choose) {
        auto choosing = navigation.choose(found);
        chosen = co_await std::move(choosing);
    } else if (page) {
        // The dialog is a child of the page and can be destroyed with it during the wait, hence
        // the QPointer.
        QPointer<WorkOrderChooserDialog> dialog = new WorkOrderChooserDialog(found, page);
        auto waiting = awaitAccepted(dialog, &WorkOrderChooserDialog::chosen);
        // The outer optional is empty when there was no answer, the inner one is the value of
        // chosen().
        const std::optional<std::optional<QString>> answer = co_await std::move(waiting);
        if (answer)
            chosen = *answer;
    }
    // Asked again because the chooser was another wait. With neither a choose callback nor a page,
    // chosen is still empty and nothing opens.
    if (chosen && surface.mounted() && navigation.goToWorkOrder)
        navigation.goToWorkOrder(*chosen);
}

QString workOrderEditorLocation(const QString& id)
{
    return u"/transport/work-orders/edit-trip/"_s + id;
}

} // namespace quorvane
