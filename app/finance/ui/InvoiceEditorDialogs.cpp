/*
 * Builds the editor's modal questions in code and turns the way each one finishes into an optional
 * answer, where none means the user decided nothing. Shared helpers make the self-deleting dialog,
 * its heading, dimmed captions and footer. Each question is built completely before its first
 * wait; the finish code then tells the buttons apart, through awaitThreeWay() where there are two
 * answers besides dismissal. choosePaymentTermStart() chains two dialogs, and the load-error panel
 * is an ordinary widget that is not awaited.
 */
#include "finance/ui/InvoiceEditorDialogs.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/FilledButtonIcon.h"
#include "finance/logic/FinanceSharedTexts.h"
#include "finance/ui/WorkOrderPriceDifferenceDetails.h"

#include "core/runtime/TextPair.h"
#include "core/shell/AppPalette.h"
#include "core/shell/AppStrings.h"
#include "core/ui/DateSelection.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "finance/ui/AwaitAccepted.h"
#include "core/ui/ThemeAccess.h"
#include "finance/editor/InvoiceEditorRules.h"
#include "finance/ui/FinanceTextLabels.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

namespace dialogTexts {
constexpr TextPair termTitle{"Start payment terms from today?", "Да започне ли срокът от днес?"};
constexpr TextPair termText{"Do you want the payment-term countdown to start from the attachment date?",
    "Искате ли броенето на срока за плащане да започне от датата на прикачване?"};
// The two halves enclose the formatted date, so the space that ends this one and the space that
// starts the next are needed to keep the date apart from the words.
constexpr TextPair termDateBefore{"Use the attachment upload date ", "Да се използва датата на прикачване "};
constexpr TextPair termDateAfter{
    " as the payment-term start? Choose No to keep the current dates, or select a custom start date.",
    " за начало на срока за плащане? Изберете „Не“, за да запазите текущите дати, или посочете друга начална дата."};
constexpr TextPair changeDate{"Change date", "Промени датата"};
constexpr TextPair no{"No", "Не"};
constexpr TextPair yes{"Yes", "Да"};
constexpr TextPair printOptions{"Print Options", "Принтирай Опции"};
constexpr TextPair original{"Original", "Оригинал"};
constexpr TextPair existingTitle{"Existing Customer Found", "Намерен е съществуващ клиент"};
constexpr TextPair existingText{"A customer with this VAT number already exists:", "Вече съществува клиент с този номер по ДДС:"};
constexpr TextPair eik{"EIK", "EIK"};
constexpr TextPair useQuestion{"Would you like to use this saved data?", "Искате ли да използвате тези запазени данни?"};
constexpr TextPair updateFromApi{"Update from API", "Обнови от API"};
constexpr TextPair useThisData{"Use This Data", "Използвай тези данни"};
constexpr TextPair invoicedTitle{"Work order already invoiced", "Заявката вече е фактурирана"};
constexpr TextPair arrowInvoice{" → invoice ", " → фактура "};
constexpr TextPair invoiceAnyway{"Invoice anyway", "Фактурирай въпреки това"};
constexpr TextPair differenceText{"The combined total of the linked work orders differs from the invoice net subtotal.",
    "Общата сума на свързаните заявки се различава от нетната междинна сума на фактурата."};
} // namespace dialogTexts


// The dialog deletes itself once it finishes, so a caller that waits on it keeps it in a QPointer
// and must not touch its widgets after that without checking. The object name is also what
// findChild() and style rules can match.
QDialog* newDialog(QWidget* context, const char* name, const QString& title)
{
    auto* dialog = new QDialog(context);
    dialog->setObjectName(QString::fromLatin1(name));
    dialog->setWindowTitle(title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    return dialog;
}

// Cancel (rejects) and the filled accept button at the end.
QPushButton* footer(QDialog* dialog, QBoxLayout* layout, const QString& cancelText, const QString& acceptText,
    const char* acceptName)
{
    addDialogFooter(dialog, layout, u"dialogCancelButton"_s, cancelText, QString::fromLatin1(acceptName), acceptText);
    // The accept button is looked up by its object name, so `acceptName` must be unique within the
    // dialog. Cancel gets the fixed name dialogCancelButton, which
    // confirmAlreadyInvoicedWorkOrders() uses to find it again.
    return dialog->findChild<QPushButton*>(QString::fromLatin1(acceptName));
}

// The heading row of a question: its icon in `color`, the title beside it.
QLabel* addIconTitle(QBoxLayout* column, QDialog* dialog, char16_t glyph, const QColor& color, const QString& title,
    const char* name)
{
    auto* titleRow = new QHBoxLayout;
    auto* icon = new MaterialIconLabel(glyph, 24, dialog);
    icon->setColor(color);
    titleRow->addWidget(icon);
    QLabel* label = financeLabel(title, dialog, name);
    // The stretch gives the title all the width the icon leaves.
    titleRow->addWidget(label, 1);
    column->addLayout(titleRow);
    return label;
}

// A wrapping label in the theme's dimmed text colour.
QLabel* dimmedLabel(const QString& text, QDialog* dialog, const AppTheme& theme)
{
    QLabel* label = financeLabel(text, dialog);
    // A copy of the label's own palette with one role replaced, so its other colours stay as they
    // were.
    QPalette grey = label->palette();
    grey.setColor(QPalette::WindowText, theme.scheme.onSurfaceVariant);
    label->setPalette(grey);
    return label;
}

// Opens the dialog: Accepted is true, the code 2 false, anything else (a dismissal) none.
QCoro::Task<std::optional<bool>> awaitThreeWay(QPointer<QDialog> dialog)
{
    QCoro::Task<int> waiting = openAndAwait(dialog);
    const int code = co_await waiting;
    if (code == QDialog::Accepted)
        co_return true;
    // QDialog itself uses 0 for Rejected and 1 for Accepted, so 2 is free for a second answer.
    // Escape and the window's close button end in Rejected and so fall through to none.
    if (code == 2)
        co_return false;
    co_return std::nullopt;
}

} // namespace

PrintCopiesDialog::PrintCopiesDialog(PrintCopiesSelection initial, QWidget* parent) : QDialog(parent)
{
    // Strings and theme are looked up through a widget; a dialog without a parent uses itself.
    const AppStrings& strings = AppStrings::of(parent ? parent : this);
    setObjectName(u"printCopiesDialog"_s);
    setWindowTitle(strings(dialogTexts::printOptions));
    auto* column = new QVBoxLayout(this);
    QLabel* title = financeLabel(strings(dialogTexts::printOptions), this, "printCopiesTitle");
    QFont font = title->font();
    font.setPointSizeF(14);
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    column->addWidget(title);
    m_original = new QCheckBox(strings(dialogTexts::original), this);
    m_original->setObjectName(u"printOriginalOption"_s);
    m_original->setChecked(initial.original);
    m_copy = new QCheckBox(strings(commonTexts::copy), this);
    m_copy->setObjectName(u"printCopyOption"_s);
    m_copy->setChecked(initial.copy);
    column->addWidget(m_original);
    column->addWidget(m_copy);
    m_print = footer(this, column, strings(commonTexts::cancel), strings(financeSharedTexts::print), "printCopiesPrintButton");
    m_print->setIcon(filledButtonIconOf(materialIcon::print, themeOf(parent ? parent : this).scheme, 18));
    connect(m_original, &QCheckBox::toggled, this, [this] { follow(); });
    connect(m_copy, &QCheckBox::toggled, this, [this] { follow(); });
    // The boxes got their initial ticks before the connections were made, so those changes never
    // reached follow(). This call sets the matching start state: opened with {false, false}, Print
    // starts disabled.
    follow();
}

PrintCopiesSelection PrintCopiesDialog::selection() const
{
    // Filled by position, original first and copy second: reordering the fields of
    // PrintCopiesSelection would swap the two answers without a compile error. It reads the live
    // boxes, so the dialog must still exist.
    return {m_original->isChecked(), m_copy->isChecked()};
}

void PrintCopiesDialog::follow()
{
    m_print->setEnabled(m_original->isChecked() || m_copy->isChecked());
}

QCoro::Task<std::optional<PrintCopiesSelection>> showPrintCopiesDialog(QWidget* context)
{
    QPointer<PrintCopiesDialog> dialog = new PrintCopiesDialog({true, true}, context);
    QCoro::Task<std::optional<PrintCopiesSelection>> waiting = awaitAccepted(dialog, &PrintCopiesDialog::selection);
    co_return co_await waiting;
}

QCoro::Task<std::optional<bool>> showExistingCustomerDialog(QWidget* context, Customer customer)
{
    const AppStrings& strings = AppStrings::of(context);
    const AppTheme& theme = themeOf(context);
    QPointer<QDialog> dialog = newDialog(context, "existingCustomerDialog", strings(dialogTexts::existingTitle));
    auto* column = new QVBoxLayout(dialog);
    QLabel* title = addIconTitle(column, dialog, materialIcon::personSearch, theme.scheme.primary,
        strings(dialogTexts::existingTitle), "existingCustomerTitle");
    QFont font = title->font();
    font.setPointSizeF(14);
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    column->addWidget(financeLabel(strings(dialogTexts::existingText), dialog));
    column->addSpacing(16);
    // This helper and the next capture by reference, which holds because they are called only
    // while the dialog is being built, before the first wait.
    const auto addRow = [&](const TextPair& caption, const QString& value, const char* name) {
        column->addWidget(dimmedLabel(strings(caption), dialog, theme));
        column->addWidget(financeLabel(value, dialog, name));
    };
    addRow(commonTexts::name, customer.name, "existingCustomerName");
    // A missing or empty value leaves out the caption as well, so no heading stands over nothing.
    // A customer with a name, an address and an empty IBAN gets two rows.
    const auto optional = [&](const TextPair& caption, const std::optional<QString>& value, const char* name) {
        if (value && !value->isEmpty())
            addRow(caption, *value, name);
    };
    optional(commonTexts::address, customer.address, "existingCustomerAddress");
    optional(dialogTexts::eik, customer.eik, "existingCustomerEik");
    optional(commonTexts::phone, customer.phoneNumber, "existingCustomerPhone");
    optional(commonTexts::iban, customer.iban, "existingCustomerIban");
    column->addSpacing(16);
    column->addWidget(dimmedLabel(strings(dialogTexts::useQuestion), dialog, theme));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(strings(commonTexts::cancel), dialog);
    cancel->setObjectName(u"existingCustomerCancel"_s);
    auto* update = new QPushButton(strings(dialogTexts::updateFromApi), dialog);
    update->setObjectName(u"existingCustomerUpdateFromApi"_s);
    auto* use = new QPushButton(strings(dialogTexts::useThisData), dialog);
    use->setObjectName(u"existingCustomerUseThisData"_s);
    // Enter takes the stored data, the answer that needs no further lookup.
    use->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(update);
    buttons->addWidget(use);
    column->addLayout(buttons);
    // Accepted is "use", 2 is "update"; anything else (cancel, dismissal) is none.
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(use, &QPushButton::clicked, dialog, &QDialog::accept);
    // The raw pointer is enough here: the dialog is also the connection's context, so the
    // connection disappears together with it.
    QObject::connect(update, &QPushButton::clicked, dialog, [d = dialog.data()] { d->done(2); });
    QCoro::Task<std::optional<bool>> asking = awaitThreeWay(dialog);
    co_return co_await asking;
}

QString alreadyInvoicedHeading(Language language)
{
    // The texts are local to this file, so code elsewhere gets the title through this function and
    // both places keep the same wording.
    return dialogTexts::invoicedTitle.pick(language);
}

QCoro::Task<std::optional<bool>> confirmAlreadyInvoicedWorkOrders(QWidget* context, QList<TripInvoiceLink> links,
    QHash<QString, QString> numbersById)
{
    const AppStrings& strings = AppStrings::of(context);
    const AppTheme& theme = themeOf(context);
    QPointer<QDialog> dialog = newDialog(context, "alreadyInvoicedDialog", strings(dialogTexts::invoicedTitle));
    auto* column = new QVBoxLayout(dialog);
    addIconTitle(column, dialog, materialIcon::warning, theme.scheme.error, strings(dialogTexts::invoicedTitle),
        "alreadyInvoicedTitle");
    auto* scroll = new QScrollArea(dialog);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // A long list scrolls inside this area, while the heading and the buttons stay visible. The
    // resizable body follows the area's width, which lets its labels wrap.
    scroll->setMaximumSize(520, 360);
    auto* body = new QWidget(scroll);
    auto* lines = new QVBoxLayout(body);
    lines->addWidget(financeLabel(strings(financeSharedTexts::invoicedText), body));
    lines->addSpacing(12);
    for (const TripInvoiceLink& link : links) {
        // The id replaces only a missing entry: with {t1: 118}, t1 is shown as 118 and t2 as t2,
        // while an entry holding an empty string would be shown empty.
        const QString number = numbersById.value(link.tripId, link.tripId);
        lines->addWidget(financeLabel(strings(commonTexts::workOrderPrefix) + number + strings(dialogTexts::arrowInvoice)
                + link.invoiceNumber,
            body, "alreadyInvoicedLine"));
    }
    // The body already has its layout and lines at this point; QScrollArea does not show a widget
    // whose layout is added after setWidget(). The area takes ownership of the body.
    scroll->setWidget(body);
    column->addWidget(scroll);
    footer(dialog, column, strings(commonTexts::cancel), strings(dialogTexts::invoiceAnyway), "alreadyInvoicedContinue");
    // Cancel answers false, a dismissal none: Cancel finishes with its own code.
    auto* cancel = dialog->findChild<QPushButton*>(u"dialogCancelButton"_s);
    // This removes only a connection made from clicked to QDialog::reject in just this form, so it
    // depends on how addDialogFooter() wires the button. Were that connection left in place,
    // reject would run first and Cancel would answer none instead of false.
    QObject::disconnect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(cancel, &QPushButton::clicked, dialog, [d = dialog.data()] { d->done(2); });
    QCoro::Task<std::optional<bool>> asking = awaitThreeWay(dialog);
    co_return co_await asking;
}

QDialog* buildWorkOrderPriceDifferenceDialog(QWidget* context, const QList<WorkOrderAmountMismatch>& mismatches,
    [[maybe_unused]] const QString& currency)
{
    const AppStrings& strings = AppStrings::of(context);
    // Only built here, not opened: the caller shows it and reads the result. It still deletes
    // itself on close, so the returned pointer must not be kept beyond that.
    QDialog* dialog = newDialog(context, "workOrderPriceDifferenceDialog", strings(financeSharedTexts::differenceTitle));
    auto* column = new QVBoxLayout(dialog);
    column->addWidget(financeLabel(strings(financeSharedTexts::differenceTitle), dialog, "priceDifferenceTitle"));
    auto* scroll = new QScrollArea(dialog);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The fixed width makes the text and the detail blocks wrap to one measure, however many work
    // orders differ.
    scroll->setFixedWidth(420);
    auto* body = new QWidget(scroll);
    auto* lines = new QVBoxLayout(body);
    lines->addWidget(financeLabel(strings(dialogTexts::differenceText), body));
    lines->addSpacing(16);
    for (const WorkOrderAmountMismatch& mismatch : mismatches) {
        lines->addWidget(buildWorkOrderPriceDifferenceDetails(mismatch, body));
        lines->addSpacing(12);
    }
    scroll->setWidget(body);
    column->addWidget(scroll);
    footer(dialog, column, strings(commonTexts::cancel), strings(commonTexts::saveAnyway), "priceDifferenceSaveAnyway");
    return dialog;
}

QCoro::Task<std::optional<InvoiceAttachmentPaymentTermOverrideChoice>> showPaymentTermStartDialog(QWidget* context,
    std::optional<QDate> attachmentDate)
{
    const AppStrings& strings = AppStrings::of(context);
    QPointer<QDialog> dialog = newDialog(context, "paymentTermStartDialog", strings(dialogTexts::termTitle));
    auto* column = new QVBoxLayout(dialog);
    QLabel* title = financeLabel(strings(dialogTexts::termTitle), dialog, "paymentTermStartTitle");
    QFont font = title->font();
    font.setPointSizeF(14);
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    column->addWidget(title);
    // With a date the text is put together from three pieces, the date written as day.month.year
    // with two-digit day and month; without one, a general wording that speaks only of the
    // attachment date is used.
    const QString text = attachmentDate ? strings(dialogTexts::termDateBefore) + attachmentDate->toString(u"dd.MM.yyyy"_s)
            + strings(dialogTexts::termDateAfter)
                                        : strings(dialogTexts::termText);
    QLabel* message = financeLabel(text, dialog, "paymentTermStartText");
    message->setWordWrap(true);
    column->addWidget(message);
    column->addSpacing(16);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* change = new QPushButton(strings(dialogTexts::changeDate), dialog);
    change->setObjectName(u"paymentTermChangeDate"_s);
    change->setFlat(true);
    // Buttons in a dialog are auto-default, so a focused one would take Enter for itself. With
    // that switched off here and on No, Enter stays with Yes, while Space still presses the button
    // that has the focus.
    change->setAutoDefault(false);
    auto* keep = new QPushButton(strings(dialogTexts::no), dialog);
    keep->setObjectName(u"paymentTermKeep"_s);
    keep->setFlat(true);
    keep->setAutoDefault(false);
    // The default button: Enter on either keypad answers it.
    auto* use = new QPushButton(strings(dialogTexts::yes), dialog);
    use->setObjectName(u"paymentTermUseAttachmentDate"_s);
    use->setDefault(true);
    buttons->addWidget(change);
    buttons->addWidget(keep);
    buttons->addWidget(use);
    column->addLayout(buttons);
    // The codes must differ from each other and from Rejected (0), which is left for dismissal.
    // Three answers do not fit awaitThreeWay(), so the code is read directly here.
    enum Code { yesCode = QDialog::Accepted, noCode = 2, changeCode = 3 };
    QObject::connect(use, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(keep, &QPushButton::clicked, dialog, [d = dialog.data()] { d->done(noCode); });
    QObject::connect(change, &QPushButton::clicked, dialog, [d = dialog.data()] { d->done(changeCode); });
    QCoro::Task<int> waiting = openAndAwait(dialog);
    const int code = co_await waiting;
    switch (code) {
    case yesCode:
        co_return InvoiceAttachmentPaymentTermOverrideChoice::today;
    case noCode:
        co_return InvoiceAttachmentPaymentTermOverrideChoice::keepExisting;
    case changeCode:
        co_return InvoiceAttachmentPaymentTermOverrideChoice::changeDate;
    // Reached by Escape or by closing the window, which finish with Rejected; the caller must be
    // able to tell this from No, which is a real answer.
    default:
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<PaymentTermStartChoice>> choosePaymentTermStart(QWidget* context,
    std::optional<QDate> attachmentDate, QDate today, const Clock& clock)
{
    // The widget can be destroyed while the question is open. The raw `context` is needed again as
    // the parent of the day picker, so this guard must be tested after the wait and before that
    // use.
    QPointer<QWidget> alive(context);
    QCoro::Task<std::optional<InvoiceAttachmentPaymentTermOverrideChoice>> asking =
        showPaymentTermStartDialog(context, attachmentDate);
    const std::optional<InvoiceAttachmentPaymentTermOverrideChoice> choice = co_await asking;
    if (!choice || !alive)
        co_return std::nullopt;
    // Yes and No carry no date of their own; only a changed date fills the second field.
    if (*choice != InvoiceAttachmentPaymentTermOverrideChoice::changeDate)
        co_return PaymentTermStartChoice{*choice, std::nullopt};
    // With today in 2030 the picker starts at 1 January 2025. An attachment from June 2023 moves
    // that to 1 January 2023.
    QDate first(today.year() - 5, 1, 1);
    if (attachmentDate && *attachmentDate < first)
        first = QDate(attachmentDate->year(), 1, 1);
    // In the same example the last day is 1 January 2035. An attachment from March 2035 lies
    // beyond it and moves the end to 1 January 2036. Both adjustments keep the attachment's day
    // inside the range, which matters because the picker opens on it.
    QDate last(today.year() + 5, 1, 1);
    if (attachmentDate && *attachmentDate > last)
        last = QDate(attachmentDate->year() + 1, 1, 1);
    QCoro::Task<std::optional<QDate>> picking =
        showSingleDateDialog(context, attachmentDate.value_or(today), QString(), clock, first, last);
    const std::optional<QDate> picked = co_await picking;
    // Cancelling the picker ends the whole choice with none; the first question is not asked
    // again.
    if (!picked)
        co_return std::nullopt;
    co_return PaymentTermStartChoice{InvoiceAttachmentPaymentTermOverrideChoice::changeDate, *picked};
}

QWidget* buildInvoiceLoadErrorPanel(const QString& error, QWidget* parent)
{
    const AppStrings& strings = AppStrings::of(parent);
    const AppTheme& theme = themeOf(parent);
    auto* panel = new QFrame(parent);
    panel->setObjectName(u"invoiceLoadErrorPanel"_s);
    // As wide as its place allows, up to 400 px: the title stays on one line where it can.
    panel->setMaximumWidth(400);
    // The vertical policy makes the size hint the upper limit, so the panel does not stretch to
    // fill a tall page.
    panel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    // A child frame does not paint its palette's window colour by itself; without this the error
    // tint would not be seen.
    panel->setAutoFillBackground(true);
    QPalette tint = panel->palette();
    tint.setColor(QPalette::Window, theme.scheme.errorContainer);
    tint.setColor(QPalette::WindowText, theme.scheme.error);
    panel->setPalette(tint);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(16, 16, 16, 16);
    auto* icon = new MaterialIconLabel(materialIcon::errorOutline, 40, panel);
    icon->setColor(theme.scheme.error);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    QLabel* title = financeLabel(strings(financeSharedTexts::errorLoadingInvoices), panel, "invoiceLoadErrorTitle");
    title->setAlignment(Qt::AlignCenter);
    QPalette titleColour = title->palette();
    titleColour.setColor(QPalette::WindowText, theme.scheme.error);
    title->setPalette(titleColour);
    QFont titleFont = title->font();
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    column->addWidget(title);
    // At most three lines: the rest of a long text is cut with an ellipsis.
    const QFontMetrics metrics(panel->font());
    QString shown = error;
    // Three lines of the label's 380 px cap make 1140 px, so the two numbers must change together.
    // Longer text is cut six average characters earlier, which leaves room for line ends that word
    // wrapping cannot fill: at 7 px per character the cut falls at 1098 px. A text of 1120 px
    // still fits the limit and is shown whole.
    const int limit = 3 * 380;
    if (metrics.horizontalAdvance(error) > limit)
        shown = metrics.elidedText(error, Qt::ElideRight, limit - metrics.averageCharWidth() * 6);
    QLabel* text = financeLabel(shown, panel, "invoiceLoadErrorText");
    text->setAlignment(Qt::AlignCenter);
    text->setMaximumWidth(380);
    column->addWidget(text);
    return panel;
}

} // namespace quorvane
