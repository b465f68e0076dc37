/*
 * Lets the user choose a routing mode, a tunnel code and emission badges for the vehicle of a work
 * order, in two widgets that share one vehicle profile held by the account's container. An edit is
 * written to that profile, and both widgets listen to it, so what they show comes back from the
 * profile through rebuild. A change of the company's routing settings also rebuilds them, since
 * the routing engine decides which controls appear. The mode cards are kept and updated in place,
 * while the restrictions section replaces its whole body and therefore writes the profile only
 * after the control's signal has returned.
 */
#include "routing/ui/RouteOptionWidgets.h"

#include "core/enums/EnumSupport.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/FilterChips.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/RadioOptionCard.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/RoutingCountries.h"
#include "routing/api/CompanyRoutingSettings.h"
#include "routing/api/CompanyRoutingSettingsWatch.h"
#include "routing/planning/RouteLegs.h"
#include "routing/planning/RoutingSharedTexts.h"
#include "routing/ui/AvoidCountriesField.h"
#include "routing/ui/EditorRoutePanels.h"
#include "routing/ui/RouteOptionWidgetsParts.h"
#include "work_orders/api/WorkOrderEditorProviders.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

using routeOptionWidgetsParts::kTwoByTwoWidth;
using routeOptionWidgetsParts::semiBold;

// Stands in place of the cards when the engine is hybrid and no country is excluded.
constexpr TextPair kHybridFastest{"Fastest estimated route · PTV + TomTom", "Най-бърз прогнозен маршрут · PTV + TomTom"};
// Added in brackets to the title of a card that the present engine cannot offer.
constexpr TextPair kAvailableWithPtv{"Available with PTV", "Достъпно с PTV"};

// The label is the title of the mode's card; the description appears under the grid, for the
// selected mode only.
struct ModeTexts {
    RoutingMode mode;
    TextPair label, description;
};
// The order here is the order of the cards. The constructor adds one card per entry and rebuild
// pairs card i with entry i, so the two must be walked the same way.
constexpr ModeTexts kModes[] = {
    {RoutingMode::fastest, {"Fastest Route", "Най-бърз маршрут"},
        {"Calculates the route with the shortest travel time, considering speed limits and traffic",
            "Изчислява маршрута с най-кратко време за пътуване, като отчита ограниченията на скоростта и трафика"}},
    {RoutingMode::costEfficient, {"Cost Efficient Route", "Икономичен маршрут"},
        {"Calculates the most cost-effective route considering fuel costs, tolls, and time",
            "Изчислява най-рентабилния маршрут според разходите за гориво, пътните такси и времето"}},
    {RoutingMode::cheapest, {"Cheapest Route", "Най-евтин маршрут"},
        {"Calculates the cheapest route by avoiding toll roads and highways",
            "Изчислява най-евтиния маршрут, като избягва платени пътища и магистрали"}},
    {RoutingMode::shortest, {"Shortest Route", "Най-кратък маршрут"},
        {"Calculates the route with the absolute minimum geographical distance",
            "Изчислява маршрута с абсолютно минимално географско разстояние"}},
};

constexpr TextPair kTunnelCode{"ADR tunnel code", "Тунелен код ADR"};
constexpr TextPair kNoRestriction{"No Restriction", "Без ограничение"};
constexpr TextPair kCategory{"Category ", "Категория "};
constexpr TextPair kTunnelHint{"Select the tunnel restriction code for dangerous goods transport",
    "Изберете кода за тунелни ограничения за превоз на опасни товари"};
constexpr TextPair kEmissionZones{"Low Emission Zone Approvals", "Одобрения за зони с ниски емисии"};
constexpr TextPair kEmissionZonesHint{"Select the environmental badges/stickers your vehicle has",
    "Изберете екологичните значки/стикери, с които разполага превозното средство"};
// The section's width from which the tunnel code and the emission zones stand side by side: 700
// splits them, 699 stacks them.
constexpr int kRestrictionsSplitWidth = 700;

// One country and its badges, in the order their chips are shown.
struct ApprovalGroup {
    TextPair country;
    QList<std::pair<LowEmissionZoneApproval, TextPair>> chips;
};

QList<ApprovalGroup> approvalGroups()
{
    return {
        {{"Germany", "Германия"},
            {{LowEmissionZoneApproval::deGreen, {"DE Green", "DE зелено"}}, {LowEmissionZoneApproval::deYellow, {"DE Yellow", "DE жълто"}},
                {LowEmissionZoneApproval::deRed, {"DE Red", "DE червено"}}}},
        {{"France", "Франция"},
            {{LowEmissionZoneApproval::frCritAir0, {"FR Crit'Air 0", "FR Crit'Air 0"}}, {LowEmissionZoneApproval::frCritAir1, {"FR Crit'Air 1", "FR Crit'Air 1"}},
                {LowEmissionZoneApproval::frCritAir2, {"FR Crit'Air 2", "FR Crit'Air 2"}}, {LowEmissionZoneApproval::frCritAir3, {"FR Crit'Air 3", "FR Crit'Air 3"}},
                {LowEmissionZoneApproval::frCritAir4, {"FR Crit'Air 4", "FR Crit'Air 4"}}}},
        {{"Austria", "Австрия"}, {{LowEmissionZoneApproval::atEuroClean, {"AT Euro Clean", "AT Euro Clean"}}}},
    };
}

} // namespace

// Fewer than two rows make no leg, so a change of countries then has nothing to recalculate.
void recalculateAfterCountryChange(ProviderContainer& account)
{
    RouteDraftController& draft = account.read(routeDraftProvider);
    if (draft.state().rows.size() >= 2)
        draft.scheduleRecalculation(0);
}

// --- RoutingModeCards ---

RoutingModeCards::RoutingModeCards(ProviderContainer& account, QWidget* parent) : QWidget(parent), m_account(account)
{
    setObjectName(u"routingModeCards"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_line = plainTextLabel(QString(), this);
    m_line->setObjectName(u"routingModeHybridLine"_s);
    m_line->setWordWrap(true);
    column->addWidget(m_line);
    m_heading = plainTextLabel(QString(), this);
    m_heading->setObjectName(u"routingModeHeading"_s);
    m_heading->setFont(semiBold(m_heading->font()));
    column->addWidget(m_heading);
    m_cardBox = new QWidget(this);
    m_grid = new QGridLayout(m_cardBox);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(8);
    // The cards start without texts; rebuild fills in the titles, as these depend on the language
    // and the engine.
    for (const ModeTexts& m : kModes) {
        auto* card = new RadioOptionCard(QString(), QString(), m_cardBox);
        card->setObjectName(u"routing-mode-"_s + enumName(m.mode));
        // The tap only writes the mode to the profile. Which card is marked as selected is set by
        // rebuild from that profile, so a mode changed elsewhere shows here too.
        connect(card, &RadioOptionCard::tapped, this, [this, mode = m.mode] { EditorVehicleProfileNotifier(m_account).setRoutingMode(mode); });
        m_cards.append(card);
    }
    column->addWidget(m_cardBox);
    m_description = plainTextLabel(QString(), this);
    m_description->setObjectName(u"routingModeDescription"_s);
    m_description->setWordWrap(true);
    column->addWidget(m_description);

    // Listening starts only now that the labels and cards exist, because rebuild writes to all of
    // them.
    m_profileHold = m_account.listen(editorVehicleProfileProvider, [this] { rebuild(); });
    m_settings = std::make_unique<CompanyRoutingSettingsFollower>(this, m_account, [this] { rebuild(); });
    // Puts the cards into the grid for the first time; the constructor has only made them children
    // of the box.
    arrange();
    rebuild();
}

RoutingModeCards::~RoutingModeCards() = default;

// Brings texts, visibility and selection in line with the profile, the settings and the language,
// without making or deleting widgets.
void RoutingModeCards::rebuild()
{
    // A call that arrives while one is running, such as from an event set off by the changes
    // below, is dropped rather than nested.
    if (m_rebuilding)
        return;
    m_rebuilding = true;
    const AppStrings& s = AppStrings::of(this);
    const CompanyRoutingSettings* settings = m_account.read(companyRoutingSettingsProvider).current();
    // With no settings at hand the engine is chosen from an empty provider, so the cards can be
    // shown before the settings are known.
    const WorkOrderRoutingEngine engine = workOrderRoutingEngineOf(settings ? std::optional(settings->provider) : std::nullopt);
    const TruckVehicleProfile profile = m_account.read(editorVehicleProfileProvider);
    const bool excluded = !profile.excludeCountries.isEmpty();
    const bool hybrid = engine == WorkOrderRoutingEngine::hybrid;
    // Either the single line or the heading, cards and description are visible, never both: the
    // hybrid engine leaves no mode to choose.
    m_line->setVisible(hybrid);
    m_heading->setVisible(!hybrid);
    m_cardBox->setVisible(!hybrid);
    m_description->setVisible(!hybrid);
    setLabelText(m_line, s(excluded ? routingSharedTexts::hybridExclusions : kHybridFastest));
    setLabelText(m_heading, s(commonTexts::routingMode));
    for (int i = 0; i < int(std::size(kModes)); ++i) {
        const ModeTexts& m = kModes[i];
        RadioOptionCard* card = m_cards[i];
        // The cost efficient mode is locked only under TomTom with no country excluded, and its
        // title then reads "Cost Efficient Route (Available with PTV)". Once a country is excluded
        // the same card is enabled and has its plain title.
        const bool needsPtv = m.mode == RoutingMode::costEfficient && engine == WorkOrderRoutingEngine::tomTom && !excluded;
        const QString label = s(m.label) + (needsPtv ? u" ("_s + s(kAvailableWithPtv) + u")"_s : QString());
        if (auto* title = card->findChild<QLabel*>(u"radioOptionCardTitle"_s))
            setLabelText(title, label);
        card->setEnabled(!needsPtv);
        card->setSelected(profile.routingMode == m.mode);
        // The description follows the profile's mode, even when the card of that mode is disabled.
        if (profile.routingMode == m.mode)
            setLabelText(m_description, s(m.description));
    }
    m_rebuilding = false;
}

// Fills the grid row by row. With two columns card 3 goes to row 1, column 1; with one column it
// goes to row 3, column 0.
void RoutingModeCards::arrange()
{
    const int columns = width() >= kTwoByTwoWidth ? 2 : 1;
    // All cards leave their cells before any is placed again, so nothing of the former arrangement
    // remains in the grid. On the first call none is in it and this does nothing.
    for (RadioOptionCard* card : m_cards)
        m_grid->removeWidget(card);
    for (int i = 0; i < m_cards.size(); ++i)
        m_grid->addWidget(m_cards[i], i / columns, i % columns);
}

void RoutingModeCards::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool wide = event->size().width() >= kTwoByTwoWidth;
    // The cards move only when the width crosses the limit, not at each step of a resize. A
    // widget's first resize has an old width of -1, and then they are arranged in any case.
    if (wide != (event->oldSize().width() >= kTwoByTwoWidth) || event->oldSize().width() < 0)
        arrange();
}

void RoutingModeCards::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Only texts need renewing here, since rebuild sets no colours of its own.
    if (event->type() == QEvent::LanguageChange)
        rebuild();
}

// --- AvoidCountriesDialog ---

// --- AvoidCountriesField ---

// --- RouteRestrictionsSection ---

RouteRestrictionsSection::RouteRestrictionsSection(ProviderContainer& account, QWidget* parent) : QWidget(parent), m_account(account)
{
    setObjectName(u"routeRestrictionsSection"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_body = new QWidget(this);
    column->addWidget(m_body);
    m_profileHold = m_account.listen(editorVehicleProfileProvider, [this] { rebuild(); });
    m_settings = std::make_unique<CompanyRoutingSettingsFollower>(this, m_account, [this] { rebuild(); });
    rebuild();
}

RouteRestrictionsSection::~RouteRestrictionsSection() = default;

// Builds a complete new body from the profile, the settings, the theme and the width, then swaps
// it for the old one. Nothing from the old body is reused, so any state to be kept must be in the
// profile.
void RouteRestrictionsSection::rebuild()
{
    if (m_rebuilding)
        return;
    m_rebuilding = true;
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    const CompanyRoutingSettings* settings = m_account.read(companyRoutingSettingsProvider).current();
    const WorkOrderRoutingEngine engine = workOrderRoutingEngineOf(settings ? std::optional(settings->provider) : std::nullopt);
    const TruckVehicleProfile profile = m_account.read(editorVehicleProfileProvider);
    // Remembers which arrangement this body is built for; resizeEvent compares against it to see
    // when another is needed.
    m_wide = width() >= kRestrictionsSplitWidth;

    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* header = new QHBoxLayout();
    auto* icon = plainTextLabel(body);
    icon->setPixmap(materialIconOf(materialIcon::tune, theme.scheme.primary, 20).pixmap(20, 20));
    header->addWidget(icon);
    QLabel* title = plainTextLabel(s(commonTexts::routeRestrictions), body);
    title->setObjectName(u"routeRestrictionsTitle"_s);
    title->setFont(semiBold(title->font()));
    header->addWidget(title, 1);
    column->addLayout(header);

    auto* tunnel = new QWidget(body);
    auto* tunnelColumn = new QVBoxLayout(tunnel);
    tunnelColumn->setContentsMargins(0, 0, 0, 0);
    tunnelColumn->setSpacing(4);
    tunnelColumn->addWidget(plainTextLabel(s(kTunnelCode), tunnel));
    auto* codes = new QComboBox(tunnel);
    codes->setObjectName(u"routeRestrictionsTunnelCode"_s);
    // Rows follow the order of the enum's values. Both the preselection by enumIndex and the
    // lookup by row in the handler depend on this, so a row added in between or a sorted list
    // would select the wrong code.
    for (const TunnelRestrictionCode code : enumValues<TunnelRestrictionCode>()) {
        codes->addItem(code == TunnelRestrictionCode::none ? s(kNoRestriction) : s(kCategory) + tunnelRestrictionCodeText(code), int(enumIndex(code)));
    }
    codes->setCurrentIndex(int(enumIndex(profile.tunnelRestrictionCode)));
    // `activated` comes only from the user's choice, so the setCurrentIndex above does not write
    // the profile.
    connect(codes, &QComboBox::activated, this, [this](int index) {
        if (index < 0)
            return;
        // Read again at the moment of the choice and not taken from the copy the body was built
        // with, so that other fields changed since then are kept.
        TruckVehicleProfile next = m_account.read(editorVehicleProfileProvider);
        next.tunnelRestrictionCode = enumValues<TunnelRestrictionCode>()[std::size_t(index)];
        // Setting the profile can lead to rebuild, which discards this very combo box, so it waits
        // until the signal has returned. With the section as context, the call is dropped if the
        // section is destroyed first.
        QTimer::singleShot(0, this, [this, next] { m_account.set(editorVehicleProfileProvider, next); });
    });
    tunnelColumn->addWidget(codes);
    // Without a code this line explains what to select; with one it describes the selected code.
    QLabel* hint = plainTextLabel(profile.tunnelRestrictionCode == TunnelRestrictionCode::none
            ? s(kTunnelHint) : tunnelRestrictionEnglishLabel(profile.tunnelRestrictionCode), tunnel);
    hint->setObjectName(u"routeRestrictionsTunnelHint"_s);
    hint->setWordWrap(true);
    hint->setStyleSheet(u"color: %1;"_s.arg(theme.scheme.onSurfaceVariant.name()));
    tunnelColumn->addWidget(hint);

    QWidget* zones = nullptr;
    // The badges are offered for the PTV engine alone. Under any other, `zones` stays null and the
    // tunnel code takes the full width. The badges in the profile are left as they are.
    if (engine == WorkOrderRoutingEngine::ptv) {
        zones = new QWidget(body);
        zones->setObjectName(u"routeRestrictionsEmissionZones"_s);
        auto* zoneColumn = new QVBoxLayout(zones);
        zoneColumn->setContentsMargins(0, 0, 0, 0);
        zoneColumn->setSpacing(6);
        QLabel* zoneTitle = plainTextLabel(s(kEmissionZones), zones);
        zoneTitle->setFont(semiBold(zoneTitle->font()));
        zoneColumn->addWidget(zoneTitle);
        QLabel* zoneHint = plainTextLabel(s(kEmissionZonesHint), zones);
        zoneHint->setWordWrap(true);
        zoneColumn->addWidget(zoneHint);
        for (const ApprovalGroup& group : approvalGroups()) {
            zoneColumn->addWidget(plainTextLabel(s(group.country), zones));
            auto* chips = new QWidget(zones);
            chips->setStyleSheet(filterChipsStyleSheet(theme));
            auto* flow = new FlowLayout(chips, 8);
            flow->setContentsMargins(0, 0, 0, 0);
            for (const auto& [member, label] : group.chips) {
                auto* chip = new QPushButton(s(label), chips);
                chip->setObjectName(u"emission-approval-"_s + enumName(member));
                chip->setCheckable(true);
                // Set before the connection is made, or building a ticked chip would itself count
                // as an edit and write the profile.
                chip->setChecked(profile.lowEmissionZoneApprovals.contains(member));
                connect(chip, &QPushButton::toggled, this, [this, member = member](bool on) {
                    TruckVehicleProfile next = m_account.read(editorVehicleProfileProvider);
                    // Removing first keeps a badge from being listed twice. A badge ticked again
                    // moves to the end: deGreen, frCritAir2 becomes frCritAir2, deGreen after
                    // deGreen is switched off and on.
                    next.lowEmissionZoneApprovals.removeAll(member);
                    if (on)
                        next.lowEmissionZoneApprovals.append(member);
                    // Put off for the same reason as the tunnel code: the chip is part of the body
                    // that the resulting rebuild replaces.
                    QTimer::singleShot(0, this, [this, next] { m_account.set(editorVehicleProfileProvider, next); });
                });
                flow->addWidget(chip);
            }
            zoneColumn->addWidget(chips);
        }
    }
    if (zones && m_wide) {
        // Each column at the top of the row by a stretch under it: aligned to the top instead, a
        // column took the height of its one-line size hint and its wrapped chips lost their last
        // row.
        tunnelColumn->addStretch(1);
        static_cast<QVBoxLayout*>(zones->layout())->addStretch(1);
        auto* split = new QHBoxLayout();
        split->setSpacing(24);
        split->addWidget(tunnel, 1);
        split->addWidget(zones, 1);
        column->addLayout(split);
    } else {
        column->addWidget(tunnel);
        if (zones) {
            // The layout puts its own 12 between the two widgets, so a spacer of 20 brings the gap
            // to 32.
            column->addSpacing(32 - column->spacing());
            column->addWidget(zones);
        }
    }
    // replaceWidget hands back the old widget's layout item, which now belongs to the caller.
    // Deleting it frees the item only; the old body is still a child of the section and is dealt
    // with next.
    delete layout()->replaceWidget(m_body, body);
    m_body->hide();
    // Deleted on a later turn of the event loop, so that an event still being handled by one of
    // its children can finish.
    m_body->deleteLater();
    m_body = body;
    // Shown in the same turn in which the old body is hidden, so the section is not left empty in
    // between.
    body->show();
    m_rebuilding = false;
}

void RouteRestrictionsSection::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Widening from 690 to 710 rebuilds, from 710 to 900 does not. The rebuild waits for the next
    // turn, since it swaps the widget of the layout that this resize is being applied to, and it
    // reads the width again when it runs.
    if ((event->size().width() >= kRestrictionsSplitWidth) != m_wide)
        QTimer::singleShot(0, this, [this] { rebuild(); });
}

void RouteRestrictionsSection::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The palette matters here as well, because theme colours are fixed into the icon's pixmap and
    // the style sheets when the body is built.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        rebuild();
}

} // namespace quorvane
