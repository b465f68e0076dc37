#include "fleet/ui/FleetAvailabilityWidgets.h"

#include "core/data/FleetRows.h"
#include "core/shell/AppRouter.h"
#include "core/shell/AppStrings.h"
#include "core/ui/ThemeAccess.h"
#include "fleet/logic/FleetAvailabilityViews.h"
#include "fleet/logic/FleetProviders.h"
#include "fleet/ui/DataSourceStatusLine.h"
#include "fleet/ui/FleetTexts.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvane {

namespace {

constexpr TextPair kAvailabilityTitle{"Availability and repairs", "Готовност и ремонти"};
constexpr TextPair kNeedsAttention{"Needs attention", "Нужда от внимание"};
constexpr TextPair kAvailability{"Availability", "Готовност"};

void clear(QVBoxLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (item->widget()) {
            item->widget()->hide();
            item->widget()->deleteLater();
        }
        delete item;
    }
}

QLabel* line(QVBoxLayout* layout, const QString& text, const char* name = nullptr, bool bold = false)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    if (name)
        label->setObjectName(QString::fromLatin1(name));
    if (bold)
        label->setStyleSheet(QStringLiteral("font-weight: 600;"));
    layout->addWidget(label);
    return label;
}

// The snapshot both views show, with the status line of its source: a reload or a failure keeps
// the last one on screen (`last`), and the line says so; null before any snapshot arrived.
const FleetOperationsSnapshot* snapshotWithStatus(ProviderContainer* account, std::shared_ptr<const FleetOperationsSnapshot>& last,
    QVBoxLayout* layout, QWidget* owner)
{
    const AsyncValue<FleetOperationsSnapshot>& state = account->read(fleetOperationsSnapshotProvider);
    if (const FleetOperationsSnapshot* loaded = state.valueOrNull())
        last = std::make_shared<const FleetOperationsSnapshot>(*loaded);
    auto* status = new DataSourceStatusLine(QStringLiteral("fleetAvailabilityStatus"),
        [account] { account->invalidate(fleetOperationsSnapshotProvider); }, owner);
    status->setState(kAvailability, state.isLoading(), state.hasError(), last != nullptr);
    layout->addWidget(status);
    return last.get();
}

} // namespace

TruckAvailabilityPanel::TruckAvailabilityPanel(ProviderContainer* account, QString truckId, QWidget* parent)
    : QFrame(parent), m_account(account), m_truckId(std::move(truckId)), m_lines(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("truckAvailabilityPanel"));
    setFrameShape(QFrame::StyledPanel);
    if (m_account)
        m_subscription = m_account->listen(fleetOperationsSnapshotProvider, [this] { rebuild(); });
    rebuild();
}

TruckAvailabilityPanel::~TruckAvailabilityPanel() = default;

void TruckAvailabilityPanel::rebuild()
{
    clear(m_lines);
    const AppStrings& strings = AppStrings::of(this);
    line(m_lines, strings(kAvailabilityTitle), nullptr, true);
    if (!m_account)
        return;
    const FleetOperationsSnapshot* snapshot = snapshotWithStatus(m_account, m_lastSnapshot, m_lines, this);
    if (!snapshot)
        return;
    const TruckAvailabilityText text = truckAvailabilityText(*snapshot, m_truckId, strings.language());
    line(m_lines, (text.availability == FleetAvailability::available ? QStringLiteral("✔ ") : QStringLiteral("⚙ "))
            + fleetAvailabilityLabel(text.availability, strings.language()),
        "truckAvailabilityState", true);
    for (const QString& state : text.stateLines)
        line(m_lines, state);
    line(m_lines, text.inspection, "truckAvailabilityInspection");
    for (const QString& defect : text.defects)
        line(m_lines, defect, "truckAvailabilityDefect");
    for (const auto& [heading, lines] : text.repairs) {
        line(m_lines, heading, "truckAvailabilityRepair", true);
        for (const QString& detail : lines)
            line(m_lines, detail);
    }
    if (!text.nothingOpen.isEmpty())
        line(m_lines, text.nothingOpen, "truckAvailabilityNothingOpen");
}

void TruckAvailabilityPanel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        rebuild();
    QFrame::changeEvent(event);
}

FleetAvailabilitySummary::FleetAvailabilitySummary(ProviderContainer* account, AppRouter* router, QWidget* parent)
    : QFrame(parent), m_account(account), m_router(router), m_lines(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("fleetAvailabilitySummary"));
    setFrameShape(QFrame::StyledPanel);
    if (m_account) {
        m_subscriptions.push_back(m_account->listen(fleetOperationsSnapshotProvider, [this] { rebuild(); }));
        m_subscriptions.push_back(m_account->listen(fleetTrucksStreamProvider, [this] { rebuild(); }));
    }
    rebuild();
}

FleetAvailabilitySummary::~FleetAvailabilitySummary() = default;

void FleetAvailabilitySummary::rebuild()
{
    clear(m_lines);
    const AppStrings& strings = AppStrings::of(this);
    line(m_lines, strings(kAvailabilityTitle), nullptr, true);
    if (!m_account)
        return;
    QList<Truck> trucks;
    if (const QList<Truck>* vehicles = m_account->read(fleetTrucksStreamProvider).valueOrNull()) {
        for (const Truck& vehicle : *vehicles) {
            if (isTruck(vehicle))
                trucks.append(vehicle);
        }
    }
    const FleetOperationsSnapshot* snapshot = snapshotWithStatus(m_account, m_lastSnapshot, m_lines, this);
    const auto count = [&](int value) { return snapshot ? QString::number(value) : QStringLiteral("—"); };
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
    if (items.isEmpty())
        return;
    line(m_lines, strings(kNeedsAttention), "fleetNeedsAttention", true);
    for (const FleetAttentionItem& item : items) {
        auto* tile = new QPushButton(item.title + QStringLiteral("  —  ") + item.subtitle + QStringLiteral("  ›"), this);
        tile->setObjectName(QStringLiteral("fleetAttentionItem"));
        tile->setFlat(true);
        tile->setStyleSheet(QStringLiteral("text-align: left;"));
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
    if (event->type() == QEvent::LanguageChange)
        rebuild();
    QFrame::changeEvent(event);
}

} // namespace quorvane
