/*
 * Shows how many trucks are available, in the workshop or out of service, with links to those
 * needing attention, and supplies a separate view for a truck list that failed to load. The
 * summary listens to the operations snapshot and the vehicle list; a change in either, or of the
 * language, runs rebuild, which clears the lines and creates them again. The error view gets its
 * message from outside through setError, and its retry button invalidates the same vehicle list
 * provider that the summary listens to.
 */
#include "fleet/ui/FleetAvailabilitySummary.h"

#include "core/auth/AccountProviders.h"
#include "core/auth/CompanyMemberProviders.h"
#include "core/models/CompanyRecords.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FailureText.h"
#include "core/shell/AppRouter.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/shell/ExternalOpening.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ScreenState.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "domain/fleet/FleetLiveLists.h"
#include "domain/fleet/FleetRows.h"
#include "fleet/logic/FleetAvailabilityViews.h"
#include "fleet/logic/FleetOperationForm.h"
#include "fleet/logic/FleetProviders.h"
#include "fleet/logic/FleetSharedTexts.h"
#include "fleet/logic/TruckDocuments.h"
#include "fleet/ui/AttachmentChooserProvider.h"
#include "fleet/ui/DataSourceStatusLine.h"
#include "fleet/ui/FleetAvailabilityWidgetsParts.h"
#include "fleet/ui/FleetSharedViews.h"
#include "fleet/ui/FleetTexts.h"
#include "fleet/ui/maintenance/FleetOperationDialog.h"

#include <QEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <typeinfo>

namespace quorvane {

namespace {

using fleetAvailabilityWidgetsParts::kAvailabilityTitle;
using fleetAvailabilityWidgetsParts::line;
using fleetAvailabilityWidgetsParts::snapshotWithStatus;

} // namespace

FleetAvailabilitySummary::FleetAvailabilitySummary(ProviderContainer* account, AppRouter* router, QWidget* parent)
    : QFrame(parent), m_account(account), m_router(router), m_lines(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("fleetAvailabilitySummary"));
    setFrameShape(QFrame::StyledPanel);
    // Without an account there is nothing to listen to, and rebuild stops after the title.
    if (m_account) {
        m_subscriptions.push_back(m_account->listen(fleetOperationsSnapshotProvider, [this] { rebuild(); }));
        m_subscriptions.push_back(m_account->listen(fleetTrucksStreamProvider, [this] { rebuild(); }));
    }
    // Gives the first content at once, without waiting for a provider to report a change.
    rebuild();
}

FleetAvailabilitySummary::~FleetAvailabilitySummary() = default;

// Fills m_lines from top to bottom, so the order of the steps is the order on screen: title,
// source status, counts, then the attention items.
void FleetAvailabilitySummary::rebuild()
{
    clearLayoutLater(m_lines);
    const AppStrings& strings = AppStrings::of(this);
    line(m_lines, strings(kAvailabilityTitle), nullptr, true);
    if (!m_account)
        return;
    QList<Truck> trucks;
    // While the provider has no value the pointer is null and the list stays empty. Vehicles that
    // fail isTruck are left out of both the counts and the attention items.
    if (const QList<Truck>* vehicles = m_account->read(fleetTrucksStreamProvider).valueOrNull()) {
        for (const Truck& vehicle : *vehicles) {
            if (isTruck(vehicle))
                trucks.append(vehicle);
        }
    }
    // This call is handed m_lines, so whatever it adds lands between the title and the counts. A
    // null result means there is no snapshot to count from.
    const FleetOperationsSnapshot* snapshot = snapshotWithStatus(m_account, m_lastSnapshot, m_lines, this);
    // Without a snapshot all seven figures show a dash, so that missing data doesn't read as zero.
    // With one, a count of 2 gives "Open defects: 2"; without it, "Open defects: —".
    const auto count = [&](int value) { return snapshot ? QString::number(value) : QStringLiteral("—"); };
    // The default counts merely fill the variable: count ignores its argument when there is no
    // snapshot, so their values never reach the text.
    const FleetAvailabilityCounts counts = snapshot ? fleetAvailabilityCounts(trucks, *snapshot) : FleetAvailabilityCounts{};
    const Language language = strings.language();
    const QStringList chips{fleetAvailabilityLabel(FleetAvailability::available, language) + QStringLiteral(": ") + count(counts.available),
        fleetAvailabilityLabel(FleetAvailability::inWorkshop, language) + QStringLiteral(": ") + count(counts.inWorkshop),
        fleetAvailabilityLabel(FleetAvailability::outOfService, language) + QStringLiteral(": ") + count(counts.outOfService),
        fleetAvailabilityLabel(FleetAvailability::unknown, language) + QStringLiteral(": ") + count(counts.unknown),
        strings(TextPair{"Open defects", "Отворени дефекти"}) + QStringLiteral(": ") + count(counts.defects),
        strings(TextPair{"Repair jobs", "Ремонти"}) + QStringLiteral(": ") + count(counts.repairs),
        strings(TextPair{"No recorded inspection", "Няма записана проверка"}) + QStringLiteral(": ") + count(counts.withoutInspection)};
    line(m_lines, chips.join(QStringLiteral("   ·   ")), "fleetAvailabilityCounts");
    if (!snapshot)
        return;
    const QList<FleetAttentionItem> items = fleetAttentionItems(trucks, *snapshot, language);
    // Leaving here also keeps the heading away when nothing needs attention.
    if (items.isEmpty())
        return;
    line(m_lines, strings(fleetSharedTexts::needsAttention), "fleetNeedsAttention", true);
    for (const FleetAttentionItem& item : items) {
        auto* tile = new QPushButton(item.title + QStringLiteral("  —  ") + item.subtitle + QStringLiteral("  ›"), this);
        // The tiles all share this object name, so it marks the kind of row and not a particular
        // truck.
        tile->setObjectName(QStringLiteral("fleetAttentionItem"));
        tile->setFlat(true);
        tile->setStyleSheet(QStringLiteral("text-align: left;"));
        // The click comes long after this loop and its item list are gone, so the lambda needs its
        // own copy of the id. Without a router the click does nothing.
        const QString truckId = item.truckId;
        connect(tile, &QPushButton::clicked, this, [this, truckId] {
            if (m_router)
                m_router->push(QStringLiteral("/transport/fleet/trucks/") + truckId + QStringLiteral("?section=overview"));
        });
        m_lines->addWidget(tile);
    }
}

void FleetAvailabilitySummary::changeEvent(QEvent* event)
{
    // The lines hold finished text in one language, so they are built again as a whole.
    if (event->type() == QEvent::LanguageChange)
        rebuild();
    QFrame::changeEvent(event);
}

TrucksLoadErrorView::TrucksLoadErrorView(ProviderContainer* account, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("trucksLoadErrorView"));
    auto* layout = new QVBoxLayout(this);
    // This stretch and the equal one at the end keep the block centred vertically.
    layout->addStretch(1);
    auto* icon = plainTextLabel(this);
    // The colour is drawn into the pixmap here, from the theme found at construction; retranslate
    // leaves the icon alone.
    icon->setPixmap(materialIconOf(materialIcon::errorOutline, themeOf(this).scheme.error, 64).pixmap(64, 64));
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);
    m_title = plainTextLabel(this);
    m_title->setObjectName(QStringLiteral("trucksLoadErrorTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setStyleSheet(QStringLiteral("font-weight: 600;"));
    layout->addWidget(m_title);
    m_message = plainTextLabel(this);
    m_message->setObjectName(QStringLiteral("trucksLoadErrorMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->setEnabled(false); // the muted colour
    layout->addWidget(m_message);
    m_retry = variantButton(QStringLiteral("trucksLoadErrorRetry"), QString(), "filled", this);
    m_retry->setIcon(materialIconOf(materialIcon::refresh, themeOf(this).scheme.onPrimary, 18));
    // The lambda captures the account pointer itself, as the view keeps no member for it, so a
    // non-null account must stay valid as long as the button can be clicked. With a null account
    // the click does nothing.
    connect(m_retry, &QPushButton::clicked, this, [account] {
        if (account)
            account->invalidate(fleetTrucksStreamProvider);
    });
    layout->addWidget(m_retry, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    retranslate();
}

void TrucksLoadErrorView::setError(const QString& message)
{
    // The message is shown as passed in. A language change renews the title and the button but not
    // this text, which stays in the caller's wording until the next setError.
    m_message->setText(message);
}

void TrucksLoadErrorView::retranslate()
{
    const AppStrings& strings = AppStrings::of(this);
    m_title->setText(strings(commonTexts::errorLoadingTrucks));
    m_retry->setText(strings(commonTexts::retry));
}

void TrucksLoadErrorView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

} // namespace quorvane
