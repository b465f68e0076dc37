/*
 * Builds the dialog that collects dates and an optional replacement truck for duplicated invoices,
 * and awaits its answer. The form object m_form holds the state: each handler writes the user's
 * choice into it and then calls follow(), which redraws the widgets from it and decides whether
 * the confirm button is enabled. Dates come from a picker function passed in by the caller and
 * awaited in a coroutine, so the dialog may be gone when the answer arrives. The accepted answer
 * is read through request(), which asks the same form.
 */
#include "finance/ui/DuplicateInvoicesDialog.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppPalette.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/Dividers.h"
#include "core/ui/FilledButtonIcon.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "finance/logic/FinanceSharedTexts.h"
#include "finance/ui/AwaitAccepted.h"
#include "core/ui/ThemeAccess.h"
#include "finance/ui/FinanceTextLabels.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPointer>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

namespace duplicateTexts {
// Ends with a space because the count and then a shared ending are appended to it; truckManyStart
// is put together the same way.
constexpr TextPair textManyStart{"Choose one issue date and due date for all ",
    "Изберете една дата на издаване и един краен срок за всички "};
constexpr TextPair textOne{"Choose the issue date and due date for the new invoice.",
    "Изберете дата на издаване и краен срок за новата фактура."};
constexpr TextPair dueBefore{"The due date cannot be earlier than the issue date.",
    "Крайният срок не може да бъде преди датата на издаване."};
constexpr TextPair anotherTruck{"Use another truck", "Използвай друг камион"};
constexpr TextPair keepTruck{"Keep the original truck", "Запази оригиналния камион"};
constexpr TextPair truckManyStart{"The selected truck will be used on all ", "Избраният камион ще се използва за всички "};
constexpr TextPair truckOne{"The selected truck will be used on the new invoice only.",
    "Избраният камион ще се използва само за новата фактура."};
constexpr TextPair plate{"Replacement truck plate", "Регистрационен номер на новия камион"};
constexpr TextPair plateMissing{"Enter or select a truck plate.", "Въведете или изберете регистрационен номер."};
} // namespace duplicateTexts


} // namespace

DateDisplayField::DateDisplayField(const QString& label, QDate date, const QString& key, QWidget* parent)
    : QPushButton(parent), m_label(label)
{
    setObjectName(key);
    setIcon(materialIconOf(materialIcon::calendarToday, themeOf(parent ? parent : this).scheme.onSurfaceVariant, 18));
    setStyleSheet(u"text-align: left;"_s);
    setDate(date);
}

// Puts the label on the first line and the date on the second, for example 5 March 2025 as "05 Mar
// 2025" in an English locale. The month name follows the application's default QLocale.
void DateDisplayField::setDate(QDate date)
{
    setText(m_label + u"\n"_s + QLocale().toString(date, u"dd MMM yyyy"_s));
}

DuplicateInvoicesDialog::DuplicateInvoicesDialog(int count, QDate issueDate, QDate dueDate, QList<QString> plates,
    DatePicker pick, QWidget* parent)
    : QDialog(parent), m_count(count), m_plates(std::move(plates)), m_pick(std::move(pick))
{
    const AppStrings& strings = AppStrings::of(parent ? parent : this);
    const AppTheme& theme = themeOf(parent ? parent : this);
    // A count of 1 selects the singular texts. The title chosen from it serves as window title,
    // heading and label of the confirm button.
    const bool many = count > 1;
    const QString title = strings(many ? financeSharedTexts::duplicateInvoices : financeSharedTexts::duplicateInvoice);
    setObjectName(u"duplicateInvoicesDialog"_s);
    setWindowTitle(title);
    setMaximumWidth(440);
    // Must be set before the first follow() at the end of the constructor, which writes the form's
    // dates back into both date fields.
    m_form.issueDate = issueDate;
    m_form.dueDate = dueDate;
    auto* column = new QVBoxLayout(this);
    QLabel* heading = financeLabel(title, this, "duplicateTitle");
    QFont font = heading->font();
    font.setPointSizeF(14);
    font.setWeight(QFont::DemiBold);
    heading->setFont(font);
    column->addWidget(heading);
    column->addWidget(financeLabel(many ? strings(duplicateTexts::textManyStart) + QString::number(count)
                + strings(financeSharedTexts::textManyEnd)
                                          : strings(duplicateTexts::textOne),
        this, "duplicateText"));
    m_issue = new DateDisplayField(strings(financeSharedTexts::issueDate), issueDate, u"duplicate-issue-date"_s, this);
    m_due = new DateDisplayField(strings(financeSharedTexts::dueDate), dueDate, u"duplicate-due-date"_s, this);
    // Measured once, while building: a parent window 600 wide puts the dates side by side, 599
    // stacks them, and later resizing does not rearrange them. Without a parent the wide layout is
    // used.
    const bool wide = !parent || parent->window()->width() >= 600;
    QBoxLayout* dates = wide ? static_cast<QBoxLayout*>(new QHBoxLayout) : new QVBoxLayout;
    dates->addWidget(m_issue, 1);
    dates->addWidget(m_due, 1);
    column->addLayout(dates);
    m_dateError = financeLabel(strings(duplicateTexts::dueBefore), this, "duplicateDateError");
    // The same palette is reused for the missing-plate message further down.
    QPalette red = m_dateError->palette();
    red.setColor(QPalette::WindowText, theme.scheme.error);
    m_dateError->setPalette(red);
    column->addWidget(m_dateError);
    column->addWidget(horizontalRule(this));
    m_truck = new QCheckBox(strings(duplicateTexts::anotherTruck), this);
    m_truck->setObjectName(u"duplicateUseAnotherTruck"_s);
    column->addWidget(m_truck);
    m_truckSubtitle = financeLabel(QString(), this, "duplicateTruckSubtitle");
    column->addWidget(m_truckSubtitle);
    // The plate entry, its message and the suggestions share this container, so follow() can show
    // or hide them as one.
    m_plateBox = new QWidget(this);
    auto* plateColumn = new QVBoxLayout(m_plateBox);
    plateColumn->setContentsMargins(0, 0, 0, 0);
    plateColumn->addWidget(financeLabel(strings(duplicateTexts::plate), m_plateBox));
    m_plate = new QLineEdit(m_plateBox);
    m_plate->setObjectName(u"replacement-truck-plate"_s);
    plateColumn->addWidget(m_plate);
    m_plateMessage = financeLabel(strings(duplicateTexts::plateMissing), m_plateBox, "duplicatePlateMessage");
    m_plateMessage->setPalette(red);
    plateColumn->addWidget(m_plateMessage);
    m_suggestions = new QListWidget(m_plateBox);
    m_suggestions->setObjectName(u"duplicatePlateSuggestions"_s);
    m_suggestions->setMaximumHeight(200);
    plateColumn->addWidget(m_suggestions);
    column->addWidget(m_plateBox);
    addDialogFooter(this, column, u"duplicateCancel"_s, strings(commonTexts::cancel), u"duplicateConfirm"_s, title);
    // The footer helper creates the button, so it is looked up by the object name passed to that
    // call. The two names must stay equal: findChild returns null when nothing matches, and the
    // pointer is used on the next line and in follow().
    m_confirm = findChild<QPushButton*>(u"duplicateConfirm"_s);
    m_confirm->setIcon(filledButtonIconOf(materialIcon::contentCopy, theme.scheme, 18));

    connect(m_issue, &QPushButton::clicked, this, [this] {
        startOwnedTask(this, u"duplicateIssueDate"_s, [this] { return pickDate(true); });
    });
    connect(m_due, &QPushButton::clicked, this, [this] {
        startOwnedTask(this, u"duplicateDueDate"_s, [this] { return pickDate(false); });
    });
    connect(m_truck, &QCheckBox::toggled, this, [this](bool on) {
        m_form.useAnotherTruck = on;
        follow();
    });
    // Runs for the user's input only; the setText inside does not emit textEdited, so it cannot
    // call itself again. Typing "ab12" stores "AB12" both in the entry and in the form.
    connect(m_plate, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Every character as a capital, as the plates are written.
        const QString upper = text.toUpper();
        if (upper != text)
            m_plate->setText(upper);
        m_form.plate = upper;
        follow();
    });
    // setText does not emit textEdited, so the form has to be updated here by hand. The item's
    // text must be read before follow(), which clears the list and deletes the item.
    connect(m_suggestions, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        m_plate->setText(item->text());
        m_form.plate = item->text();
        follow();
    });
    // Sets the first visibility, texts and button state, so it has to come after all widgets
    // exist.
    follow();
}

// Serves both date buttons: `issue` selects the range, the starting date and the field of the form
// that receives the answer. Without a picker function a tap does nothing.
QCoro::Task<void> DuplicateInvoicesDialog::pickDate(bool issue)
{
    if (!m_pick)
        co_return;
    // The dialog can be destroyed while the picker is open; this guarded pointer then turns null,
    // and no member may be touched after the await until it has been checked.
    const QPointer<DuplicateInvoicesDialog> alive(this);
    const QDate last(2100, 1, 1);
    const QDate first = issue ? QDate(2000, 1, 1) : m_form.issueDate;
    // A due date before the issue date would lie outside the range offered, so the picker then
    // starts at the issue date. With issue date 10 May and due date 5 May it opens on 10 May; with
    // due date 20 May it opens on 20 May.
    const QDate initial = issue ? m_form.issueDate : (m_form.dueBeforeIssue() ? m_form.issueDate : m_form.dueDate);
    QCoro::Task<std::optional<QDate>> asking = m_pick(this, initial, first, last);
    const std::optional<QDate> picked = co_await asking;
    // No date from the picker leaves the form as it was.
    if (!alive || !picked)
        co_return;
    // A new issue date goes through the form's own method, while a due date is stored directly.
    if (issue)
        m_form.pickIssueDate(*picked);
    else
        m_form.dueDate = *picked;
    follow();
}

// Redraws everything that depends on the form, whichever part of it changed. It only reads the
// form, so calling it again without a change gives the same display.
void DuplicateInvoicesDialog::follow()
{
    const AppStrings& strings = AppStrings::of(this);
    m_issue->setDate(m_form.issueDate);
    m_due->setDate(m_form.dueDate);
    m_dateError->setVisible(m_form.dueBeforeIssue());
    // Three cases: the box is not ticked, it is ticked for several invoices, where a count of 3 is
    // inserted into the sentence, or it is ticked for one.
    m_truckSubtitle->setText(!m_form.useAnotherTruck ? strings(duplicateTexts::keepTruck)
            : m_count > 1 ? strings(duplicateTexts::truckManyStart) + QString::number(m_count) + strings(financeSharedTexts::textManyEnd)
                          : strings(duplicateTexts::truckOne));
    // Hiding the box does not clear the form's plate, so ticking it again brings back what was
    // entered.
    m_plateBox->setVisible(m_form.useAnotherTruck);
    // The message sits inside the plate box, so it can be seen only while another truck is chosen,
    // even though this test ignores the checkbox.
    m_plateMessage->setVisible(m_form.plate.trimmed().isEmpty());
    // Cleared first because addItems appends; otherwise each keystroke would add its suggestions
    // to the previous ones.
    m_suggestions->clear();
    m_suggestions->addItems(truckPlateSuggestions(m_form.plate, m_plates));
    m_confirm->setEnabled(m_form.canConfirm());
}

// Both dates start as `today`. `context` becomes the dialog's parent, and the answer is taken by
// calling request() on the dialog through the member pointer handed to awaitAccepted.
QCoro::Task<std::optional<DuplicateInvoicesRequest>> showDuplicateInvoicesDialog(QWidget* context, int count,
    QDate today, QList<QString> plates, DatePicker pick)
{
    QPointer<DuplicateInvoicesDialog> dialog =
        new DuplicateInvoicesDialog(count, today, today, std::move(plates), std::move(pick), context);
    QCoro::Task<std::optional<DuplicateInvoicesRequest>> waiting = awaitAccepted(dialog, &DuplicateInvoicesDialog::request);
    co_return co_await waiting;
}

} // namespace quorvane
