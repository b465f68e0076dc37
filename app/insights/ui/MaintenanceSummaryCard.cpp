/*
 * Turns the open account's maintenance summaries, one per truck, into the content of a card. The
 * constructor lays out the outer column once and subscribes to the summary provider; the first
 * fill and the later notifications run update(), which reads the provider again instead of taking
 * data from the callback. update() stops early while the data is loading or has failed, and
 * otherwise adds the header, the count pills and either an all-clear tile or up to three truck
 * rows with a line for the rest.
 */
#include "insights/ui/MaintenanceSummaryCard.h"

#include "core/auth/AccountProviders.h"
#include "core/auth/AuthProviders.h"
#include "core/models/CompanyRecords.h"
#include "core/runtime/BackgroundTask.h"
#include "core/shell/AppRouter.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/FreshContent.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/NavigationModel.h"
#include "core/ui/NavigationState.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "domain/fleet/ServiceDue.h"
#include "domain/home/HomeQueueLabels.h"
#include "insights/home/HomeBusyController.h"
#include "insights/home/HomeDocumentRules.h"
#include "insights/home/MaintenanceStatusLine.h"
#include "insights/ui/HomeDashboardCardsParts.h"
#include "insights/ui/HomeSectionWidgets.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QVBoxLayout>

namespace quorvane {

namespace {

using homeDashboardCardsParts::HomeLinkRow;
using homeDashboardCardsParts::countCardHeader;
using homeDashboardCardsParts::postLater;
using homeDashboardCardsParts::showLoadingOrError;

// There is no default branch, so a compiler that checks switches can point out a newly added
// level. Overdue leaves through its break and shares the error icon with a value outside the
// enumerators.
char16_t levelIcon(MaintenanceAlertLevel level)
{
    switch (level) {
    case MaintenanceAlertLevel::normal:
        return materialIcon::checkCircle;
    case MaintenanceAlertLevel::upcoming:
        return materialIcon::event;
    case MaintenanceAlertLevel::due:
        return materialIcon::schedule;
    case MaintenanceAlertLevel::overdue:
        break;
    }
    return materialIcon::errorOutline;
}

} // namespace

// --- maintenance ---------------------------------------------------------------------------------
MaintenanceSummaryCard::MaintenanceSummaryCard(PageContext context, QWidget* parent)
    : QFrame(parent), m_context(std::move(context))
{
    setObjectName(QStringLiteral("homeMaintenance"));
    styleHomeCard(this);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(16, 12, 16, 12);
    // The callback captures `this`, so the subscription must not outlive the card; holding it in a
    // member ends the two together. Without an account nothing is subscribed and the card stays at
    // its first fill.
    if (m_context.account)
        m_subscription = m_context.account->listen(fleetMaintenanceSummaryProvider(true),
            [this] { postLater(this, [this] { update(); }); });
    update();
}

// Defined here and not in the header, where ProviderSubscription is only declared: destroying the
// unique_ptr needs the complete type.
MaintenanceSummaryCard::~MaintenanceSummaryCard() = default;

// Builds the content anew on each run, so texts and colours follow the language and theme of that
// moment and no row has to be matched with an earlier one.
void MaintenanceSummaryCard::update()
{
    const FreshContent fresh(m_column, m_content, this);
    QVBoxLayout* column = fresh.column();
    QWidget* content = fresh.widget();
    const AppStrings& strings = AppStrings::of(this);
    const Language language = strings.language();
    const AppTheme& theme = themeOf(this);
    const QString title = strings(commonTexts::maintenance);
    // Null when there is no account, which is passed on below as loading and not as an error.
    const AsyncValue<QList<ServiceDueSummary>>* state =
        m_context.account ? &m_context.account->read(fleetMaintenanceSummaryProvider(true)) : nullptr;
    if (showLoadingOrError(column, materialIcon::buildCircle, title, "homeMaintenance", !state || state->isLoading(),
            state && state->hasError()))
        return;
    // Dereferences `state`, so the return above must have taken the case without an account as
    // well as loading and failure.
    const QList<ServiceDueSummary>& summaries = state->value();
    // The three sums count service items over the whole fleet, while the header shows how many
    // trucks have any. One truck with 2 overdue and 1 due, one with 1 upcoming and one with none
    // give sums of 2, 1 and 1 and a header count of 2.
    QList<ServiceDueSummary> attention;
    qint64 overdue = 0, due = 0, upcoming = 0;
    for (const ServiceDueSummary& summary : summaries) {
        overdue += summary.overdueCount;
        due += summary.dueCount;
        upcoming += summary.upcomingCount;
        if (summary.overdueCount + summary.dueCount + summary.upcomingCount > 0)
            attention.append(summary);
    }
    column->addWidget(countCardHeader(materialIcon::buildCircle, title, attention.size(), content, "homeMaintenance"));
    auto* chips = new QWidget(content);
    chips->setObjectName(QStringLiteral("homeMaintenanceChips"));
    auto* flow = new FlowLayout(chips, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    // A zero sum gets no pill. Only the closing bracket is added after the number, so the opening
    // one has to come with `word`.
    const auto chip = [&](const char* name, char16_t icon, const TextPair& word, qint64 sum, HomeColourRole role) {
        if (sum > 0)
            flow->addWidget(statusPill(QString::fromLatin1(name), icon, word.pick(language) + QString::number(sum) + u')',
                homeColour(role, this), chips));
    };
    chip("homeMaintenanceOverdue", materialIcon::errorOutline, homeCardTexts::overdue, overdue, HomeColourRole::danger);
    chip("homeMaintenanceDue", materialIcon::schedule, homeCardTexts::due, due, HomeColourRole::warning);
    chip("homeMaintenanceUpcoming", materialIcon::event, homeCardTexts::upcoming, upcoming, HomeColourRole::info);
    // With no items at all, this pill keeps the chip line from being empty; the tile below then
    // appears as well, with the same text.
    if (overdue + due + upcoming == 0)
        flow->addWidget(statusPill(u"homeMaintenanceAllClearChip"_qs, materialIcon::checkCircle,
            maintenanceAllClearText.pick(language), homeColour(HomeColourRole::neutral, this), chips));
    column->addWidget(chips);
    if (attention.isEmpty()) {
        column->addWidget(upToDateTile(u"homeMaintenanceAllClear"_qs, maintenanceAllClearText.pick(language), content));
        return;
    }
    const HomeActionRunner* runner = m_context.account ? &m_context.account->read(homeActionRunnerProvider) : nullptr;
    const MaintenanceTypeLabeler labelOf = runner ? runner->maintenanceTypeLabel : MaintenanceTypeLabeler{};
    // Takes the first three in the order the provider gave them. Nothing is sorted by urgency
    // here, so that order decides which trucks get a row.
    for (qsizetype i = 0; i < attention.size() && i < 3; ++i) {
        const ServiceDueSummary& summary = attention[i];
        const QColor colour = homeColour(maintenanceLevelColour(summary.level), this);
        auto* row = new HomeLinkRow(m_context,
            HomeActionRunner::recordLocation(u"/transport/fleet/trucks/"_qs, summary.truck.id), content);
        row->setObjectName(u"homeMaintenanceRow_"_qs + summary.truck.id);
        // A copy, so that the 8 % opacity applies to the background alone and the border, icon and
        // level label keep the full colour.
        QColor tint = colour;
        tint.setAlphaF(0.08);
        // The rule selects the row by its object name, which keeps the background and border off
        // the labels inside it. The name must therefore be set before this line reads it.
        row->setStyleSheet(QStringLiteral("#%1 { background: %2; border: 1px solid %3; border-radius: 8px; }")
                               .arg(row->objectName(), cssColor(tint), cssColor(colour)));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(10, 6, 10, 6);
        auto* glyph = new MaterialIconLabel(levelIcon(summary.level), 20, row);
        glyph->setColor(colour);
        line->addWidget(glyph);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto* plate = plainTextLabel(summary.truck.plateNumber, row);
        plate->setObjectName(QStringLiteral("homeMaintenancePlate"));
        QFont plateFont = plate->font();
        plateFont.setBold(true);
        plate->setFont(plateFont);
        plate->setStyleSheet(QStringLiteral("border: none; background: transparent;"));
        auto* status = plainTextLabel(maintenanceStatusLine(summary, language, labelOf), row);
        status->setObjectName(QStringLiteral("homeMaintenanceStatus"));
        status->setWordWrap(true);
        status->setFont(theme.font(TextStyleRole::bodySmall));
        status->setStyleSheet(QStringLiteral("color: %1; border: none; background: transparent;")
                                  .arg(cssColor(theme.scheme.onSurfaceVariant)));
        texts->addWidget(plate);
        texts->addWidget(status);
        // The stretch gives the texts the spare width, which pushes the level label to the far end
        // of the row.
        line->addLayout(texts, 1);
        auto* level = plainTextLabel(maintenanceLevelLabel(summary.level).pick(language), row);
        level->setObjectName(QStringLiteral("homeMaintenanceLevel"));
        QFont levelFont = level->font();
        levelFont.setBold(true);
        level->setFont(levelFont);
        level->setStyleSheet(QStringLiteral("color: %1; border: none; background: transparent;").arg(cssColor(colour)));
        line->addWidget(level);
        column->addWidget(row);
    }
    // With 5 trucks in `attention`, three have rows and this line stands for the other 2; with
    // exactly 3 it is left out.
    if (attention.size() > 3) {
        auto* more = plainTextLabel(moreText(attention.size() - 3, language), content);
        more->setObjectName(QStringLiteral("homeMaintenanceMore"));
        column->addWidget(more);
    }
}

} // namespace quorvane
