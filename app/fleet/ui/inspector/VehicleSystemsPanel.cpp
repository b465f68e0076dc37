/*
 * Builds a panel of two cards: the vehicle inspector with a row of system chips, and below it the
 * maintenance records of the system in force. A chip click and a selection in the inspector both
 * end in setSystemFilter, so m_filter is the one state that decides the checked chip, the heading
 * and the records asked for. The request for records is derived from the truck's id and m_filter;
 * after either changes, the code listens again first and then redraws. Texts, dates and numbers
 * are written during a refresh, which is why a language change needs nothing more than another
 * one.
 */
#include "fleet/ui/inspector/VehicleSystemsPanel.h"

#include "core/auth/AuthProviders.h"
#include "core/enums/EnumSupport.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/ScreenState.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/SofiaTime.h"
#include "domain/fleet/FleetDataProviders.h"
#include "domain/fleet/FleetRows.h"
#include "fleet/inspector/InspectorCatalog.h"
#include "fleet/logic/FleetSharedTexts.h"
#include "fleet/logic/MaintenanceLabels.h"
#include "fleet/ui/inspector/VehicleInspector.h"

#include <QFrame>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvane {

using namespace Qt::StringLiterals;

namespace {

namespace systemsTexts {
// In each pair the English text comes first and the Bulgarian second; refreshes choose between
// them with pick(language).
constexpr TextPair title{"Vehicle systems", "Системи на автомобила"};
constexpr TextPair intro{"Rotate and zoom the vehicle in 3D. Select a component or service from the catalog.",
    "Завъртете и приближете превозното средство в 3D. Изберете компонент или обслужване от каталога."};
constexpr TextPair recorded{"Recorded parts", "Записани части"};
constexpr TextPair note{"Manual service records by maintenance type. Invoice events and custom categories remain in the "
                        "full history below.",
    "Ръчни записи по вид поддръжка. Фактурите и персонализираните категории са в пълната история по-долу."};
constexpr TextPair none{"No recorded service for this system.", "Няма записани обслужвания за тази система."};
} // namespace systemsTexts

// Dates and odometer readings follow the app's language through this locale, not the system's
// default one.
QLocale systemsLocale(Language language)
{
    return language == Language::bulgarian ? QLocale(QLocale::Bulgarian, QLocale::Bulgaria)
                                           : QLocale(QLocale::English, QLocale::UnitedStates);
}

// The quoted part of the Bulgarian pattern is copied as it stands. For 5 March 2024 the result is
// "5.03.2024 г." in Bulgarian and "Mar 5, 2024" in English.
QString systemsDate(Language language, const Instant& at)
{
    const QDate day = sofiaCalendarDay(at);
    return language == Language::bulgarian ? systemsLocale(language).toString(day, u"d.MM.yyyy 'г.'"_s)
                                           : systemsLocale(language).toString(day, u"MMM d, yyyy"_s);
}

QLabel* systemsLabel(const QString& text, const QString& name, QWidget* parent, bool muted = false)
{
    auto* label = plainTextLabel(text, parent);
    label->setObjectName(name);
    // Provider and part names from records pass through here. Without a fixed plain format QLabel
    // guesses, and a name containing tags could be shown as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (muted)
        label->setProperty("textRole", u"muted"_s);
    return label;
}

QFrame* systemsCard(const QString& name, QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setFrameShape(QFrame::StyledPanel);
    return frame;
}

} // namespace

// The parameter truck is moved into m_truck, so the body must read the member. Labels and chips
// are created without text; the refresh at the end fills them, the same way as after a language
// change.
VehicleSystemsPanel::VehicleSystemsPanel(ProviderContainer& account, Truck truck, RecordServiceCallback onRecordService,
    QWidget* parent)
    : QWidget(parent), m_account(account), m_truck(std::move(truck))
{
    setObjectName(u"vehicleSystemsPanel"_s);
    const QString companyId = m_truck.companyId.value_or(QString());
    // A truck without a company id, or with an empty one, leaves m_repository null, and the
    // inspector below is then given that null together with an empty id.
    if (!companyId.isEmpty())
        m_repository = std::make_shared<VehicleInspectionRepository>(m_account.read(backendClientProvider));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    QFrame* first = systemsCard(u"vehicleSystemsCard"_s, this);
    auto* firstColumn = new QVBoxLayout(first);
    firstColumn->setContentsMargins(16, 16, 16, 16);
    firstColumn->setSpacing(4);
    m_title = systemsLabel(QString(), u"vehicleSystemsTitle"_s, first);
    m_title->setProperty("textRole", u"title"_s);
    m_intro = systemsLabel(QString(), u"vehicleSystemsIntro"_s, first, true);
    firstColumn->addWidget(m_title);
    firstColumn->addWidget(m_intro);
    firstColumn->addSpacing(12);
    // Carries a selection in the inspector over to the filter; a cleared selection passes nullopt
    // on to serviceSystemOfGroup. The link runs one way: a chip click changes the filter without
    // touching the inspector's selection. The QPointer makes a call that comes after the panel is
    // gone do nothing.
    const CatalogEntryCallback onSelected = [self = QPointer<VehicleSystemsPanel>(this)](
                                                const std::optional<VehicleComponentCatalogEntry>& entry) {
        if (self)
            self->setSystemFilter(serviceSystemOfGroup(entry ? std::optional(entry->group) : std::nullopt));
    };
    m_inspector = new VehicleInspector({m_truck.id, companyId, !isTruck(m_truck)}, m_repository, onSelected,
        std::move(onRecordService), first);
    firstColumn->addWidget(m_inspector);
    firstColumn->addSpacing(8);
    m_chips = new QWidget(first);
    auto* chips = new FlowLayout(m_chips, 8);
    chips->setContentsMargins(0, 0, 0, 0);
    // Every system gets a chip, even one not offered for this vehicle, because setTruck can change
    // the kind later; refresh then only shows or hides them.
    for (VehicleServiceSystem system : enumValues<VehicleServiceSystem>()) {
        auto* chip = new QPushButton(m_chips);
        chip->setObjectName(u"systemChip-"_s + enumName(system));
        chip->setCheckable(true);
        chip->setProperty("system", int(enumIndex(system)));
        chips->addWidget(chip);
        m_chipButtons.append(chip);
        connect(chip, &QPushButton::clicked, this, [this, system] { setSystemFilter(system); });
    }
    firstColumn->addWidget(m_chips);
    column->addWidget(first);

    QFrame* second = systemsCard(u"recordedPartsCard"_s, this);
    auto* secondColumn = new QVBoxLayout(second);
    secondColumn->setContentsMargins(16, 16, 16, 16);
    secondColumn->setSpacing(8);
    m_recordsHeading = systemsLabel(QString(), u"recordedPartsHeading"_s, second);
    m_recordsHeading->setProperty("textRole", u"title"_s);
    m_description = systemsLabel(QString(), u"recordedPartsDescription"_s, second, true);
    m_recordsNote = systemsLabel(QString(), u"recordedPartsNote"_s, second, true);
    secondColumn->addWidget(m_recordsHeading);
    secondColumn->addWidget(m_description);
    secondColumn->addWidget(m_recordsNote);
    secondColumn->addSpacing(8);
    m_recordsArea = new QWidget(second);
    m_recordsColumn = new QVBoxLayout(m_recordsArea);
    m_recordsColumn->setContentsMargins(0, 0, 0, 0);
    m_recordsColumn->setSpacing(16);
    secondColumn->addWidget(m_recordsArea);
    column->addWidget(second);

    // These come last because the listener's callback and the refresh use the labels, chips and
    // records column made above.
    listenToRecords();
    refresh();
}

VehicleSystemsPanel::~VehicleSystemsPanel() = default;

void VehicleSystemsPanel::setTruck(const Truck& truck)
{
    // Compared before m_truck is overwritten; afterwards both sides would be the same truck.
    const bool kindChanged = isTruck(truck) != isTruck(m_truck);
    m_truck = truck;
    m_inspector->setVehicle({m_truck.id, m_truck.companyId.value_or(QString()), !isTruck(m_truck)}, m_repository);
    // A filter the new kind doesn't offer would have its chip hidden while still narrowing the
    // records, so it falls back to all. A filter offered for both kinds is kept.
    if (kindChanged && !offeredServiceSystems(!isTruck(m_truck)).contains(m_filter))
        m_filter = VehicleServiceSystem::all;
    listenToRecords();
    refresh();
}

// Listening, reading and retrying all build their request here, so they address the same records
// as long as listenToRecords has run since the last change of truck or filter.
TruckRecordsRequest VehicleSystemsPanel::recordsRequest() const
{
    return TruckRecordsRequest{m_truck.id, maintenanceTypesOfSystem(m_filter), kNewestRecordsOfSystem};
}

// Replaces the subscription held in m_records with one for the current request. Changing m_truck
// or m_filter without calling this would leave the panel reading one request and listening to
// another.
void VehicleSystemsPanel::listenToRecords()
{
    m_records = m_account.listen(truckMaintenanceRecordsProvider(recordsRequest()), [this] { refreshRecords(); });
}

void VehicleSystemsPanel::setSystemFilter(VehicleServiceSystem filter)
{
    m_filter = filter;
    listenToRecords();
    refresh();
}

void VehicleSystemsPanel::refresh()
{
    const Language language = AppStrings::of(this).language();
    m_title->setText(systemsTexts::title.pick(language));
    m_intro->setText(systemsTexts::intro.pick(language));
    const QList<VehicleServiceSystem> offered = offeredServiceSystems(!isTruck(m_truck));
    for (qsizetype i = 0; i < m_chipButtons.size(); ++i) {
        // Chips were appended in enumValues order and hidden ones stay in the list, so position i
        // is the same system in both.
        const VehicleServiceSystem system = enumValues<VehicleServiceSystem>()[std::size_t(i)];
        QPushButton* chip = m_chipButtons[i];
        // "&" is a label's own character, not a shortcut mark.
        chip->setText(enumLabel(system, language).replace(u'&', u"&&"_s));
        // A click toggles a checkable button by itself, so clicking the chip already in force
        // would uncheck it; this sets it back. setChecked doesn't emit clicked, so the filter
        // isn't set again.
        chip->setChecked(system == m_filter);
        chip->setVisible(offered.contains(system));
    }
    m_recordsHeading->setText(systemsTexts::recorded.pick(language) + u" · "_s + enumLabel(m_filter, language));
    m_description->setText(serviceSystemDescription(language, m_filter, !isTruck(m_truck)));
    m_recordsNote->setText(systemsTexts::note.pick(language));
    refreshRecords();
}

// Rebuilds the records area from nothing on each call and shows one of four states, tested in this
// order: error, loading, empty, rows. An error therefore wins even if a value is present too.
void VehicleSystemsPanel::refreshRecords()
{
    clearLayoutLater(m_recordsColumn);
    const Language language = AppStrings::of(this).language();
    const AsyncValue<MaintenanceRecordPage> loaded = m_account.read(truckMaintenanceRecordsProvider(recordsRequest()));
    if (loaded.hasError()) {
        auto* failure = new QWidget(m_recordsArea);
        failure->setObjectName(u"recordedPartsError"_s);
        auto* failureColumn = new QVBoxLayout(failure);
        failureColumn->addWidget(systemsLabel(fleetSharedTexts::errorLoadingMaintenanceData.pick(language), u"recordedPartsErrorText"_s, failure), 0,
            Qt::AlignHCenter);
        auto* retry = variantButton(u"recordedPartsRetry"_s, commonTexts::retry.pick(language), "text", failure);
        failureColumn->addWidget(retry, 0, Qt::AlignHCenter);
        // The request is built at the click, not captured when the button is made, so it follows
        // the current truck and filter.
        connect(retry, &QPushButton::clicked, this,
            [this] { m_account.invalidate(truckMaintenanceRecordsProvider(recordsRequest())); });
        m_recordsColumn->addWidget(failure);
        return;
    }
    // Null here means neither an error nor a value yet, which gives the spinner; a loaded page
    // with no records goes on to the empty text instead.
    const QList<MaintenanceRecord>* records = loaded.valueOrNull() ? &loaded.valueOrNull()->records : nullptr;
    if (!records) {
        auto* spinner = new QProgressBar(m_recordsArea);
        spinner->setObjectName(u"recordedPartsLoading"_s);
        // Equal minimum and maximum of 0 turn the bar into a busy indicator without a percentage.
        spinner->setRange(0, 0);
        spinner->setTextVisible(false);
        spinner->setFixedSize(60, 4);
        m_recordsColumn->addWidget(spinner, 0, Qt::AlignHCenter);
        return;
    }
    // The current filter is applied to the loaded page as well, so the empty text depends on what
    // remains, not on the page itself being empty.
    const QList<MaintenanceRecord> shown = newestRecordsOfSystem(*records, m_filter);
    if (shown.isEmpty()) {
        QLabel* none = systemsLabel(systemsTexts::none.pick(language), u"recordedPartsEmpty"_s, m_recordsArea, true);
        none->setContentsMargins(0, 24, 0, 24);
        m_recordsColumn->addWidget(none);
        return;
    }
    const QLocale locale = systemsLocale(language);
    for (const MaintenanceRecord& record : shown) {
        auto* row = new QWidget(m_recordsArea);
        row->setObjectName(u"recordedPartsRow"_s);
        row->setProperty("recordId", record.id);
        auto* rowColumn = new QVBoxLayout(row);
        rowColumn->setContentsMargins(0, 0, 0, 0);
        rowColumn->setSpacing(4);
        rowColumn->addWidget(systemsLabel(maintenanceTypeLabel(language, record.maintenanceType, record.customTypeName),
            u"recordedPartsType"_s, row));
        // With 0 decimals the reading is rounded: 123456.7 appears as "123,457 km" in English. A
        // missing or empty provider is left out, so the line never ends in a separator.
        QStringList line{systemsDate(language, record.serviceDate),
            locale.toString(record.odometerAtService, 'f', 0) + u" km"_s};
        if (record.serviceProvider && !record.serviceProvider->isEmpty())
            line.append(*record.serviceProvider);
        rowColumn->addWidget(systemsLabel(line.join(u" · "_s), u"recordedPartsLine"_s, row, true));
        for (const PartReplaced& part : record.partsReplaced) {
            QStringList parts{part.name};
            if (part.partNumber && !part.partNumber->isEmpty())
                parts.append(*part.partNumber);
            // Tests whether a quantity is present, not its size, so a stored 0 still appears as "×
            // 0". A part with a number and a quantity reads like "Oil filter · AB-12 · × 2".
            if (part.quantity)
                parts.append(u"× "_s + QString::number(*part.quantity));
            rowColumn->addWidget(systemsLabel(parts.join(u" · "_s), u"recordedPartsPart"_s, row, true));
        }
        m_recordsColumn->addWidget(row);
    }
}

// Record rows hold finished strings, so a new language means rebuilding them along with the titles
// and chips.
void VehicleSystemsPanel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        refresh();
}

} // namespace quorvane
