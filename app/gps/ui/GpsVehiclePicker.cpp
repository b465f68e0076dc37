#include "gps/ui/GpsVehiclePicker.h"

#include "core/runtime/ProviderContainer.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "gps/links/GpsLinkProviders.h"
#include "gps/live/GpsLiveController.h"
#include "gps/live/GpsLiveProviders.h"
#include "gps/ui/GpsUiTexts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr TextPair kSelectVehicle{"Select GPS vehicle", "Изберете GPS превозно средство"};
constexpr TextPair kSearch{"Search", "Търсене"};
constexpr TextPair kNoLiveVehicles{"No live GPS vehicles are available right now.",
    "В момента няма налични активни GPS превозни средства."};

QString accountText(const GpsVehicle& vehicle)
{
    const QString label = vehicle.accountLabel.value_or(QString()).trimmed();
    return label.isEmpty() ? gpsProviderDisplayName(vehicle.provider) : label;
}

bool sameVehicle(const GpsVehicle& a, const GpsVehicle& b)
{
    return a.id == b.id && a.provider == b.provider && a.accountId == b.accountId;
}

} // namespace

GpsVehiclePickerDialog::GpsVehiclePickerDialog(QList<GpsVehicle> vehicles, std::optional<GpsVehicle> current, QWidget* parent)
    : QDialog(parent), m_vehicles(std::move(vehicles)), m_current(std::move(current))
{
    setObjectName(u"gpsVehiclePickerDialog"_s);
    auto* column = new QVBoxLayout(this);
    m_search = new QLineEdit(this);
    m_search->setObjectName(u"gpsVehiclePickerSearch"_s);
    m_search->setClearButtonEnabled(true);
    connect(m_search, &QLineEdit::textChanged, this, [this] { refill(); });
    column->addWidget(m_search);
    m_list = new QTreeWidget(this);
    m_list->setObjectName(u"gpsVehiclePickerList"_s);
    m_list->setHeaderHidden(true);
    m_list->setRootIsDecorated(false);
    m_list->setColumnCount(1);
    connect(m_list, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        const QVariant index = item->data(0, Qt::UserRole);
        if (!index.isValid())
            return;
        m_chosen = m_vehicles.value(index.toInt());
        accept();
    });
    column->addWidget(m_list, 1);
    m_empty = plainTextLabel(QString(), u"gpsVehiclePickerEmpty"_s, this);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    column->addWidget(m_empty, 1);
    auto* actions = new QHBoxLayout();
    actions->addStretch(1);
    m_cancel = new QPushButton(this);
    m_cancel->setObjectName(u"gpsVehiclePickerCancel"_s);
    m_cancel->setFlat(true);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    actions->addWidget(m_cancel);
    column->addLayout(actions);
    resize(560, 560);
    refill();
}

void GpsVehiclePickerDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (m_list && (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange))
        refill();
}

void GpsVehiclePickerDialog::refill()
{
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    setWindowTitle(s(kSelectVehicle));
    m_search->setPlaceholderText(s(kSearch));
    m_cancel->setText(s(kGpsCancel));
    const QString query = m_search->text().trimmed().toLower();
    m_list->clear();
    // Sections in the order of their first vehicle; vehicles keep their order inside.
    QStringList sections;
    QHash<QString, QList<int>> members;
    for (int i = 0; i < m_vehicles.size(); ++i) {
        const GpsVehicle& vehicle = m_vehicles[i];
        const QString provider = gpsProviderDisplayName(vehicle.provider);
        const QString haystack = (vehicle.plate + u'\n' + vehicle.name + u'\n' + provider + u'\n' + accountText(vehicle)).toLower();
        if (!query.isEmpty() && !haystack.contains(query))
            continue;
        const QString section = provider + u" • "_s + accountText(vehicle);
        if (!members.contains(section))
            sections.append(section);
        members[section].append(i);
    }
    QFont bold = m_list->font();
    bold.setBold(true);
    const QIcon satellite = materialIconOf(materialIcon::satellite, theme.scheme.onSurfaceVariant, 18);
    for (const QString& section : std::as_const(sections)) {
        auto* heading = new QTreeWidgetItem(m_list, QStringList{section});
        heading->setFont(0, bold);
        heading->setFlags(Qt::ItemIsEnabled);
        for (int index : members.value(section)) {
            const GpsVehicle& vehicle = m_vehicles[index];
            const QString title = vehicle.plate.trimmed().isEmpty() ? vehicle.name : vehicle.plate.trimmed();
            auto* item = new QTreeWidgetItem(m_list, QStringList{title + u'\n' + vehicle.name});
            item->setIcon(0, satellite);
            item->setData(0, Qt::UserRole, index);
            if (m_current && sameVehicle(*m_current, vehicle))
                item->setSelected(true);
        }
    }
    setLabelText(m_empty, s(kNoLiveVehicles));
    m_empty->setVisible(sections.isEmpty());
    m_list->setVisible(!sections.isEmpty());
}

QCoro::Task<std::optional<GpsVehicle>> showGpsVehiclePickerDialog(QWidget* context, std::optional<GpsVehicle> current,
    QList<GpsVehicle> vehicles)
{
    auto* dialog = new GpsVehiclePickerDialog(std::move(vehicles), std::move(current), context);
    auto opening = openAndAwait(dialog);
    co_await std::move(opening);
    const std::optional<GpsVehicle> chosen = dialog->chosen();
    dialog->deleteLater();
    co_return chosen;
}

// --- link actions ----------------------------------------------------------------------------------

QList<GpsVehicle> GpsTruckPageLinkActions::liveVehicles() const
{
    return m_account.read(gpsLiveStateProvider).vehicles;
}

QCoro::Task<std::optional<GpsVehicle>> GpsTruckPageLinkActions::pickVehicle(QWidget* context, std::optional<GpsVehicle> current,
    QList<GpsVehicle> vehicles)
{
    return showGpsVehiclePickerDialog(context, std::move(current), std::move(vehicles));
}

QCoro::Task<void> GpsTruckPageLinkActions::saveLink(QString truckId, GpsVehicle vehicle)
{
    const QList<GpsAccount> enabled = m_account.read(gpsLiveStateProvider).enabledAccounts;
    auto linking = m_account.read(gpsTruckLinkServiceProvider).linkGpsVehicleToTruck(enabled, std::move(truckId), std::move(vehicle));
    co_await std::move(linking);
}

QCoro::Task<void> GpsTruckPageLinkActions::clearLink(QString truckId)
{
    ProviderContainer* account = &m_account;
    BackendGpsFleetLinkRepository& repository = account->read(backendGpsFleetLinkRepositoryProvider);
    auto reading = repository.fetchTruckProviderLinksOf(truckId);
    const QList<GpsTruckProviderLink> links = co_await std::move(reading);
    for (const GpsTruckProviderLink& link : links) {
        if (!link.isActive)
            continue;
        auto switching = repository.deactivateTruckProviderLink(link.id);
        co_await std::move(switching);
        break;
    }
    refreshGeofenceAccounts(*account);
    refreshTruckProviderLinks(*account);
}

} // namespace quorvane
