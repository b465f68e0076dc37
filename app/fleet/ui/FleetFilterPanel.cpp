/*
 * Lets the user edit a draft of the fleet's filters and hands it over only on Apply. The
 * constructor copies the current filters into m_edited, builds the controls and connects each one
 * to its field of the draft. Values travel back from the draft to the controls through showEdited,
 * with m_showing raised so that the combo boxes do not treat this as a user's choice. The truck
 * list feeds only the options of the exact-value rows. Words and colours are set apart from the
 * values, in retranslate.
 */
#include "fleet/ui/FleetFilterPanel.h"

#include "core/runtime/BackgroundTask.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MultiValueFilterField.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "domain/fleet/FleetLiveLists.h"
#include "fleet/logic/FleetFilterOptions.h"
#include "fleet/logic/FleetFiltersController.h"
#include "fleet/logic/FleetProviders.h"
#include "fleet/logic/FleetSharedTexts.h"
#include "fleet/ui/FleetTexts.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorvane {

namespace {
namespace fleetFilterPanelTexts {
constexpr TextPair exactFilters{"Exact filters", "Точни филтри"};
constexpr TextPair plateNumber{"Plate number", "Регистрационен номер"};
constexpr TextPair fullService{"Full Service status", "Състояние на пълното обслужване"};
constexpr TextPair gpsLink{"GPS link", "GPS връзка"};
constexpr TextPair assignment{"Driver or trailer assignment", "Назначен шофьор или ремарке"};
} // namespace fleetFilterPanelTexts

// The exact-value rows in the panel's order: their names, labels and icons.
struct ExactRow {
    const char* name;
    TextPair label;
    char16_t icon;
};
// The position of a row is its identity: exactSet and refreshOptions use the same order, and row
// 3, the years, is handled by number in several places. Adding or moving a row means changing all
// of them together.
constexpr ExactRow kExactRows[] = {{"fleetFilterPlates", fleetFilterPanelTexts::plateNumber, materialIcon::localShipping},
    {"fleetFilterMakes", commonTexts::make, materialIcon::business}, {"fleetFilterModels", commonTexts::model, materialIcon::list},
    {"fleetFilterYears", commonTexts::year, materialIcon::calendarToday},
    {"fleetFilterOperators", fleetSharedTexts::operatorText, materialIcon::personOutline},
    {"fleetFilterTrailers", commonTexts::trailer, materialIcon::localShipping}};

// The filters keep years as numbers while the row works with texts, so 2019 becomes "2019". The
// row's handler in the constructor converts them back.
QSet<QString> asTexts(const QSet<qint64>& years)
{
    QSet<QString> texts;
    for (qint64 year : years)
        texts.insert(QString::number(year));
    return texts;
}

// Gives the draft's own set for a row, for reading or replacing. Row 3 has no text set and its
// entry is null, so callers must treat the years separately before calling this.
QSet<QString>& exactSet(FleetFilters& filters, int row)
{
    QSet<QString>* sets[] = {&filters.plates, &filters.makes, &filters.models, nullptr, &filters.operators, &filters.trailers};
    return *sets[row];
}

// Each item carries its enum value as data, so choices are read and set by value and not by
// position. The English labels stand only until retranslate replaces them.
template<typename E>
QComboBox* enumCombo(const char* name, QString (*label)(E, Language))
{
    auto* combo = new QComboBox;
    combo->setObjectName(QString::fromLatin1(name));
    for (E value : enumValues<E>())
        combo->addItem(label(value, Language::english), int(value));
    return combo;
}

// Finds each label from the item's stored value and changes only the text, so the current choice
// stays as it is.
template<typename E>
void relabel(QComboBox* combo, QString (*label)(E, Language), Language language)
{
    for (int i = 0; i < combo->count(); ++i)
        combo->setItemText(i, label(E(combo->itemData(i).toInt()), language));
}

// Gives fleetSortLabel, which takes a flag, the signature that enumCombo and relabel expect.
QString sortLabel(FleetMobileSort sort, Language language)
{
    return fleetSortLabel(sort, language == Language::bulgarian);
}

void select(QComboBox* combo, int value)
{
    // findData returns -1 for a value the box does not hold, which leaves nothing selected.
    combo->setCurrentIndex(combo->findData(value));
}

} // namespace

// The filters are copied, so edits stay in the panel until Apply. The account is kept by reference
// and must outlive the panel.
FleetFilterPanel::FleetFilterPanel(ProviderContainer& account, std::function<void()> onClose, QWidget* parent)
    : QWidget(parent), m_account(account), m_onClose(std::move(onClose)), m_edited(account.read(fleetFiltersProvider).filters())
{
    setObjectName(QStringLiteral("fleetFilterPanel"));
    auto* outer = new QVBoxLayout(this);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setSpacing(6);
    // Each call adds a heading without words. retranslate fills them by position, so the seven
    // calls below must match its array in number and order; an eighth call alone would read past
    // its end.
    const auto heading = [&] {
        auto* label = plainTextLabel();
        label->setStyleSheet(QStringLiteral("font-weight: 600; margin-top: 10px;"));
        m_headings.append(label);
        column->addWidget(label);
    };

    heading();
    auto* segments = new QHBoxLayout;
    segments->setSpacing(0);
    m_vehicleType = new QButtonGroup(this);
    m_vehicleType->setExclusive(true);
    for (FleetVehicleFilter value : enumValues<FleetVehicleFilter>()) {
        auto* segment = variantButton(QStringLiteral("fleetFilterType_") + enumName(value), QString(), "outlined", body);
        segment->setCheckable(true);
        // The enum value serves as the button's id, which the click handler and showEdited rely on
        // to convert between the two.
        m_vehicleType->addButton(segment, int(value));
        segments->addWidget(segment, 1);
    }
    column->addLayout(segments);
    // idClicked comes from a click and not from setChecked, so showEdited can check a segment
    // without coming back here.
    connect(m_vehicleType, &QButtonGroup::idClicked, this, [this](int id) { m_edited.vehicleType = FleetVehicleFilter(id); });

    heading();
    m_availability = enumCombo("fleetFilterAvailability", fleetAvailabilityFilterLabel);
    column->addWidget(m_availability);

    heading();
    for (int row = 0; row < int(std::size(kExactRows)); ++row) {
        auto* line = new MultiValueFilterField(QString::fromLatin1(kExactRows[row].name), kExactRows[row].icon, QString(), {}, {},
            [this, row](QSet<QString> values) {
                // The row hands over its whole set, so the years are cleared and filled again.
                // "2019" is stored as 2019; a text that is not a whole number is skipped.
                if (row == 3) {
                    m_edited.years.clear();
                    for (const QString& text : values) {
                        bool number = false;
                        const qint64 year = text.toLongLong(&number);
                        if (number)
                            m_edited.years.insert(year);
                    }
                } else {
                    exactSet(m_edited, row) = values;
                }
            },
            body);
        m_exact.append(line);
        column->addWidget(line);
    }

    heading();
    m_fullService = enumCombo("fleetFilterFullService", fleetFullServiceFilterLabel);
    column->addWidget(m_fullService);
    heading();
    m_gpsLink = enumCombo("fleetFilterGpsLink", fleetGpsLinkFilterLabel);
    column->addWidget(m_gpsLink);
    heading();
    m_assignment = enumCombo("fleetFilterAssignment", fleetAssignmentFilterLabel);
    column->addWidget(m_assignment);
    heading();
    m_sort = enumCombo("fleetFilterSort", sortLabel);
    column->addWidget(m_sort);
    column->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);

    const auto follow = [this](QComboBox* combo, auto setter) {
        connect(combo, &QComboBox::currentIndexChanged, this, [this, combo, setter] {
            // currentIndexChanged also fires when code changes the box, hence the flag. An index
            // of -1 has no data, and toInt would turn that into 0, a value nobody chose.
            if (!m_showing && combo->currentIndex() >= 0)
                setter(m_edited, combo->currentData().toInt());
        });
    };
    follow(m_availability, [](FleetFilters& f, int v) { f.availability = FleetAvailabilityFilter(v); });
    follow(m_fullService, [](FleetFilters& f, int v) { f.fullServiceStatus = FleetFullServiceFilter(v); });
    follow(m_gpsLink, [](FleetFilters& f, int v) { f.gpsLink = FleetGpsLinkFilter(v); });
    follow(m_assignment, [](FleetFilters& f, int v) { f.assignment = FleetAssignmentFilter(v); });
    follow(m_sort, [](FleetFilters& f, int v) { f.sort = FleetMobileSort(v); });

    auto* buttons = new QHBoxLayout;
    m_clearAll = variantButton(QStringLiteral("fleetFilterClear"), QString(), "outlined", this);
    m_apply = variantButton(QStringLiteral("fleetFilterApply"), QString(), "filled", this);
    buttons->addWidget(m_clearAll, 1);
    buttons->addWidget(m_apply, 1);
    outer->addLayout(buttons);
    // Resets only the draft and the controls; the filters in use change when Apply is pressed.
    connect(m_clearAll, &QPushButton::clicked, this, [this] {
        m_edited = FleetFilters{};
        showEdited();
    });
    connect(m_apply, &QPushButton::clicked, this, &FleetFilterPanel::apply);

    m_subscriptions.push_back(m_account.listen(fleetTrucksStreamProvider, [this] { refreshOptions(); }));
    // The first fill is done here, and the subscription takes care of later changes. The combo
    // boxes are already connected at this point, so showEdited has to raise its flag even on this
    // first run.
    refreshOptions();
    showEdited();
    retranslate();
}

FleetFilterPanel::~FleetFilterPanel() = default;

// Copies the draft into every control. The flag covers the whole run, because each combo box
// reports its change while the others may still show old values.
void FleetFilterPanel::showEdited()
{
    m_showing = true;
    m_vehicleType->button(int(m_edited.vehicleType))->setChecked(true);
    select(m_availability, int(m_edited.availability));
    select(m_fullService, int(m_edited.fullServiceStatus));
    select(m_gpsLink, int(m_edited.gpsLink));
    select(m_assignment, int(m_edited.assignment));
    select(m_sort, int(m_edited.sort));
    for (int row = 0; row < m_exact.size(); ++row)
        m_exact[row]->setChosen(row == 3 ? asTexts(m_edited.years) : exactSet(m_edited, row));
    m_showing = false;
}

// Without a loaded truck list the options are worked out from an empty one. The draft is not
// touched here, so choices made before a reload remain in it.
void FleetFilterPanel::refreshOptions()
{
    const QList<Truck>* vehicles = m_account.read(fleetTrucksStreamProvider).valueOrNull();
    const FleetFilterOptions options = fleetFilterOptions(vehicles ? *vehicles : QList<Truck>());
    // Must follow the order of kExactRows; otherwise a row would offer another field's values.
    const QStringList* lists[] = {&options.plates, &options.makes, &options.models, &options.years, &options.operators,
        &options.trailers};
    for (int row = 0; row < m_exact.size(); ++row)
        m_exact[row]->setOptions(*lists[row]);
}

// The save belongs to the controller and holds its own copy of the draft, so it does not need the
// panel to stay open. The callback comes last because it may remove the panel, and nothing here
// touches the panel afterwards.
void FleetFilterPanel::apply()
{
    FleetFiltersController& controller = m_account.read(fleetFiltersProvider);
    // The controller applies the filters at once; storing them only reaches the debug log when it
    // fails, so the panel closes either way.
    startOwnedTask(&controller, QStringLiteral("fleetFiltersSave"),
        [&controller, filters = m_edited] { return controller.save(filters); });
    if (m_onClose)
        m_onClose();
}

// Sets every word again, and also the colours of the checked segment, which are written into a
// style sheet as fixed values.
void FleetFilterPanel::retranslate()
{
    const AppStrings& strings = AppStrings::of(this);
    const Language language = strings.language();
    // One entry for each heading call in the constructor, in the same order.
    const TextPair headings[] = {fleetSharedTexts::vehicleType, commonTexts::availability, fleetFilterPanelTexts::exactFilters, fleetFilterPanelTexts::fullService, fleetFilterPanelTexts::gpsLink,
        fleetFilterPanelTexts::assignment, commonTexts::sort};
    for (int i = 0; i < m_headings.size(); ++i)
        m_headings[i]->setText(strings(headings[i]));
    const AppTheme& theme = themeOf(this);
    for (QAbstractButton* segment : m_vehicleType->buttons()) {
        segment->setText(fleetVehicleFilterLabel(FleetVehicleFilter(m_vehicleType->id(segment)), language));
        segment->setStyleSheet(QStringLiteral("QPushButton:checked { background: %1; color: %2; font-weight: 600; }")
                                   .arg(cssColor(theme.scheme.primaryContainer), cssColor(theme.scheme.onPrimaryContainer)));
    }
    m_showing = true;
    relabel(m_availability, fleetAvailabilityFilterLabel, language);
    relabel(m_fullService, fleetFullServiceFilterLabel, language);
    relabel(m_gpsLink, fleetGpsLinkFilterLabel, language);
    relabel(m_assignment, fleetAssignmentFilterLabel, language);
    relabel(m_sort, sortLabel, language);
    m_showing = false;
    for (int row = 0; row < m_exact.size(); ++row)
        m_exact[row]->setLabel(strings(kExactRows[row].label));
    m_clearAll->setText(strings(commonTexts::clearAll));
    m_apply->setText(strings(commonTexts::apply));
}

void FleetFilterPanel::changeEvent(QEvent* event)
{
    // A palette change matters too: the segment colours in the style sheet do not follow the theme
    // by themselves.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        retranslate();
    QWidget::changeEvent(event);
}

} // namespace quorvane
