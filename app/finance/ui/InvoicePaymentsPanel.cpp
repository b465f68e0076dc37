/*
 * Shows an invoice's payments and lets the user record or void one, drawing its body from member
 * fields. reload() reads the summary into m_summary, then rebuild() throws the old body away and
 * builds a new one from the summary, the flags and the form's kept values. savePayment() and
 * voidPayment() set m_busy, redraw with the controls disabled, await the source and, on success,
 * go through afterChange() to read the summary again. Code that touches the panel after an await
 * tests a QPointer first, because the panel may be gone by then.
 */
#include "finance/ui/InvoicePaymentsPanel.h"

#include "core/format/DateTimeFormat.h"
#include "core/runtime/BackgroundTask.h"
#include "core/shell/AppPalette.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/FreshContent.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "finance/editor/InvoicePaymentRules.h"
#include "finance/logic/FinanceSharedTexts.h"
#include "finance/ui/FinanceTextLabels.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>
#include <QUuid>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

namespace paymentTexts {
// The English text comes first in a pair, the Bulgarian second; swapping them would show the wrong
// language.
constexpr TextPair title{"Payments", "Плащания"};
constexpr TextPair paid{"Paid", "Платено"};
// The leading space belongs to the text, because rebuild() appends it straight to the formatted
// balance. The next pair is the same word without it, for use as a caption.
constexpr TextPair remaining{" remaining", " остатък"};
constexpr TextPair remainingLabel{"remaining", "остатък"};
constexpr TextPair loadFailed{"Could not load payment history.", "Историята на плащанията не можа да се зареди."};
constexpr TextPair adjustedTotal{"Adjusted total", "Коригирана сума"};
constexpr TextPair partiallyPaid{"Partially paid", "Частично платена"};
constexpr TextPair markedPaid{"Marked paid without itemized payments. Recording a partial payment will reopen the balance.",
    "Фактурата е отбелязана като платена без отделни записи. Частично плащане ще отвори остатъка отново."};
constexpr TextPair otherCurrency{"A linked note uses another currency. Review it before recording payments.",
    "Свързано известие е в друга валута. Прегледайте го, преди да записвате плащания."};
constexpr TextPair overpaid{"Recorded payments exceed the adjusted invoice total. Review the entries or linked notes.",
    "Записаните плащания надвишават коригираната сума. Прегледайте плащанията или свързаните известия."};
constexpr TextPair nothingYet{"No payments recorded yet.", "Все още няма записани плащания."};
constexpr TextPair settlement{"Provider settlement / offset", "Уреждане / прихващане от доставчика"};
constexpr TextPair voided{"Voided", "Анулирано"};
// This pair and the next enclose a date, so the space at the end here and the semicolon at the
// start there are part of one sentence.
constexpr TextPair settlementAsOf{"Provider balance as of ", "Салдо от доставчика към "};
constexpr TextPair settlementNotCash{"; this is not a cash payment date.", "; това не е дата на парично плащане."};
constexpr TextPair recordPayment{"Record payment", "Запиши плащане"};
constexpr TextPair lastSaved{"Payments use the last saved invoice total. Save invoice edits first.",
    "Плащанията използват последната запазена сума. Първо запазете промените по фактурата."};
constexpr TextPair method{"Method", "Начин"};
constexpr TextPair reference{"Reference (optional)", "Основание (по избор)"};
constexpr TextPair savePayment{"Save payment", "Запази плащането"};
constexpr TextPair badAmount{"Enter an amount greater than zero and no more than the remaining balance.",
    "Въведете сума над нула, която не надвишава остатъка."};
constexpr TextPair saveFailed{"Could not save the payment. Check the balance and try again.",
    "Плащането не можа да се запази. Проверете остатъка и опитайте отново."};
constexpr TextPair voidFailed{"Could not void the payment. Try again.", "Плащането не можа да се анулира. Опитайте отново."};
} // namespace paymentTexts


// A weight of 0 keeps the font that financeLabel() gave. A positive one is cast to QFont::Weight,
// such as 600 for the section title or 700 for the balance.
QLabel* paymentLabel(const QString& text, QWidget* parent, const char* name = nullptr, int weight = 0)
{
    QLabel* label = financeLabel(text, parent, name);
    if (weight > 0) {
        QFont font = label->font();
        font.setWeight(QFont::Weight(weight));
        label->setFont(font);
    }
    return label;
}

// Changes only WindowText, the role a QLabel draws its text with, and leaves the rest of the
// label's palette as it was.
void colour(QLabel* label, const QColor& color)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
}

// The header toggles the body wherever it is pressed.
class PaymentsHeader : public QFrame {
public:
    // An empty toggle is allowed and makes a press do nothing. The fixed vertical policy keeps the
    // header at its own height while the body below grows or disappears.
    PaymentsHeader(std::function<void()> toggle, QWidget* parent) : QFrame(parent), m_toggle(std::move(toggle))
    {
        setObjectName(u"invoicePaymentsHeader"_s);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // A press that is dragged out of the header and released elsewhere does not toggle. The
        // toggle replaces the body but keeps the header, so this object outlives the call it
        // makes.
        if (rect().contains(event->position().toPoint()) && m_toggle)
            m_toggle();
    }

private:
    std::function<void()> m_toggle;
};

} // namespace

// The source must not be null, since its today() is read here for the first payment date. The
// header is built once and kept, while rebuild() replaces the body. reload() has to come last: the
// rebuild() it runs uses m_spinner, m_arrow, m_status and m_column without testing them for null.
InvoicePaymentsPanel::InvoicePaymentsPanel(Invoice invoice, std::shared_ptr<InvoicePaymentsSource> source, QWidget* parent)
    : QWidget(parent), m_invoice(std::move(invoice)), m_source(std::move(source))
{
    setObjectName(u"invoicePaymentsPanel"_s);
    m_paidOn = m_source->today();
    const AppStrings& strings = AppStrings::of(parent ? parent : this);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    auto* header = new PaymentsHeader([this] { setExpanded(!m_expanded); }, this);
    auto* row = new QHBoxLayout(header);
    row->addWidget(new MaterialIconLabel(materialIcon::payment, 20, header));
    row->addWidget(paymentLabel(strings(paymentTexts::title), header, nullptr, 600));
    m_status = paymentLabel(QString(), header, "invoicePaymentsStatus");
    m_status->setWordWrap(false);
    row->addWidget(m_status, 1);
    auto* spinner = new QProgressBar(header);
    // An empty range makes a QProgressBar show a busy animation instead of a percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(40, 6);
    m_spinner = spinner;
    row->addWidget(spinner);
    m_arrow = plainTextLabel(header);
    m_arrow->setFont(materialIconFont(20));
    row->addWidget(m_arrow);
    m_column->addWidget(header);
    m_column->setAlignment(Qt::AlignTop);
    reload();
}

// Collapsing drops the body, but the summary, the open form and its typed values are members, so
// expanding again brings them back without a new read.
void InvoicePaymentsPanel::setExpanded(bool expanded)
{
    m_expanded = expanded;
    rebuild();
}

// Starts a new read while a summary already held stays on screen until the answer comes. Each call
// takes the next generation number, which makes the answers of earlier calls stale.
void InvoicePaymentsPanel::reload()
{
    const quint64 generation = ++m_loadGeneration;
    m_loading = true;
    m_failed = false;
    rebuild();
    if (!m_invoice.id)
        return;
    startOwnedTask(this, u"invoicePaymentSummary"_s, [this, generation, id = *m_invoice.id]() -> QCoro::Task<void> {
        const QPointer<InvoicePaymentsPanel> alive(this);
        // Stays empty when the read throws, which is how the code after the catch tells a failure
        // from an answer.
        std::optional<InvoicePaymentSummary> summary;
        try {
            QCoro::Task<InvoicePaymentSummary> reading = m_source->fetchSummary(id);
            InvoicePaymentSummary read = co_await reading;
            summary = std::move(read);
        } catch (...) {
        }
        // With reads 1 and 2 under way m_loadGeneration is 2, so answer 1 is dropped even if it
        // arrives last. The alive test must stand first, because the generation is a member of the
        // panel.
        if (!alive || generation != m_loadGeneration)
            co_return;
        m_loading = false;
        // A failed read also drops the earlier summary, so old figures are not shown as current
        // and savePayment() returns early for want of a balance.
        m_failed = !summary;
        if (summary)
            m_summary = std::move(summary);
        else
            m_summary.reset();
        rebuild();
    });
}

// Refreshes the header and, when expanded, builds the body anew. Body widgets are not carried
// over, so a value that has to survive must be in a member before this runs.
void InvoicePaymentsPanel::rebuild()
{
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    const QString& currency = m_invoice.currency;
    m_spinner->setVisible(m_loading);
    m_arrow->setText(QString(QChar(m_expanded ? materialIcon::expandLess : materialIcon::expandMore)));
    // An invoice can have the paid status while its summary lists no payments to match. The header
    // then says it is paid instead of naming a balance, and a notice in the body explains why.
    const bool marker = m_summary && isMarkedPaidWithoutPayments(m_invoice.status, *m_summary);
    m_status->setText(!m_summary || m_failed ? QString()
            : marker ? strings(paymentTexts::paid)
                     : paymentMoneyText(currency, m_summary->balance) + strings(paymentTexts::remaining));
    // This can run inside the click handler of a button in this very body, such as Cancel. The old
    // body is therefore hidden and detached at once but deleted later from the event loop;
    // deleting it here would destroy the button while its signal is still being delivered.
    if (m_body) {
        m_body->hide();
        m_body->setParent(nullptr);
        m_body->deleteLater();
        m_body = nullptr;
    }
    if (!m_expanded)
        return;
    m_body = new QWidget(this);
    m_body->setObjectName(u"invoicePaymentsBody"_s);
    auto* body = new QVBoxLayout(m_body);
    m_column->addWidget(m_body);
    // Shown as built, on this turn: the layout would show it on the next, and a frame drawn
    // meanwhile showed the panel without its payments.
    const auto shown = qScopeGuard([this] { showInLayoutNow({m_body}); });
    // The failure row stands in for all other content, even an open form. The form's values stay
    // in their members and show again once a reload succeeds.
    if (m_failed) {
        auto* row = new QHBoxLayout;
        row->addWidget(paymentLabel(strings(paymentTexts::loadFailed), m_body, "invoicePaymentsLoadFailed"), 1);
        auto* again = new QToolButton(m_body);
        again->setObjectName(u"invoicePaymentsReload"_s);
        again->setText(QString(QChar(materialIcon::refresh)));
        again->setFont(materialIconFont(18));
        connect(again, &QToolButton::clicked, this, [this] { reload(); });
        row->addWidget(again);
        body->addLayout(row);
        return;
    }
    // Without a summary the body stays empty while the header's spinner runs; the guard above
    // shows the body on this exit too.
    if (!m_summary)
        return;
    const InvoicePaymentSummary& s = *m_summary;
    auto* figures = new QHBoxLayout;
    // Adds one column, a muted caption over an amount. The object name and the weight go to the
    // amount, not to the caption.
    const auto figure = [&](const TextPair& caption, qint64 cents, const char* name, int weight) {
        auto* column = new QVBoxLayout;
        QLabel* small = paymentLabel(strings(caption), m_body);
        colour(small, theme.scheme.onSurfaceVariant);
        column->addWidget(small);
        column->addWidget(paymentLabel(paymentMoneyText(currency, cents), m_body, name, weight));
        figures->addLayout(column);
    };
    figure(paymentTexts::adjustedTotal, s.adjustedTotal, "invoicePaymentsAdjusted", 500);
    figure(paymentTexts::paid, s.paidTotal, "invoicePaymentsPaid", 500);
    figure(paymentTexts::remainingLabel, s.balance, "invoicePaymentsBalance", 700);
    body->addLayout(figures);
    // Both sums must be above zero: 4000 cents paid with 6000 left is partial, while 10000 paid
    // with 0 left is not, nor is 0 paid with 10000 left.
    if (s.paidTotal > 0 && s.balance > 0) {
        QLabel* partial = paymentLabel(strings(paymentTexts::partiallyPaid), m_body, "invoicePartiallyPaid");
        colour(partial, theme.scheme.primary);
        body->addWidget(partial);
    }
    // The conditions are tested separately, so several notices can stand below each other.
    const auto notice = [&](bool shown, const TextPair& text, const char* name) {
        if (!shown)
            return;
        QLabel* label = paymentLabel(strings(text), m_body, name);
        colour(label, theme.scheme.error);
        body->addWidget(label);
    };
    notice(marker, paymentTexts::markedPaid, "invoicePaymentsMarkedPaid");
    notice(s.unmatchedCurrencyNotes > 0, paymentTexts::otherCurrency, "invoicePaymentsOtherCurrency");
    notice(s.overpaid > 0, paymentTexts::overpaid, "invoicePaymentsOverpaid");
    for (const InvoiceAdjustment& adjustment : s.adjustments) {
        // A kind other than credit is drawn as a debit note. The sign comes from the kind: a
        // credit note with 2500 cents gets a minus before its formatted amount, a debit note a
        // plus.
        const bool credit = adjustment.kind == InvoiceAdjustmentKind::credit;
        auto* row = new QHBoxLayout;
        row->addWidget(new MaterialIconLabel(credit ? materialIcon::removeCircle : materialIcon::addCircle, 18, m_body));
        row->addWidget(paymentLabel(strings(credit ? financeSharedTexts::creditNote : financeSharedTexts::debitNote) + u' '
                + adjustment.number + u" · "_s + formatDateOrDash(adjustment.issueDate), m_body), 1);
        row->addWidget(paymentLabel((credit ? u"\u2212"_s : u"+"_s) + paymentMoneyText(currency, adjustment.amountCents),
            m_body, "invoiceAdjustmentAmount"));
        body->addLayout(row);
    }
    // Voided payments are still in the list, so an invoice whose payments were all voided shows
    // them and not this text.
    if (s.payments.isEmpty() && s.adjustments.isEmpty())
        body->addWidget(paymentLabel(strings(paymentTexts::nothingYet), m_body, "invoicePaymentsNone"));
    bool anyActive = false;
    for (const InvoicePayment& payment : s.payments) {
        // A payment that is no longer active stays listed, with a muted icon, the voided mark and
        // a struck-out amount, but has no undo button.
        const bool active = payment.isActive();
        anyActive = anyActive || active;
        // For a settlement the first line names it as such in place of the payment method, a
        // second line says that the date is not that of a cash payment, and the note is left out.
        const bool settlement = payment.isProviderSettlement();
        auto* row = new QHBoxLayout;
        auto* icon = new MaterialIconLabel(active ? materialIcon::checkCircle : materialIcon::block, 18, m_body);
        icon->setColor(active ? theme.scheme.primary : theme.scheme.onSurfaceVariant);
        row->addWidget(icon);
        auto* texts = new QVBoxLayout;
        QString first = formatDateOrDash(payment.paidOn) + u" · "_s
            + (settlement ? strings(paymentTexts::settlement) : enumLabel(payment.method, strings.language()));
        if (!active)
            first += u" · "_s + strings(paymentTexts::voided);
        texts->addWidget(paymentLabel(first, m_body, "invoicePaymentLine"));
        if (settlement)
            texts->addWidget(paymentLabel(strings(paymentTexts::settlementAsOf) + formatDateOrDash(payment.paidOn)
                    + strings(paymentTexts::settlementNotCash), m_body));
        const QString ref = payment.reference.value_or(QString());
        // A settlement shows only what follows the last colon: "a:b:123" gives "123". Without a
        // colon lastIndexOf() returns -1, so mid(0) keeps the whole reference.
        if (!ref.isEmpty())
            texts->addWidget(paymentLabel(settlement ? u"Eurowag "_s + ref.mid(ref.lastIndexOf(u':') + 1) : ref, m_body));
        const QString text = payment.note.value_or(QString());
        if (!text.isEmpty() && !settlement)
            texts->addWidget(paymentLabel(text, m_body));
        row->addLayout(texts, 1);
        QLabel* money = paymentLabel(paymentMoneyText(currency, payment.amountCents), m_body, "invoicePaymentAmount");
        if (!active) {
            QFont struck = money->font();
            struck.setStrikeOut(true);
            money->setFont(struck);
        }
        row->addWidget(money);
        if (active) {
            auto* undo = new QToolButton(m_body);
            undo->setObjectName(u"invoiceVoidPayment"_s);
            undo->setText(QString(QChar(materialIcon::undo)));
            undo->setFont(materialIconFont(18));
            undo->setToolTip(strings(financeSharedTexts::voidPayment));
            undo->setEnabled(!m_busy);
            // The id is copied into the handler, since the payment of this loop belongs to
            // m_summary, which a later read replaces.
            connect(undo, &QToolButton::clicked, this, [this, id = payment.id] { voidPayment(id); });
            row->addWidget(undo);
        }
        body->addLayout(row);
    }
    // An open form does not depend on this result: it stays on screen, disabled, while a save
    // runs. The button that opens it appears only while the form is closed.
    const bool canRecord = canRecordPayment(m_busy, m_invoice.status, s);
    if (canRecord && !m_formOpen) {
        auto* record = new QPushButton(materialIconOf(materialIcon::add, theme.scheme.primary, 18),
            strings(paymentTexts::recordPayment), m_body);
        record->setObjectName(u"invoiceRecordPayment"_s);
        connect(record, &QPushButton::clicked, this, [this] { openForm(); });
        body->addWidget(record, 0, Qt::AlignLeft);
    }
    if (m_formOpen)
        body->addWidget(buildForm(strings, currency));
    // The reminder is left out only if nothing can be recorded, the form is closed, no payment is
    // active and no note is linked.
    if (canRecord || m_formOpen || anyActive || !s.adjustments.isEmpty()) {
        QLabel* hint = paymentLabel(strings(paymentTexts::lastSaved), m_body, "invoicePaymentsLastSaved");
        colour(hint, theme.scheme.onSurfaceVariant);
        body->addWidget(hint);
    }
}

// The form that records a payment: amount, method, reference and note, Cancel and Save.
QWidget* InvoicePaymentsPanel::buildForm(const AppStrings& strings, const QString& currency)
{
    // Built anew on each rebuild(), so a field starts from its member and writes accepted edits
    // back to it. An edit also drops m_requestId, because a changed payment is no longer a repeat
    // of the one sent before.
    auto* form = new QFrame(m_body);
    form->setObjectName(u"invoicePaymentForm"_s);
    auto* formColumn = new QVBoxLayout(form);
    // Disabling a widget disables its children, so passing amountRow covers the line edit inside
    // it.
    const auto labelled = [&](const TextPair& caption, QWidget* field) {
        formColumn->addWidget(paymentLabel(strings(caption), form));
        formColumn->addWidget(field);
        field->setEnabled(!m_busy);
    };
    auto* amountEdit = new QLineEdit(m_amount, form);
    amountEdit->setObjectName(u"invoicePaymentAmountField"_s);
    auto* amountRow = new QWidget(form);
    auto* amountLine = new QHBoxLayout(amountRow);
    amountLine->setContentsMargins(0, 0, 0, 0);
    amountLine->addWidget(amountEdit, 1);
    amountLine->addWidget(paymentLabel(currency, amountRow));
    // textEdited reports the user's edits but not setText(), so putting the old text back does not
    // call this handler again.
    connect(amountEdit, &QLineEdit::textEdited, this, [this, amountEdit](const QString& text) {
        // A refused edit keeps the previous text.
        if (!isAcceptedPaymentAmountEdit(text)) {
            amountEdit->setText(m_amount);
            return;
        }
        m_amount = text;
        m_requestId.reset();
    });
    labelled(commonTexts::amount, amountRow);
    auto* dateButton = new QPushButton(materialIconOf(materialIcon::calendarToday, themeOf(this).scheme.primary, 18),
        formatDateOrDash(m_paidOn), form);
    dateButton->setObjectName(u"invoicePaymentDate"_s);
    dateButton->setProperty("variant", "outlined");
    dateButton->setEnabled(!m_busy);
    connect(dateButton, &QPushButton::clicked, this, [this] { pickPaymentDate(); });
    formColumn->addWidget(dateButton, 0, Qt::AlignLeft);
    auto* methods = new QComboBox(form);
    methods->setObjectName(u"invoicePaymentMethod"_s);
    // Items are added in enumValues() order, which makes the combo box index equal to the enum
    // index. The handler below relies on this to turn an index back into a method.
    for (InvoicePaymentMethod value : enumValues<InvoicePaymentMethod>())
        methods->addItem(enumLabel(value, strings.language()));
    methods->setCurrentIndex(int(enumIndex(m_method)));
    // activated is sent for a choice by the user and not for setCurrentIndex(), so drawing the
    // form does not drop the request id.
    connect(methods, &QComboBox::activated, this, [this](int index) {
        m_method = enumValues<InvoicePaymentMethod>()[std::size_t(index)];
        m_requestId.reset();
    });
    labelled(paymentTexts::method, methods);
    // The reference and the note: optional texts, kept as they are typed.
    const auto optionalText = [&](const TextPair& caption, QString* value, const QString& name) {
        auto* edit = new QLineEdit(*value, form);
        edit->setObjectName(name);
        // The handler holds a pointer to a member of the panel. It stays valid because the
        // connection has the panel as its context and ends with it.
        connect(edit, &QLineEdit::textEdited, this, [this, value](const QString& text) {
            *value = text;
            m_requestId.reset();
        });
        labelled(caption, edit);
    };
    optionalText(paymentTexts::reference, &m_reference, u"invoicePaymentReference"_s);
    optionalText(commonTexts::note, &m_note, u"invoicePaymentNote"_s);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancelButton = new QPushButton(strings(commonTexts::cancel), form);
    cancelButton->setObjectName(u"invoicePaymentCancel"_s);
    cancelButton->setEnabled(!m_busy);
    // Cancel closes the form without emptying it: the reference and the note are there at the next
    // opening, while openForm() refills the amount.
    connect(cancelButton, &QPushButton::clicked, this, [this] {
        m_formOpen = false;
        rebuild();
    });
    auto* save = new QPushButton(strings(paymentTexts::savePayment), form);
    save->setObjectName(u"invoicePaymentSave"_s);
    save->setDefault(true);
    save->setEnabled(!m_busy);
    connect(save, &QPushButton::clicked, this, [this] { savePayment(); });
    buttons->addWidget(cancelButton);
    buttons->addWidget(save);
    formColumn->addLayout(buttons);
    return form;
}

// Proposes the whole open balance as the amount, replacing what was typed there earlier.
void InvoicePaymentsPanel::openForm()
{
    if (m_summary)
        m_amount = paymentAmountFieldText(m_summary->balance);
    m_formOpen = true;
    rebuild();
}

void InvoicePaymentsPanel::pickPaymentDate()
{
    // The day is asked for again, as the panel may have been open since before midnight. A kept
    // date later than today is pulled back, so the picker starts inside the range it offers.
    const QDate today = m_source->today();
    const QDate initial = m_paidOn > today ? today : m_paidOn;
    startOwnedTask(this, u"invoicePaymentDatePick"_s, [this, initial, today]() -> QCoro::Task<void> {
        const QPointer<InvoicePaymentsPanel> alive(this);
        QCoro::Task<std::optional<QDate>> asking = m_source->pickDate(this, initial, QDate(2000, 1, 1), today);
        const std::optional<QDate> picked = co_await asking;
        // A cancelled picker gives no date. If a save began while the picker was open the choice
        // is dropped, because resetting m_requestId now would give a retry of that save a new id.
        if (!alive || !picked || m_busy)
            co_return;
        m_paidOn = *picked;
        m_requestId.reset();
        rebuild();
    });
}

void InvoicePaymentsPanel::savePayment()
{
    if (!m_summary || m_busy || !m_invoice.id)
        return;
    // The amount is checked against the balance last read. A refusal ends here with a message,
    // before m_busy is set, so the form stays usable.
    const qint64 cents = paymentAmountCentsFromText(m_amount);
    if (!isPaymentAmountAllowed(cents, m_summary->balance)) {
        m_source->showMessage(paymentTexts::badAmount);
        return;
    }
    m_busy = true;
    // An id left by a failed try is kept: if the first try sent A and failed, an unchanged second
    // try sends A again.
    if (!m_requestId)
        m_requestId = m_source->newRequestId();
    // Drawn with m_busy set, the form's fields and buttons come up disabled, so a second click
    // cannot start another save.
    rebuild();
    startOwnedTask(this, u"invoiceRecordPayment"_s, [this, cents]() -> QCoro::Task<void> {
        const QPointer<InvoicePaymentsPanel> alive(this);
        bool failed = false;
        try {
            QCoro::Task<void> recording = m_source->recordPayment(cents, m_invoice.currency, *m_invoice.id, m_method,
                m_note, m_paidOn, m_reference, *m_requestId);
            co_await recording;
        } catch (...) {
            // Only noted here, so that one alive test covers both outcomes before a member is
            // touched.
            failed = true;
        }
        if (!alive)
            co_return;
        if (failed) {
            // The same request id goes with the next try, so the backend sees a repeat.
            m_busy = false;
            m_source->showMessage(paymentTexts::saveFailed);
            rebuild();
            co_return;
        }
        // The method and the date stay for the next payment. The id has to go, or that payment
        // would pass for a repeat of this one.
        m_amount.clear();
        m_reference.clear();
        m_note.clear();
        m_requestId.reset();
        // These flags change before afterChange(), because its reload() draws the body from them.
        m_busy = false;
        m_formOpen = false;
        QCoro::Task<void> following = afterChange();
        co_await following;
    });
}

// Runs after a payment was recorded or voided. reload() starts a task of its own and is not
// awaited, so a failed summary read does not stop the editor's re-read.
QCoro::Task<void> InvoicePaymentsPanel::afterChange()
{
    const QPointer<InvoicePaymentsPanel> alive(this);
    const std::shared_ptr<InvoicePaymentsSource> source = m_source; // the editor's re-read may outlast the panel
    reload();
    try {
        QCoro::Task<void> rereading = source->paymentsChanged();
        co_await rereading;
    } catch (...) {
        // The change itself went through by now and only the re-read failed, hence the loading
        // text and not the saving one.
        if (alive)
            source->showMessage(paymentTexts::loadFailed);
    }
}

// Takes the id by value: rebuild() discards the button that supplied it while the task still needs
// it.
void InvoicePaymentsPanel::voidPayment(QString paymentId)
{
    startOwnedTask(this, u"invoiceVoidPayment"_s, [this, paymentId]() -> QCoro::Task<void> {
        const QPointer<InvoicePaymentsPanel> alive(this);
        QCoro::Task<bool> asking = m_source->confirmVoid(this);
        const bool confirmed = co_await asking;
        if (!alive || !confirmed)
            co_return;
        // Set only after the user agreed, so a declined question leaves the panel as it was.
        m_busy = true;
        rebuild();
        bool failed = false;
        try {
            QCoro::Task<void> voiding = m_source->voidPayment(paymentId);
            co_await voiding;
        } catch (...) {
            failed = true;
        }
        if (!alive)
            co_return;
        // Cleared ahead of both outcomes, since each leads to a rebuild() that enables the buttons
        // by this flag.
        m_busy = false;
        if (failed) {
            m_source->showMessage(paymentTexts::voidFailed);
            rebuild();
            co_return;
        }
        QCoro::Task<void> following = afterChange();
        co_await following;
    });
}

} // namespace quorvane
