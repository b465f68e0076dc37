/*
 * Loads a work order's tachograph summary and draws it as a loading bar, a muted message or a box
 * of figures. The constructor draws the loading state first and then starts reload(), which runs
 * again when a tachograph link changes. reload() stores its outcome in m_load and m_summary, and
 * rebuild() replaces the whole content from those two. Language and palette changes call rebuild()
 * alone, so they cost no request. Both methods depend on workOrderTachoPeriod(): without a period
 * nothing is fetched and the card is hidden.
 */
#include "tachograph/ui/WorkOrderTachoCard.h"

#include "core/shell/CommonTexts.h"
#include "tachograph/data/TachographSharedTexts.h"
#include "tachograph/ui/TachoPageParts.h"
#include "core/auth/AccountProviders.h"
#include "core/format/DateTimeFormat.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/ProviderContainer.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppPalette.h"
#include "core/shell/AppStrings.h"
#include "tachograph/api/TachoFileModel.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "tachograph/data/TachoRepository.h"
#include "core/ui/FontSizes.h"
#include "core/backend/BackendErrorClassification.h"

#include <QDebug>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

#include <cmath>

namespace quorvane {

namespace workOrderTachoTexts {
constexpr TextPair unavailable{"Tachograph actuals are unavailable.", "Действителните данни от тахографа не са налични."};
constexpr TextPair none{"No linked tachograph timeline covers this work order.", "Няма свързана времева линия от тахографа за тази заявка."};
constexpr TextPair otherWork{"Other work", "Друга работа"};
} // namespace workOrderTachoTexts

namespace {
}

WorkOrderTachoCard::WorkOrderTachoCard(ProviderContainer& account, Trip workOrder, QWidget* parent)
    : QFrame(parent), m_account(account), m_workOrder(std::move(workOrder))
{
    setObjectName(QStringLiteral("workOrderTachoCard"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    rebuild();
    startOwnedTask(this, QStringLiteral("workOrderTachoSummary"), [this] { return reload(); });
    reloadOnTachoLinkChange(m_account, this, QStringLiteral("workOrderTachoSummary"), [this] { return reload(); });
}

// Leaves m_load alone while it reads, so a repeated load keeps the earlier content on screen until
// the new outcome arrives. A failed repeat replaces earlier figures with the unavailable message,
// because the empty summary is stored too.
QCoro::Task<void> WorkOrderTachoCard::reload()
{
    QPointer<WorkOrderTachoCard> self(this);
    // Taken before the await because m_account is a plain reference: the card can outlive the
    // account, and the ticket tells afterwards whether the account may still be used.
    const AsyncGuard::Ticket accountAlive = m_account.lifetimeTicket();
    const std::optional<std::pair<QDate, QDate>> period = workOrderTachoPeriod(m_workOrder);
    const std::optional<QString> companyId = m_account.read(profileCompanyIdProvider);
    std::optional<WorkOrderTachoSummary> summary;
    bool failed = false;
    // Without a period or a company id no request is made, and the load ends as loaded with no
    // summary. The dereference of driverId below relies on a period existing only for a work order
    // that has a driver.
    if (period && companyId && !companyId->isEmpty()) {
        try {
            summary = co_await m_account.read(tachoRepositoryProvider)
                          .fetchWorkOrderTachoSummary(*companyId, *m_workOrder.driverId, period->first, period->second);
        } catch (...) {
            failed = true;
            // A read cut short by the end of the card or of its account failed nothing anyone sees.
            if (self && accountAlive && !isAbortedRequestError(std::current_exception()))
                qWarning().noquote() << "Work-order tachograph actuals could not be loaded:" << failureText(std::current_exception());
        }
    }
    // Comes before any member is written: the card may be gone, or its account may have ended
    // during the read.
    if (!self || !accountAlive)
        co_return;
    m_load = failed ? Load::failed : Load::loaded;
    m_summary = summary;
    rebuild();
}

// Joins the sources with a plus sign. With 3 recorded days out of 5 and sources A and B the
// English line reads "3/5 day(s) covered • A + B". The sources are filled in last, so a percent
// sign inside a label cannot be taken for a placeholder of a later arg().
QString WorkOrderTachoCard::coverageText(const WorkOrderTachoSummary& summary, bool english)
{
    QStringList labels;
    for (const QString& label : summary.sourceLabels)
        labels << tachoSourceLabelText(label, english ? Language::english : Language::bulgarian);
    const QString sources = labels.join(QStringLiteral(" + "));
    if (english)
        return QStringLiteral("%1/%2 day(s) covered • %3").arg(summary.recordedDays).arg(summary.periodDays).arg(sources);
    return QStringLiteral("Покрити дни: %1/%2 • %3").arg(summary.recordedDays).arg(summary.periodDays).arg(sources);
}

// The locale follows the `english` flag rather than the system, so month names match the language
// of the sentence. The year is written on the end date only.
QString WorkOrderTachoCard::noteText(const WorkOrderTachoSummary& summary, bool english)
{
    const QLocale locale(english ? QLocale::English : QLocale::Bulgarian);
    const QString dates = locale.toString(summary.periodStart, QStringLiteral("dd MMM")) + QStringLiteral("–")
                          + locale.toString(summary.periodEnd, QStringLiteral("dd MMM yyyy"));
    if (english)
        return dates + QStringLiteral(" daily totals. They may include other jobs performed by this driver on those dates.");
    return QStringLiteral("Дневни общи стойности за ") + dates
           + QStringLiteral(". Те може да включват други задачи, изпълнени от този шофьор през тези дати.");
}

void WorkOrderTachoCard::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        rebuild();
    QFrame::changeEvent(event);
}

// Builds the content anew from m_load and m_summary instead of updating labels, since texts and
// colours are fixed when the widgets are made. It is called for new data as well as for language
// and palette changes.
void WorkOrderTachoCard::rebuild()
{
    using namespace workOrderTachoTexts;
    // The old content is hidden at once because deleteLater() waits for the event loop; otherwise
    // old and new content could be seen together for a moment.
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
        m_content = nullptr;
    }
    // A work order without a driver or stops takes no space.
    const bool shown = workOrderTachoPeriod(m_workOrder).has_value();
    setVisible(shown);
    if (!shown)
        return;
    const AppStrings& s = AppStrings::of(this);
    const AppPalette& p = AppPalette::of(this);
    const auto muted = [&](const QString& text, const QString& name) {
        QLabel* label = plainTextLabel(text, name, this);
        label->setWordWrap(true);
        label->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(p.neutral500)));
        return label;
    };
    // The order of the tests matters: a failed load also leaves m_summary empty, so testing for
    // the missing summary first would report a failure as a work order without a timeline.
    if (m_load == Load::loading) {
        m_content = busyBar(QStringLiteral("workOrderTachoLoading"), this);
    } else if (m_load == Load::failed) {
        m_content = muted(s(unavailable), QStringLiteral("workOrderTachoUnavailable"));
    } else if (!m_summary) {
        m_content = muted(s(none), QStringLiteral("workOrderTachoNone"));
    } else {
        const WorkOrderTachoSummary& summary = *m_summary;
        auto* box = new QFrame(this);
        box->setObjectName(QStringLiteral("workOrderTachoBox"));
        // The selector names the box because QLabel is itself a QFrame: a bare QFrame rule would
        // draw the border around the labels inside too.
        box->setStyleSheet(QStringLiteral("QFrame#workOrderTachoBox { border: 1px solid %1; border-radius: 8px; }").arg(cssColor(p.neutral200)));
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(12, 12, 12, 12);
        column->setSpacing(0);
        auto* figures = new QWidget(box);
        auto* flow = new FlowLayout(figures, 12);
        // Adds one caption and value pair to the flow. The fixed cell width keeps the figures in
        // even columns when they wrap onto another row.
        const auto figure = [&](const TextPair& label, const QString& value) {
            auto* cell = new QWidget(figures);
            cell->setFixedWidth(104);
            auto* lines = new QVBoxLayout(cell);
            lines->setContentsMargins(0, 0, 0, 0);
            lines->setSpacing(2);
            QLabel* caption = plainTextLabel(s(label), QStringLiteral("workOrderTachoFigureLabel"), cell);
            QFont small = caption->font();
            small = scaledBy(small, 0.85);
            caption->setFont(small);
            lines->addWidget(caption);
            QLabel* figureValue = plainTextLabel(value, QStringLiteral("workOrderTachoFigure"), cell);
            QFont bold = figureValue->font();
            bold.setBold(true);
            figureValue->setFont(bold);
            lines->addWidget(figureValue);
            flow->addWidget(cell);
        };
        figure(tachographSharedTexts::driving, durationHmText(summary.drivingMinutes, s.language()));
        figure(otherWork, durationHmText(summary.workMinutes, s.language()));
        // The distance is optional: a missing one shows a dash, not 0, so it is not mistaken for a
        // day without driving. A present one is rounded to whole kilometres, halves away from
        // zero, so 412.5 becomes 413.
        figure(commonTexts::distance,
            summary.distanceKm ? QString::number(std::llround(*summary.distanceKm)) + s(sharedTexts::km) : QStringLiteral("—"));
        column->addWidget(figures);
        column->addSpacing(12);
        // One colour serves both the icon and the coverage text, so they agree on whether the
        // period is fully covered.
        const QColor colour = summary.isComplete ? p.success : p.warning;
        auto* coverage = new QHBoxLayout;
        coverage->setSpacing(4);
        QLabel* icon = plainTextLabel(QString(QChar(materialIcon::verified)), box);
        icon->setFont(materialIconFont(16));
        icon->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(colour)));
        coverage->addWidget(icon);
        QLabel* coverageLabel = plainTextLabel(coverageText(summary, s.isEnglish()), QStringLiteral("workOrderTachoCoverage"), box);
        coverageLabel->setProperty("complete", summary.isComplete);
        coverageLabel->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(cssColor(colour)));
        coverageLabel->setWordWrap(true);
        coverage->addWidget(coverageLabel, 1);
        column->addLayout(coverage);
        column->addSpacing(4);
        QLabel* note = plainTextLabel(noteText(summary, s.isEnglish()), QStringLiteral("workOrderTachoNote"), box);
        note->setWordWrap(true);
        QFont small = note->font();
        small = scaledBy(small, 0.85);
        note->setFont(small);
        note->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(p.neutral500)));
        column->addWidget(note);
        m_content = box;
    }
    layout()->addWidget(m_content);
    // A child made under a widget that is already on screen starts hidden, so a later rebuild has
    // to show it. Before the card's first show this is skipped, as showing the card brings up its
    // children.
    if (isVisible())
        m_content->show();
}

} // namespace quorvane
