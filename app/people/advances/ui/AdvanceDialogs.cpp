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

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvane {

QString formatCentsPlain(qint64 cents)
{
    return QString::number(cents / 100) + u'.' + QStringLiteral("%1").arg(cents % 100, 2, 10, QChar(u'0'));
}

QString formatEuroCents(qint64 cents)
{
    const QString sign = cents < 0 ? QStringLiteral("-") : QString();
    const qint64 magnitude = cents < 0 ? -cents : cents;
    return sign + QStringLiteral("€") + groupThousands(formatCentsPlain(magnitude));
}

QString formatSalaryMonth(const QDate& month, Language language)
{
    const QLocale locale(language == Language::bulgarian ? QLocale::Bulgarian : QLocale::English,
        language == Language::bulgarian ? QLocale::Bulgaria : QLocale::UnitedStates);
    return locale.standaloneMonthName(month.month()) + u' ' + QString::number(month.year());
}

TextPair advanceWriteFailure(std::exception_ptr failure)
{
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
    refill({});
}

void DriverPickerDialog::refill(const QString& query)
{
    QLayout* rows = m_rows->layout();
    clearLayoutNow(rows);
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
        connect(row, &QPushButton::clicked, this, [this, worker] {
            m_chosen = worker;
            accept();
        });
        rows->addWidget(row);
    }
    static_cast<QVBoxLayout*>(rows)->addStretch(1);
}

QCoro::Task<std::optional<Worker>> pickDriver(QWidget* context, QList<Worker> workers)
{
    QPointer<DriverPickerDialog> dialog = new DriverPickerDialog(std::move(workers), context);
    co_await openAndAwait(dialog);
    if (!dialog)
        co_return std::nullopt;
    const std::optional<Worker> chosen = dialog->chosen();
    dialog->deleteLater();
    co_return chosen;
}

// ---- AdvanceEditorDialog

// ---- RecordDeductionDialog

} // namespace quorvane
