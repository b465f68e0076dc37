/*
 * Builds the route option controls and keeps them in step with one shared vehicle profile, read
 * through the account container. A user's choice is written through EditorVehicleProfileNotifier,
 * and the three bound widgets listen to editorVehicleProfileProvider and copy the profile back
 * into their controls in refresh(). Combo boxes and check boxes are updated with their signals
 * blocked, so showing a value does not store it again. Each bound widget creates its controls
 * first, then subscribes, then calls refresh() for the initial state. RouteOptionPanes holds no
 * profile state and only arranges two of the widgets by width.
 */
#include "work_orders/editor/ui/RouteOptionSelectors.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/ProviderContainer.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MultiValueFilterField.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/RoutingCountries.h"
#include "work_orders/api/WorkOrderEditorProviders.h"
#include "work_orders/editor/ui/EditorHeading.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QToolButton>

namespace quorvane {

namespace {

// Compared with >=, so a width of exactly 700 is already side by side and 699 is still stacked.
constexpr int kRouteOptionSplitWidth = 700;

constexpr TextPair kNoCountryAvoided{"The route may pass through any country.", "Маршрутът може да минава през всяка държава."};
constexpr TextPair kLowEmissionZones{"Low Emission Zone Approvals", "Разрешения за зони с ниски емисии"};
constexpr TextPair kTunnelCode{"ADR tunnel code", "ADR код за тунели"};

// The selector's order, from the shortest to the fastest route.
constexpr RoutingMode kModeOrder[] = {RoutingMode::shortest, RoutingMode::cheapest, RoutingMode::costEfficient, RoutingMode::fastest};

Language languageOf(const QWidget* widget)
{
    return AppStrings::of(widget).language();
}

// Normalises the code to ISO3 before the search, so any spelling toIso3CountryCode can convert
// finds the same entry. Returns null for a code outside the table; otherwise a pointer into
// routingCountries(), which relies on that table outliving the call.
const RoutingCountry* countryOf(const QString& code)
{
    const QString iso3 = toIso3CountryCode(code);
    for (const RoutingCountry& country : routingCountries())
        if (country.iso3 == iso3)
            return &country;
    return nullptr;
}

// An unknown country is shown by its stored code, so its chip still has a text and can be removed.
QString countryName(const QString& code, Language language)
{
    const RoutingCountry* country = countryOf(code);
    return country ? country->displayName(language == Language::bulgarian) : code;
}

// The tunnel categories are long sentences: the box follows the card's width, not its longest entry.
void narrowChoice(QComboBox* box)
{
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // With the policy above, the size hint counts these 12 characters plus an icon, however long
    // the entries are; the expanding policy below then lets the layout stretch the box.
    box->setMinimumContentsLength(12);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

} // namespace

RoutingModeSelector::RoutingModeSelector(ProviderContainer& account, QWidget* parent) : QWidget(parent), m_account(account)
{
    setObjectName(u"work-order-routing-mode"_qs);
    // Looked up from the parent when there is one. The texts are taken once here; refresh() does
    // not translate them again.
    const Language language = languageOf(parent ? parent : this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    m_modes = new QComboBox(this);
    m_modes->setObjectName(u"work-order-routing-mode-choice"_qs);
    narrowChoice(m_modes);
    // The rows follow kModeOrder, so a row number is an index into that array and not the enum's
    // own value: row 0 is shortest, row 3 is fastest. The enum's index is only carried along as
    // item data.
    for (const RoutingMode mode : kModeOrder)
        m_modes->addItem(enumLabel(mode, language), int(enumIndex(mode)));
    layout->addWidget(editorLabelledField(commonTexts::routingMode.pick(language), m_modes, this));
    // Connected after the rows are added: the first row added to an empty combo box becomes
    // current and would emit this signal, storing shortest over the profile's mode.
    connect(m_modes, &QComboBox::currentIndexChanged, this, [this](int index) {
        // A combo box without a current row reports -1, which must not reach the array.
        if (index < 0 || index >= int(std::size(kModeOrder)))
            return;
        EditorVehicleProfileNotifier(m_account).setRoutingMode(kModeOrder[index]);
    });
    // The callback captures this, so the subscription is kept as a member and goes with the
    // widget.
    m_listen = m_account.listen(editorVehicleProfileProvider, [this] { refresh(); });
    refresh();
}

// Defined here because the header only forward declares ProviderSubscription, and unique_ptr needs
// the complete type to delete it. The same holds for the other two bound widgets.
RoutingModeSelector::~RoutingModeSelector() = default;

// Selects the row whose mode equals the profile's, for example row 2 for costEfficient. A mode
// that is not in kModeOrder leaves the selection as it was.
void RoutingModeSelector::refresh()
{
    const RoutingMode mode = m_account.read(editorVehicleProfileProvider).routingMode;
    for (int i = 0; i < int(std::size(kModeOrder)); ++i) {
        if (kModeOrder[i] != mode)
            continue;
        // Without the blocker a changed row would emit currentIndexChanged and send the mode just
        // read back through the notifier.
        const QSignalBlocker block(m_modes);
        m_modes->setCurrentIndex(i);
    }
}

// The sentence for an empty list and the chips are both created here; refresh() decides which of
// them is visible.
CountryAvoidanceSelector::CountryAvoidanceSelector(ProviderContainer& account, QWidget* parent)
    : QWidget(parent), m_account(account)
{
    setObjectName(u"work-order-avoid-countries"_qs);
    const Language language = languageOf(parent ? parent : this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* header = new QHBoxLayout();
    header->addWidget(editorHeading(commonTexts::avoidCountries.pick(language), 0, this), 1);
    m_clear = new QPushButton(commonTexts::clearAll.pick(language), this);
    m_clear->setObjectName(u"work-order-avoid-countries-clear"_qs);
    m_clear->setFlat(true);
    header->addWidget(m_clear);
    layout->addLayout(header);
    m_none = plainTextLabel(kNoCountryAvoided.pick(language), this);
    m_none->setWordWrap(true);
    layout->addWidget(m_none);
    m_chips = new QWidget(this);
    m_chips->setObjectName(u"work-order-avoid-countries-chips"_qs);
    m_chipFlow = new FlowLayout(m_chips, 8);
    m_chipFlow->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_chips);
    auto* select = new QPushButton(commonTexts::selectCountriesToAvoid.pick(language), this);
    select->setObjectName(u"work-order-avoid-countries-select"_qs);
    select->setIcon(materialIconOf(materialIcon::add, themeOf(parent ? parent : this).scheme.primary, 18));
    layout->addWidget(select, 0, Qt::AlignLeft);

    // Stores an empty list, so codes unknown to the country table go as well, unlike in the picker
    // below, which keeps them.
    connect(m_clear, &QPushButton::clicked, this, [this] { EditorVehicleProfileNotifier(m_account).setExcludedCountries({}); });
    // The picker works on display names, so the table is turned into names in the current language
    // and the countries already excluded are marked as chosen.
    connect(select, &QPushButton::clicked, this, [this, language] {
        QStringList names;
        QSet<QString> chosen;
        const QList<QString> excluded = m_account.read(editorVehicleProfileProvider).excludeCountries;
        for (const RoutingCountry& country : routingCountries()) {
            const QString& name = country.displayName(language == Language::bulgarian);
            names.append(name);
            if (excluded.contains(country.iso3))
                chosen.insert(name);
        }
        // The picker waits for the user, and this widget may be destroyed meanwhile; the QPointer
        // is then null and the task ends without touching it.
        QPointer<CountryAvoidanceSelector> self(this);
        startOwnedTask(this, u"chooseAvoidedCountries"_qs, [self, language, names, chosen]() -> QCoro::Task<void> {
            auto picker = showMultiValuePicker(self, commonTexts::selectCountriesToAvoid.pick(language), names, chosen);
            // No value leaves the stored list untouched. An empty set is a real answer: it removes
            // every country the table knows.
            const std::optional<QSet<QString>> picked = co_await picker;
            if (!self || !picked)
                co_return;
            // The new list is built from scratch: unknown codes first, then the picked countries
            // in table order. The profile is read again because it may have changed while the
            // picker was open.
            QList<QString> next;
            // Codes the table does not know (stored by an older version) are kept.
            for (const QString& code : self->m_account.read(editorVehicleProfileProvider).excludeCountries)
                if (!countryOf(code))
                    next.append(code);
            // Names are mapped back with the captured language that produced them; another
            // language would give other names and the lookup would miss.
            for (const RoutingCountry& country : routingCountries())
                if (picked->contains(country.displayName(language == Language::bulgarian)))
                    next.append(country.iso3);
            EditorVehicleProfileNotifier(self->m_account).setExcludedCountries(next);
        });
    });
    m_listen = m_account.listen(editorVehicleProfileProvider, [this] { refresh(); });
    refresh();
}

CountryAvoidanceSelector::~CountryAvoidanceSelector() = default;

void CountryAvoidanceSelector::refresh()
{
    const Language language = languageOf(this);
    const QList<QString> excluded = m_account.read(editorVehicleProfileProvider).excludeCountries;
    // takeAt() hands over the layout item but does not delete its widget, so both need their own
    // cleanup. deleteLater() keeps the chip alive until control is back in the event loop, which
    // matters when the refresh comes from a click on that chip's own remove button.
    while (QLayoutItem* item = m_chipFlow->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    const AppTheme& theme = themeOf(this);
    for (const QString& code : excluded) {
        auto* chip = new QFrame(m_chips);
        chip->setObjectName(u"work-order-avoided-country"_qs);
        chip->setProperty("countryCode", code);
        // The object name limits the border to the chip itself. A plain QFrame rule would also
        // frame the label inside, because QLabel is a QFrame.
        chip->setStyleSheet(u"QFrame#work-order-avoided-country { border: 1px solid %1; border-radius: 8px; }"_qs
                                .arg(cssColor(theme.scheme.outlineVariant)));
        chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        auto* row = new QHBoxLayout(chip);
        row->setContentsMargins(10, 2, 2, 2);
        row->setSpacing(2);
        row->addWidget(plainTextLabel(countryName(code, language), chip));
        auto* remove = new QToolButton(chip);
        remove->setObjectName(u"work-order-avoided-country-remove"_qs);
        remove->setAutoRaise(true);
        // The theme's tool buttons are large touch targets; the chip's × keeps its small size.
        remove->setStyleSheet(u"QToolButton { min-width: 0px; min-height: 0px; padding: 0px; }"_qs);
        remove->setFixedSize(22, 22);
        remove->setIcon(materialIconOf(materialIcon::close, theme.scheme.onSurfaceVariant, 16));
        // Works on the list as it is at the click, not as it was when the chip was made, and
        // removes every occurrence of the code.
        connect(remove, &QToolButton::clicked, this, [this, code] {
            QList<QString> next = m_account.read(editorVehicleProfileProvider).excludeCountries;
            next.removeAll(code);
            EditorVehicleProfileNotifier(m_account).setExcludedCountries(next);
        });
        row->addWidget(remove);
        m_chipFlow->addWidget(chip);
    }
    // Either the chips with the clear button or the sentence is visible, never both.
    m_chips->setVisible(!excluded.isEmpty());
    m_none->setVisible(excluded.isEmpty());
    m_clear->setVisible(!excluded.isEmpty());
}

RouteRestrictionsPanel::RouteRestrictionsPanel(ProviderContainer& account, QWidget* parent) : QWidget(parent), m_account(account)
{
    setObjectName(u"work-order-route-restrictions"_qs);
    const Language language = languageOf(parent ? parent : this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(editorHeading(commonTexts::routeRestrictions.pick(language), 1, this));
    layout->addWidget(editorHeading(kLowEmissionZones.pick(language), 0, this));
    auto* approvals = new QWidget(this);
    auto* flow = new FlowLayout(approvals, 12);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const LowEmissionZoneApproval approval : enumValues<LowEmissionZoneApproval>()) {
        auto* box = new QCheckBox(lowEmissionZoneApprovalEnglishLabel(approval), approvals);
        box->setObjectName(u"work-order-lez-"_qs + lowEmissionZoneApprovalCode(approval));
        // The box remembers its approval as a position in enumValues(). storeApprovals() and
        // refresh() index the same list with it, so enumIndex() and that list must agree.
        box->setProperty("approval", int(enumIndex(approval)));
        flow->addWidget(box);
        m_approvals.append(box);
        // A toggle stores the whole set read from all boxes, not just the box that changed.
        connect(box, &QCheckBox::toggled, this, [this] { storeApprovals(); });
    }
    layout->addWidget(approvals);
    m_tunnel = new QComboBox(this);
    m_tunnel->setObjectName(u"work-order-tunnel-code"_qs);
    narrowChoice(m_tunnel);
    // Unlike the routing modes, these rows follow the enum's order. The handler below uses the row
    // as an index into enumValues() and refresh() selects the row by enumIndex(), so a sorted or
    // filtered list would break both.
    for (const TunnelRestrictionCode code : enumValues<TunnelRestrictionCode>())
        m_tunnel->addItem(tunnelRestrictionEnglishLabel(code), int(enumIndex(code)));
    layout->addWidget(editorLabelledField(kTunnelCode.pick(language), m_tunnel, this));
    // Connected after the rows are added, for the same reason as the routing mode.
    connect(m_tunnel, &QComboBox::currentIndexChanged, this, [this](int index) {
        const auto codes = enumValues<TunnelRestrictionCode>();
        if (index >= 0 && index < int(codes.size()))
            EditorVehicleProfileNotifier(m_account).setTunnelRestrictionCode(codes[std::size_t(index)]);
    });
    m_listen = m_account.listen(editorVehicleProfileProvider, [this] { refresh(); });
    refresh();
}

RouteRestrictionsPanel::~RouteRestrictionsPanel() = default;

// Collects the ticked approvals in the order of the boxes, so the stored list does not depend on
// the order in which they were ticked. With no box ticked it stores an empty list.
void RouteRestrictionsPanel::storeApprovals()
{
    QList<LowEmissionZoneApproval> chosen;
    const auto approvals = enumValues<LowEmissionZoneApproval>();
    for (QCheckBox* box : m_approvals)
        if (box->isChecked())
            chosen.append(approvals[std::size_t(box->property("approval").toInt())]);
    EditorVehicleProfileNotifier(m_account).setLowEmissionZoneApprovals(chosen);
}

void RouteRestrictionsPanel::refresh()
{
    const TruckVehicleProfile profile = m_account.read(editorVehicleProfileProvider);
    const auto approvals = enumValues<LowEmissionZoneApproval>();
    for (QCheckBox* box : m_approvals) {
        // Without the blocker the first box that changes would call storeApprovals() while later
        // boxes still show the old profile. Going from approval A to approval B, unticking A would
        // store an empty set before B is ticked.
        const QSignalBlocker block(box);
        box->setChecked(profile.lowEmissionZoneApprovals.contains(approvals[std::size_t(box->property("approval").toInt())]));
    }
    const QSignalBlocker block(m_tunnel);
    m_tunnel->setCurrentIndex(int(enumIndex(profile.tunnelRestrictionCode)));
}

// Starts stacked; the first resize event sets the real direction. The equal stretch factors share
// the width evenly when the panes stand side by side.
RouteOptionPanes::RouteOptionPanes(ProviderContainer& account, QWidget* parent) : QWidget(parent)
{
    setObjectName(u"work-order-route-option-panes"_qs);
    m_split = new QBoxLayout(QBoxLayout::TopToBottom, this);
    m_split->setContentsMargins(0, 0, 0, 0);
    m_split->setSpacing(16);
    m_split->addWidget(new RoutingModeSelector(account, this), 1);
    m_split->addWidget(new CountryAvoidanceSelector(account, this), 1);
}

// Only the direction and the gap change, so both widgets keep their state and subscriptions. A
// width of 720 gives two columns 32 px apart, 640 gives a stack with 16 px between.
void RouteOptionPanes::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool wide = event->size().width() >= kRouteOptionSplitWidth;
    m_split->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_split->setSpacing(wide ? 32 : 16);
}

} // namespace quorvane
