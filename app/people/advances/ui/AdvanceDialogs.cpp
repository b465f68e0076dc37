/*
 * Formats cents and salary months for the advance dialogs, turns a failed write into a message,
 * and lets the user pick a driver or a salary month. Each picker fills an optional when a row or
 * month is pressed and then accepts; closing it leaves the optional empty. The two pick coroutines
 * create the dialog, await its end, copy the choice out and schedule the dialog's deletion, so
 * callers deal with an optional value alone. In both pickers the constructor builds the fixed
 * widgets first and then calls the one method that redraws the changing part.
 */
#include "people/advances/ui/AdvanceDialogs.h"

#include "core/backend/BackendErrors.h"
#include "core/format/DateTimeFormat.h"
#include "core/format/NumberFormat.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/DateSelection.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/ScreenState.h"
#include "core/ui/TextInputFormatterValidator.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "domain/workers/WorkerProviders.h"
#include "people/advances/ui/AdvanceDialogsParts.h"
#include "people/advances/ui/AdvanceEditorDialog.h"
#include "people/logic/PeopleSharedTexts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvane {

// Expects a non-negative amount: / and % both keep the sign in C++, so a negative one has to lose
// it first, as formatEuroCents does. The remainder is padded to two digits: 705 splits into 7 and
// 5 and prints as "7.05".
QString formatCentsPlain(qint64 cents)
{
    return QString::number(cents / 100) + u'.' + QStringLiteral("%1").arg(cents % 100, 2, 10, QChar(u'0'));
}

// The digits are made from the magnitude and the sign goes before the euro sign, so -705 becomes
// "-€7.05".
QString formatEuroCents(qint64 cents)
{
    const QString sign = cents < 0 ? QStringLiteral("-") : QString();
    const qint64 magnitude = cents < 0 ? -cents : cents;
    return sign + QStringLiteral("€") + groupThousands(formatCentsPlain(magnitude));
}

QString formatSalaryMonth(const QDate& month, Language language)
{
    // A language other than Bulgarian gets English month names. The standalone form is the one a
    // month name takes with no day beside it.
    const QLocale locale(language == Language::bulgarian ? QLocale::Bulgarian : QLocale::English,
        language == Language::bulgarian ? QLocale::Bulgaria : QLocale::UnitedStates);
    return locale.standaloneMonthName(month.month()) + u' ' + QString::number(month.year());
}

TextPair advanceWriteFailure(std::exception_ptr failure)
{
    // Rethrowing is how the type behind an exception_ptr is recovered. The pointer must not be
    // null; both save methods call this only after catching something. Other backend codes and
    // other exception types end up at the general message below.
    try {
        std::rethrow_exception(failure);
    } catch (const BackendException& error) {
        if (error.code() == u"40001")
            return advanceDialogsTexts::changedElsewhere;
    } catch (...) {
    }
    return peopleSharedTexts::retained;
}

// ---- DriverPickerDialog

DriverPickerDialog::DriverPickerDialog(QList<Worker> workers, QWidget* parent) : QDialog(parent), m_workers(std::move(workers))
{
    setObjectName(QStringLiteral("driverPickerDialog"));
    const AppStrings& s = AppStrings::of(parent);
    const AppTheme& theme = themeOf(parent);
    setMaximumSize(450, 500);
    // Wide enough for the search field's hint in either language; left to the names it shrank to
    // a few short ones and cut the hint.
    setMinimumWidth(360);
    // Sorted once here; refill walks the list in this order, so a filtered list stays sorted too.
    std::sort(m_workers.begin(), m_workers.end(), [](const Worker& a, const Worker& b) { return a.name < b.name; });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    auto* head = new QHBoxLayout;
    QLabel* title = plainTextLabel(s(commonTexts::driver), this);
    title->setFont(theme.font(TextStyleRole::titleMedium));
    head->addWidget(title, 1);
    auto* closeButton = new QPushButton(materialIconOf(materialIcon::close, theme.scheme.onSurface, 18), QString(), this);
    closeButton->setObjectName(QStringLiteral("driverPickerClose"));
    closeButton->setToolTip(s(commonTexts::close));
    closeButton->setProperty("variant", "text");
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    head->addWidget(closeButton);
    layout->addLayout(head);
    auto* search = new QLineEdit(this);
    search->setObjectName(QStringLiteral("driverPickerSearch"));
    search->setPlaceholderText(s(peopleSharedTexts::searchDrivers));
    search->addAction(materialIconOf(materialIcon::search, theme.scheme.onSurfaceVariant, 18), QLineEdit::LeadingPosition);
    connect(search, &QLineEdit::textChanged, this, [this](const QString& query) { refill(query); });
    layout->addWidget(search);
    layout->addSpacing(12);
    m_rows = new QWidget(this);
    m_rows->setObjectName(QStringLiteral("driverPickerRows"));
    new QVBoxLayout(m_rows);
    m_rows->layout()->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_rows, 1);
    applyTheme(theme, this);
    // Needs m_rows and its layout, so it comes last. The empty query is contained in every name
    // and shows the full list.
    refill({});
}

void DriverPickerDialog::refill(const QString& query)
{
    QLayout* rows = m_rows->layout();
    clearLayoutNow(rows);
    // This text is for a picker that was given no workers. A search that matches nobody shows no
    // rows and no text.
    if (m_workers.isEmpty()) {
        QLabel* none = plainTextLabel(AppStrings::of(parentWidget())(advanceDialogsTexts::noDrivers), QStringLiteral("driverPickerEmpty"), m_rows);
        none->setWordWrap(true);
        rows->addWidget(none);
        return;
    }
    const QString needle = query.toLower();
    for (const Worker& worker : m_workers) {
        if (!worker.name.toLower().contains(needle))
            continue;
        QString text = worker.name;
        if (worker.jobTitle && !worker.jobTitle->isEmpty())
            text += u'\n' + *worker.jobTitle;
        auto* row = new QPushButton(text, m_rows);
        row->setObjectName(QStringLiteral("driverPickerRow"));
        row->setProperty("variant", "text");
        row->setStyleSheet(QStringLiteral("text-align: left;"));
        // The worker is copied into the handler, which runs after the loop variable is gone.
        // m_chosen is set before accept() because pickDriver reads it as soon as the dialog has
        // ended.
        connect(row, &QPushButton::clicked, this, [this, worker] {
            m_chosen = worker;
            accept();
        });
        rows->addWidget(row);
    }
    // The cast relies on the constructor having given m_rows a QVBoxLayout. The stretch keeps a
    // short list at the top.
    static_cast<QVBoxLayout*>(rows)->addStretch(1);
}

QCoro::Task<std::optional<Worker>> pickDriver(QWidget* context, QList<Worker> workers)
{
    // The QPointer turns null if the dialog is destroyed during the wait, for instance together
    // with its parent `context`.
    QPointer<DriverPickerDialog> dialog = new DriverPickerDialog(std::move(workers), context);
    co_await openAndAwait(dialog);
    if (!dialog)
        co_return std::nullopt;
    // Copied out before the deletion is scheduled, since chosen() returns a reference into the
    // dialog.
    const std::optional<Worker> chosen = dialog->chosen();
    dialog->deleteLater();
    co_return chosen;
}

// ---- SalaryMonthPickerDialog

SalaryMonthPickerDialog::SalaryMonthPickerDialog(QDate initial, std::optional<QDate> earliest, QWidget* parent)
    : QDialog(parent), m_earliest(earliest), m_year(std::clamp(initial.isValid() ? initial.year() : earliest.value_or(QDate(1900, 1, 1)).year(), 1900, 2200))
{
    // The opening year is that of a valid `initial`, else the earliest month's, else 1900, held
    // within 1900 to 2200. An invalid `initial` with an earliest of March 2024 opens at 2024.
    setObjectName(QStringLiteral("salaryMonthPicker"));
    const AppStrings& s = AppStrings::of(parent);
    const AppTheme& theme = themeOf(parent);
    setWindowTitle(s(peopleSharedTexts::salaryMonth));
    setMaximumWidth(400);
    auto* layout = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    const auto arrow = [&](char16_t icon, const TextPair& tip, const char* name, int by) {
        auto* button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(name));
        button->setIcon(materialIconOf(icon, theme.scheme.onSurface, 20));
        button->setToolTip(s(tip));
        button->setAutoRaise(true);
        // `by` is -1 or 1. It is captured by value because the surrounding lambda's references end
        // with the constructor.
        connect(button, &QToolButton::clicked, this, [this, by] {
            m_year = std::clamp(m_year + by, 1900, 2200);
            showYear();
        });
        return button;
    };
    m_previous = arrow(materialIcon::navigateBefore, advanceDialogsTexts::previousMonth, "salaryMonthPrevious", -1);
    m_next = arrow(materialIcon::navigateNext, advanceDialogsTexts::nextMonth, "salaryMonthNext", 1);
    m_yearLabel = plainTextLabel(QString(), QStringLiteral("salaryMonthYear"), this);
    m_yearLabel->setAlignment(Qt::AlignCenter);
    m_yearLabel->setFont(theme.font(TextStyleRole::titleMedium));
    head->addWidget(m_previous);
    head->addWidget(m_yearLabel, 1);
    head->addWidget(m_next);
    layout->addLayout(head);
    auto* grid = new QGridLayout;
    const QLocale locale = s.isEnglish() ? QLocale(QLocale::English, QLocale::UnitedStates) : QLocale(QLocale::Bulgarian, QLocale::Bulgaria);
    // The year 2000 only serves to build a date whose month name can be printed; the buttons carry
    // no year.
    for (int month = 1; month <= 12; ++month) {
        auto* button = new QPushButton(locale.toString(QDate(2000, month, 1), QStringLiteral("MMM")), this);
        button->setObjectName(QStringLiteral("salaryMonth%1").arg(month));
        button->setProperty("variant", "outlined");
        button->setMinimumWidth(100);
        connect(button, &QPushButton::clicked, this, [this, month] {
            // The year is read when the button is pressed, so the same twelve buttons serve
            // whichever year is shown.
            m_chosen = QDate(m_year, month, 1);
            accept();
        });
        // Four rows of three: May is month 5, so 4 / 3 and 4 % 3 put it in row 1, column 1,
        // counted from zero.
        grid->addWidget(button, (month - 1) / 3, (month - 1) % 3);
        m_months.append(button);
    }
    layout->addLayout(grid);
    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    auto* cancel = new QPushButton(s(commonTexts::cancel), this);
    cancel->setObjectName(QStringLiteral("salaryMonthCancel"));
    cancel->setProperty("variant", "text");
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    footer->addWidget(cancel);
    layout->addLayout(footer);
    applyTheme(theme, this);
    // Writes to the label, both arrows and twelve month buttons, so all of them must exist by now.
    showYear();
}

void SalaryMonthPickerDialog::showYear()
{
    m_yearLabel->setText(QString::number(m_year));
    // The back arrow stops at the earliest month's year, so the user cannot page into years
    // without a month to pick.
    const int floor = m_earliest ? m_earliest->year() : 1900;
    m_previous->setEnabled(m_year > floor);
    m_next->setEnabled(m_year < 2200);
    // Compared by first days, so the earliest month itself stays available whatever its day: with
    // 15 March 2024, January and February 2024 are disabled and March is not.
    for (int month = 1; month <= 12; ++month)
        m_months[month - 1]->setEnabled(!m_earliest || QDate(m_year, month, 1) >= QDate(m_earliest->year(), m_earliest->month(), 1));
}

QCoro::Task<std::optional<QDate>> pickSalaryMonth(QWidget* context, QDate initial, std::optional<QDate> earliest)
{
    QPointer<QWidget> alive(context);
    QPointer<SalaryMonthPickerDialog> dialog = new SalaryMonthPickerDialog(initial, earliest, context);
    co_await openAndAwait(dialog);
    // `context` is checked as well as the dialog, so a caller that gets a date back knows its own
    // widget still exists.
    if (!dialog || !alive)
        co_return std::nullopt;
    const std::optional<QDate> chosen = dialog->chosen();
    dialog->deleteLater();
    co_return chosen;
}

// ---- AdvanceEditorDialog

// ---- RecordDeductionDialog

} // namespace quorvane
