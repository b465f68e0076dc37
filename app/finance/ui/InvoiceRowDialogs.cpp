#include "finance/ui/InvoiceRowDialogs.h"

#include "core/enums/EnumSupport.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/ui/OpeningClickGuard.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/ThemeAccess.h"
#include "finance/api/FinanceDocuments.h"
#include "finance/editor/InvoiceLabels.h"
#include "finance/ui/notes/OriginalInvoiceLinkBanner.h"
#include "partners/api/CustomerTrips.h"
#include "work_orders/api/InvoiceWorkOrders.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

namespace rowDialogTexts {
constexpr TextPair invoice{"Invoice ", "Фактура "};
constexpr TextPair chooseAction{"Choose an action:", "Изберете действие:"};
constexpr TextPair openPdf{"Open PDF", "Отвори PDF"};
constexpr TextPair editInvoice{"Edit Invoice Details", "Редактирай фактура"};
constexpr TextPair relatedHeading{"Related credit/debit notes", "Свързани кредитни/дебитни известия"};
constexpr TextPair noRelated{"No credit or debit notes linked to this invoice.",
    "Няма кредитни или дебитни известия, свързани с тази фактура."};
constexpr TextPair relatedFailed{"Related notes could not be loaded.", "Свързаните известия не можаха да се заредят."};
constexpr TextPair retry{"Retry", "Опитай отново"};
constexpr TextPair creditNote{"Credit Note #", "Кредитно известие #"};
constexpr TextPair debitNote{"Debit Note #", "Дебитно известие #"};
constexpr TextPair cancel{"Cancel", "Отказ"};
constexpr TextPair deleteTitle{"Delete Invoice", "Изтриване на фактура"};
constexpr TextPair deleteText{"Are you sure you want to delete invoice #", "Сигурни ли сте, че искате да изтриете фактура №"};
constexpr TextPair deleteAction{"Delete", "Изтрий"};
constexpr TextPair deleteFailed{"Failed to delete invoices: ", "Грешка при изтриване на фактурите: "};
constexpr TextPair workOrders{"Work Orders", "Заявки"};
constexpr TextPair viewPdf{"View PDF", "Виж PDF"};
constexpr TextPair editCredit{"Edit Credit Note Details", "Редактирай данни на кредитно известие"};
constexpr TextPair editDebit{"Edit Debit Note Details", "Редактирай данни на дебитно известие"};
constexpr TextPair emailCredit{"Email Credit Note", "Изпрати кредитно известие по имейл"};
constexpr TextPair emailDebit{"Email Debit Note", "Изпрати дебитно известие по имейл"};
} // namespace rowDialogTexts

constexpr char16_t editGlyph = 0xe3c9;
constexpr char16_t minusCircleGlyph = 0xe15d;
constexpr char16_t plusCircleGlyph = 0xe147;
constexpr char16_t fileGlyph = 0xe24d;
constexpr char16_t noteEmailGlyph = 0xe0be;

QLabel* plainLabel(const QString& text, QWidget* parent, const QString& name = {})
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (!name.isEmpty())
        label->setObjectName(name);
    return label;
}

QLabel* heading(const QString& text, QWidget* parent)
{
    QLabel* label = plainLabel(text, parent);
    QFont font = label->font();
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    return label;
}

QFont smaller(QFont font)
{
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * 0.9);
    else
        font.setPixelSize(std::max(1, font.pixelSize() * 9 / 10));
    return font;
}

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    return line;
}

// A dense, non-tappable tile: an icon, the title and the subtitle under it.
QWidget* noteTile(QWidget* parent, char16_t glyph, const QColor& colour, const QString& title, const QString& subtitle,
    const QString& name)
{
    auto* tile = new QWidget(parent);
    tile->setObjectName(name);
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(0, 2, 0, 2);
    auto* icon = new QLabel(tile);
    icon->setTextFormat(Qt::PlainText);
    icon->setPixmap(materialIconOf(glyph, colour, 20).pixmap(20, 20));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(plainLabel(title, tile));
    QLabel* sub = plainLabel(subtitle, tile);
    sub->setFont(smaller(sub->font()));
    texts->addWidget(sub);
    row->addLayout(texts, 1);
    return tile;
}

// A flat tile of an action dialog: it closes the dialog, then runs what `action` holds then.
QPushButton* addActionTile(QDialog* dialog, QWidget* parent, QVBoxLayout* column, const QString& name, char16_t glyph,
    const QColor& colour, const QString& text, std::function<std::function<void()>()> action)
{
    auto* button = new QPushButton(materialIconOf(glyph, colour, 20), text, parent);
    button->setObjectName(name);
    button->setFlat(true);
    button->setStyleSheet(u"text-align: left; padding: 8px;"_s);
    QObject::connect(button, &QPushButton::clicked, dialog, [dialog, action = std::move(action)] {
        const std::function<void()> run = action();
        dialog->accept();
        if (run)
            run();
    });
    column->addWidget(button);
    return button;
}

// "Cancel" at the end of an action dialog.
void addCancelFooter(QDialog* dialog, QBoxLayout* column, const QString& name, const AppStrings& strings)
{
    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    auto* close = new QPushButton(strings(rowDialogTexts::cancel), dialog);
    close->setObjectName(name);
    close->setFlat(true);
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
    footer->addWidget(close);
    column->addLayout(footer);
}

template <typename Note>
QString noteSubtitle(const Note& note, const QString& sign, Language language)
{
    const double total = note.totalAmountOverride ? *note.totalAmountOverride : note.totalAmount();
    return noteStatusLabel(note.status, language).toUpper() + u" · "_s + sign + note.currency + u' ' + QString::number(total, 'f', 2);
}

} // namespace

RelatedNotesPanel::RelatedNotesPanel(std::function<QCoro::Task<RelatedNotes>()> load, QWidget* parent)
    : QWidget(parent), m_load(std::move(load))
{
    setObjectName(u"relatedNotesPanel"_s);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    reload();
}

void RelatedNotesPanel::clear()
{
    while (QLayoutItem* item = m_layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

void RelatedNotesPanel::reload()
{
    clear();
    m_state = State::loading;
    auto* progress = new QProgressBar(this);
    progress->setObjectName(u"relatedNotesLoading"_s);
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setMaximumHeight(4);
    m_layout->addWidget(progress);
    startOwnedTask(this, u"relatedNotes"_s, [this] { return run(); });
}

QCoro::Task<void> RelatedNotesPanel::run()
{
    const quint64 generation = ++m_generation;
    QPointer<RelatedNotesPanel> self(this);
    std::optional<RelatedNotes> notes;
    try {
        auto loading = m_load ? m_load() : QCoro::Task<RelatedNotes>([]() -> QCoro::Task<RelatedNotes> { co_return {}; }());
        notes = co_await std::move(loading);
    } catch (...) {
        notes.reset();
    }
    if (!self || generation != m_generation)
        co_return;
    clear();
    const AppStrings& strings = AppStrings::of(this);
    if (!notes) {
        m_state = State::failed;
        auto* row = new QWidget(this);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        QLabel* text = plainLabel(strings(rowDialogTexts::relatedFailed), row, u"relatedNotesFailed"_s);
        QPalette palette = text->palette();
        palette.setColor(QPalette::WindowText, themeOf(this).scheme.error);
        text->setPalette(palette);
        line->addWidget(text, 1);
        auto* retry = new QPushButton(strings(rowDialogTexts::retry), row);
        retry->setObjectName(u"relatedNotesRetry"_s);
        connect(retry, &QPushButton::clicked, this, [this] { reload(); });
        line->addWidget(retry);
        m_layout->addWidget(row);
        co_return;
    }
    m_state = State::loaded;
    showNotes(*notes);
}

void RelatedNotesPanel::showNotes(const RelatedNotes& notes)
{
    const AppStrings& strings = AppStrings::of(this);
    if (notes.isEmpty()) {
        QLabel* none = plainLabel(strings(rowDialogTexts::noRelated), this, u"relatedNotesNone"_s);
        none->setFont(smaller(none->font()));
        m_layout->addWidget(none);
        return;
    }
    const AppTheme& theme = themeOf(this);
    for (const CreditNote& note : notes.creditNotes)
        m_layout->addWidget(noteTile(this, minusCircleGlyph, theme.scheme.error,
            strings(rowDialogTexts::creditNote) + note.creditNoteNumber, noteSubtitle(note, u"-"_s, strings.language()), u"relatedCreditNote"_s));
    for (const DebitNote& note : notes.debitNotes)
        m_layout->addWidget(noteTile(this, plusCircleGlyph, theme.scheme.primary,
            strings(rowDialogTexts::debitNote) + note.debitNoteNumber, noteSubtitle(note, u"+"_s, strings.language()), u"relatedDebitNote"_s));
}

InvoiceActionDialog::InvoiceActionDialog(const Invoice& invoice, InvoiceActionDialogSeams seams, QWidget* parent)
    : QDialog(parent), m_seams(std::move(seams))
{
    const AppStrings& strings = AppStrings::of(parent ? parent : this);
    const AppTheme& theme = themeOf(parent ? parent : this);
    setObjectName(u"invoiceActionDialog"_s);
    setWindowTitle(strings(rowDialogTexts::invoice) + invoice.invoiceNumber);
    setFixedWidth(420);
    auto* outer = new QVBoxLayout(this);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    auto* column = new QVBoxLayout(body);
    QLabel* title = heading(strings(rowDialogTexts::invoice) + invoice.invoiceNumber, body);
    title->setObjectName(u"invoiceActionTitle"_s);
    column->addWidget(title);
    column->addWidget(plainLabel(strings(rowDialogTexts::chooseAction), body));

    const auto tile = [&](const QString& name, char16_t glyph, const QColor& colour, const QString& text,
                          void (InvoiceActionDialog::*told)()) {
        addActionTile(this, body, column, name, glyph, colour, text,
            [this, told]() -> std::function<void()> { return [this, told] { emit(this->*told)(); }; });
    };
    tile(u"invoiceActionOpenPdf"_s, materialIcon::pictureAsPdf, theme.scheme.onSurfaceVariant, strings(rowDialogTexts::openPdf),
        &InvoiceActionDialog::pdfRequested);
    tile(u"invoiceActionEdit"_s, editGlyph, QColor(0x1976D2), strings(rowDialogTexts::editInvoice),
        &InvoiceActionDialog::editRequested);
    if (m_seams.loadLinkedWorkOrders && !invoiceLinkedTripIds(invoice).isEmpty()) {
        column->addWidget(divider(body));
        column->addWidget(heading(strings(rowDialogTexts::workOrders), body));
        m_workOrders = new LinkedWorkOrdersPanel(m_seams.loadLinkedWorkOrders, [this](QString id) {
            accept();
            emit workOrderRequested(id);
        }, body);
        column->addWidget(m_workOrders);
    }
    column->addWidget(divider(body));
    column->addWidget(heading(strings(rowDialogTexts::relatedHeading), body));
    m_notes = new RelatedNotesPanel(m_seams.loadRelatedNotes, body);
    column->addWidget(m_notes);
    column->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);
    addCancelFooter(this, outer, u"invoiceActionCancel"_s, strings);
    resize(420, 420);
}

InvoiceActionDialog* showInvoiceActionDialog(QWidget* context, const Invoice& invoice, InvoiceActionDialogSeams seams)
{
    if (invoice.fileUrl.value_or(QString()).isEmpty())
        return nullptr;
    auto* dialog = new InvoiceActionDialog(invoice, std::move(seams), context);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    // A row opens it with one click: the second of a double click is not taken as a choice in it.
    ignoreTheRestOfTheOpeningClick(dialog);
    return dialog;
}

LinkedWorkOrdersPanel::LinkedWorkOrdersPanel(std::function<QCoro::Task<QList<Trip>>()> load,
    std::function<void(QString)> tapped, QWidget* parent)
    : QWidget(parent), m_load(std::move(load)), m_tapped(std::move(tapped))
{
    setObjectName(u"linkedWorkOrdersPanel"_s);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    auto* progress = new QProgressBar(this);
    progress->setObjectName(u"linkedWorkOrdersLoading"_s);
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setMaximumHeight(4);
    m_layout->addWidget(progress);
    startOwnedTask(this, u"linkedWorkOrders"_s, [this] { return run(); });
}

QCoro::Task<void> LinkedWorkOrdersPanel::run()
{
    QPointer<LinkedWorkOrdersPanel> self(this);
    QList<Trip> trips;
    try {
        auto loading = m_load();
        trips = co_await std::move(loading);
    } catch (...) {
        trips.clear(); // a failed read lists nothing, as an invoice whose work orders are gone
    }
    if (!self)
        co_return;
    while (QLayoutItem* item = m_layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_loading = false;
    const bool english = AppStrings::of(this).language() == Language::english;
    for (const Trip& trip : trips) {
        auto* tile = new QPushButton(this);
        tile->setObjectName(u"linkedWorkOrder"_s);
        tile->setFlat(true);
        tile->setCursor(Qt::PointingHandCursor);
        auto* texts = new QVBoxLayout(tile);
        texts->setContentsMargins(8, 4, 8, 4);
        texts->setSpacing(0);
        texts->addWidget(plainLabel(trip.tripNumber, tile));
        QLabel* route = plainLabel(routeSummary(trip, english), tile);
        route->setFont(smaller(route->font()));
        texts->addWidget(route);
        tile->setMinimumHeight(48);
        connect(tile, &QPushButton::clicked, this, [this, id = trip.id] {
            if (m_tapped)
                m_tapped(id);
        });
        m_layout->addWidget(tile);
    }
}

NoteActionDialog::NoteActionDialog(const Invoice& row, NoteActionDialogSeams seams, QWidget* parent)
    : QDialog(parent), m_seams(std::move(seams))
{
    const AppStrings& strings = AppStrings::of(parent ? parent : this);
    const AppTheme& theme = themeOf(parent ? parent : this);
    const bool credit = documentKind(row) == FinanceDocumentTableType::creditNote;
    setObjectName(u"noteActionDialog"_s);
    const QString titleText = strings(credit ? rowDialogTexts::creditNote : rowDialogTexts::debitNote) + row.invoiceNumber;
    setWindowTitle(titleText);
    setFixedWidth(420);
    auto* column = new QVBoxLayout(this);
    QLabel* title = heading(titleText, this);
    title->setObjectName(u"noteActionTitle"_s);
    column->addWidget(title);
    column->addWidget(plainLabel(strings(rowDialogTexts::chooseAction), this));
    if (m_seams.lookup) {
        m_banner = new OriginalInvoiceLinkBanner(m_seams.originalInvoiceNumber, m_seams.paymentType, *m_seams.lookup, this);
        column->addWidget(m_banner);
    }
    const auto tile = [&](const QString& name, char16_t glyph, const QColor& colour, const QString& text,
                          std::function<void()> NoteActionDialogSeams::*member) {
        if (m_seams.*member)
            addActionTile(this, this, column, name, glyph, colour, text, [this, member] { return m_seams.*member; });
    };
    tile(u"noteActionViewPdf"_s, fileGlyph, theme.scheme.onSurfaceVariant, strings(rowDialogTexts::viewPdf),
        &NoteActionDialogSeams::viewPdf);
    tile(u"noteActionEdit"_s, editGlyph, QColor(0x1976D2),
        strings(credit ? rowDialogTexts::editCredit : rowDialogTexts::editDebit), &NoteActionDialogSeams::edit);
    tile(u"noteActionEmail"_s, noteEmailGlyph, theme.scheme.primary,
        strings(credit ? rowDialogTexts::emailCredit : rowDialogTexts::emailDebit), &NoteActionDialogSeams::email);
    column->addStretch(1);
    addCancelFooter(this, column, u"noteActionCancel"_s, strings);
}

NoteActionDialog* showNoteActionDialog(QWidget* context, const Invoice& row, NoteActionDialogSeams seams)
{
    if (row.fileUrl.value_or(QString()).trimmed().isEmpty()) {
        if (seams.edit)
            seams.edit();
        return nullptr;
    }
    auto* dialog = new NoteActionDialog(row, std::move(seams), context);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    // A row opens it with one click: the second of a double click is not taken as a choice in it.
    ignoreTheRestOfTheOpeningClick(dialog);
    return dialog;
}

namespace {

// "Cancel" and the red "Delete" at the end of a delete question, named <prefix>Cancel/Confirm.
std::pair<QPushButton*, QPushButton*> addDeleteFooter(QDialog* dialog, QVBoxLayout* column, const QString& prefix,
    const AppStrings& strings)
{
    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    auto* cancel = new QPushButton(strings(rowDialogTexts::cancel), dialog);
    cancel->setObjectName(prefix + u"Cancel"_s);
    cancel->setFlat(true);
    auto* confirm = new QPushButton(strings(rowDialogTexts::deleteAction), dialog);
    confirm->setObjectName(prefix + u"Confirm"_s);
    confirm->setFlat(true);
    QPalette red = confirm->palette();
    red.setColor(QPalette::ButtonText, themeOf(dialog).scheme.error);
    confirm->setPalette(red);
    footer->addWidget(cancel);
    footer->addWidget(confirm);
    column->addLayout(footer);
    return {cancel, confirm};
}

} // namespace

QCoro::Task<bool> confirmDeleteInvoice(QPointer<QWidget> context, Invoice invoice, InvoiceDeletion deleteInvoice)
{
    if (!context || !deleteInvoice)
        co_return false;
    const AppStrings& strings = AppStrings::of(context);
    const QString failedPrefix = strings(rowDialogTexts::deleteFailed);
    auto* dialog = new QDialog(context);
    dialog->setObjectName(u"deleteInvoiceDialog"_s);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(strings(rowDialogTexts::deleteTitle));
    auto* column = new QVBoxLayout(dialog);
    column->addWidget(heading(strings(rowDialogTexts::deleteTitle), dialog));
    column->addWidget(plainLabel(strings(rowDialogTexts::deleteText) + invoice.invoiceNumber + u'?', dialog,
        u"deleteInvoiceText"_s));
    const std::pair<QPushButton*, QPushButton*> buttons = addDeleteFooter(dialog, column, u"deleteInvoice"_s, strings);
    QPushButton* cancel = buttons.first;
    QPushButton* confirm = buttons.second;
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);

    // The dialog stays while the backend decides: closing it first let a refused deletion pass
    // unreported while the row stayed listed.
    auto outcome = std::make_shared<std::optional<QString>>();
    QObject::connect(confirm, &QPushButton::clicked, dialog, [dialog, cancel, confirm, invoice, deleteInvoice, outcome] {
        cancel->setEnabled(false);
        confirm->setEnabled(false);
        startOwnedTask(dialog, u"deleteInvoice"_s, [dialog = QPointer<QDialog>(dialog), invoice, deleteInvoice,
                                                        outcome]() -> QCoro::Task<void> {
            std::optional<QString> error;
            try {
                auto deleting = deleteInvoice(invoice);
                error = co_await std::move(deleting);
            } catch (const std::exception& failure) {
                error = QString::fromUtf8(failure.what());
            }
            if (!dialog)
                co_return;
            *outcome = error;
            dialog->done(error ? QDialog::Rejected + 2 : QDialog::Accepted);
        });
    });
    const int result = co_await openAndAwait(dialog);
    if (result == QDialog::Accepted)
        co_return true;
    if (*outcome && context)
        showErrorSnackMessage(context, failedPrefix + **outcome);
    co_return false;
}

QCoro::Task<bool> confirmDeleteNoteRow(QPointer<QWidget> context, Invoice row, NoteDeletion deleteNote)
{
    if (!context || !deleteNote)
        co_return false;
    const AppStrings& strings = AppStrings::of(context);
    const bool credit = financeDocumentKindFromId(row.id.value_or(QString())) == FinanceDocumentTableType::creditNote;
    const QString title = strings(credit ? TextPair{"Delete Credit Note", "Изтрий кредитно известие"}
                                         : TextPair{"Delete Debit Note", "Изтрий дебитно известие"});
    const QString ask = strings(credit ? TextPair{"Are you sure you want to delete credit note ",
                                             "Сигурни ли сте, че искате да изтриете кредитно известие "}
                                       : TextPair{"Are you sure you want to delete debit note ",
                                             "Сигурни ли сте, че искате да изтриете дебитно известие "});
    auto* dialog = new QDialog(context);
    dialog->setObjectName(u"deleteNoteDialog"_s);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(title);
    auto* column = new QVBoxLayout(dialog);
    column->addWidget(heading(title, dialog));
    column->addWidget(plainLabel(ask + row.invoiceNumber + u'?', dialog, u"deleteNoteText"_s));
    const std::pair<QPushButton*, QPushButton*> buttons = addDeleteFooter(dialog, column, u"deleteNote"_s, strings);
    QPushButton* cancel = buttons.first;
    QPushButton* confirm = buttons.second;
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(confirm, &QPushButton::clicked, dialog, [dialog, cancel, confirm, deleteNote] {
        cancel->setEnabled(false);
        confirm->setEnabled(false);
        startOwnedTask(dialog, u"deleteNote"_s, [dialog = QPointer<QDialog>(dialog), cancel = QPointer<QPushButton>(cancel),
                                                    confirm = QPointer<QPushButton>(confirm), deleteNote]() -> QCoro::Task<void> {
            bool deleted = false;
            try {
                auto deleting = deleteNote([dialog] {
                    if (dialog)
                        dialog->accept();
                });
                deleted = co_await std::move(deleting);
            } catch (...) {
                deleted = false;
            }
            if (!deleted && cancel && confirm) {
                cancel->setEnabled(true);
                confirm->setEnabled(true);
            }
        });
    });
    const int result = co_await openAndAwait(dialog);
    co_return result == QDialog::Accepted;
}

} // namespace quorvane
