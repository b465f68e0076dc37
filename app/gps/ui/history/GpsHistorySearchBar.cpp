/*
 * Shows the chosen vehicle and period in one of two forms, a row of controls on wide windows and a
 * single tappable card on narrow ones. Both forms are built once and stay alive; relayout()
 * switches between them by width, and refresh() fills both with texts, colours and selection,
 * whichever is visible. The bar changes no selection itself: user input goes out through the
 * actions object, and the outcome returns through setInputs(). Change events for language or
 * palette run refresh() again, with a flag against re-entry.
 */
#include "gps/ui/history/GpsHistoryViews.h"

#include "core/shell/CommonTexts.h"
#include "gps/api/GpsSharedTexts.h"
#include "gps/ui/history/GpsHistoryViewParts.h"
#include "core/enums/EnumSupport.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/Clock.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/shell/SupportedLocales.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/ui/MessageHost.h"
#include "core/util/NumberText.h"
#include "core/util/SofiaTime.h"
#include "gps/history/screen/GpsHistoryRules.h"
#include "gps/maps/ui/GpsHistoryMap.h"
#include "gps/ui/GpsUiTexts.h"
#include "gps/ui/SheetToggleHandle.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

// English first, Bulgarian second; the strings object picks the one for the current language each
// time refresh() runs.
constexpr TextPair kHistoryInfo{"History is available for authenticated providers",
    "Историята е налична за удостоверените доставчици"};
constexpr TextPair kNoVehicles{"No vehicles available", "Няма налични превозни средства"};
constexpr TextPair kCardHint{"Selected truck and date. Tap to change the history search.",
    "Избрани камион и дата. Докоснете, за да промените търсенето в историята."};

} // namespace

// ---------------------------------------------------------------------------------------------
// Search bar

GpsHistorySearchBar::GpsHistorySearchBar(GpsHistorySearchActions& actions, QWidget* parent) : QFrame(parent), m_actions(actions)
{
    // The object name is also the selector of the style sheet set in refresh(), so the two have to
    // change together. The same holds for the card's name further down.
    setObjectName(u"gps-history-search-bar"_s);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 6, 12, 6);

    m_wide = new QWidget(this);
    m_wide->setObjectName(u"gps-history-search-row"_s);
    auto* row = new QHBoxLayout(m_wide);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* titleBlock = new QWidget(m_wide);
    titleBlock->setFixedWidth(180);
    auto* titleRow = new QHBoxLayout(titleBlock);
    titleRow->setContentsMargins(0, 0, 0, 0);
    auto* historyIcon = new MaterialIconLabel(materialIcon::history, 22, titleBlock);
    historyIcon->setObjectName(u"gpsHistoryTitleIcon"_s);
    titleRow->addWidget(historyIcon);
    m_title = historyViews::plainLabel(u"gps-history-title"_s, titleBlock);
    titleRow->addWidget(m_title, 1);
    auto* infoIcon = new MaterialIconLabel(materialIcon::info, 17, titleBlock);
    // refresh() finds this icon by its name to set the tooltip, as no member points to it.
    infoIcon->setObjectName(u"gps-history-info"_s);
    titleRow->addWidget(infoIcon);
    row->addWidget(titleBlock);
    // Shares the row with the vehicle, preset and range controls but is never visible together
    // with them. With those hidden, it takes all the width between the title and the live button.
    m_warning = historyViews::plainLabel(u"gps-history-no-vehicles"_s, m_wide);
    row->addWidget(m_warning, 1);
    m_vehicleBox = new QComboBox(m_wide);
    m_vehicleBox->setObjectName(u"gps-history-vehicle"_s);
    m_presetBox = new QComboBox(m_wide);
    m_presetBox->setObjectName(u"gps-history-preset"_s);
    m_rangeButton = variantButton(u"gps-history-range-button"_s, {}, "outlined", m_wide);
    m_rangeButton->setMinimumHeight(42);
    // The stretch factors divide the width left between the three controls: of 270 pixels about
    // 110 go to the vehicle, 60 to the preset and 100 to the range, as far as their minimum sizes
    // allow.
    row->addWidget(m_vehicleBox, 11);
    row->addWidget(m_presetBox, 6);
    row->addWidget(m_rangeButton, 10);
    m_live = variantButton(u"gps-history-live-location"_s, {}, "outlined", m_wide);
    m_live->setMinimumHeight(40);
    row->addWidget(m_live);
    outer->addWidget(m_wide);

    m_card = new QFrame(this);
    m_card->setObjectName(u"gps-history-mobile-query-summary"_s);
    m_card->setMinimumHeight(56);
    m_card->setCursor(Qt::PointingHandCursor);
    m_card->setAccessibleName(QString());
    auto* cardRow = new QHBoxLayout(m_card);
    auto* cardIcon = new MaterialIconLabel(materialIcon::history, 22, m_card);
    cardIcon->setObjectName(u"gpsHistoryCardIcon"_s);
    cardRow->addWidget(cardIcon);
    auto* lines = new QVBoxLayout;
    m_cardVehicle = historyViews::plainLabel(u"gps-history-summary-vehicle"_s, m_card);
    m_cardPeriod = historyViews::plainLabel(u"gps-history-summary-period"_s, m_card);
    lines->addWidget(m_cardVehicle);
    lines->addWidget(m_cardPeriod);
    cardRow->addLayout(lines, 1);
    auto* tune = new MaterialIconLabel(materialIcon::tune, 20, m_card);
    tune->setObjectName(u"gpsHistoryCardTune"_s);
    cardRow->addWidget(tune);
    outer->addWidget(m_card);

    // activated fires for a choice by the user, not for an index set from code, so refilling the
    // box in refresh() does not report a selection back to the screen.
    connect(m_vehicleBox, &QComboBox::activated, this, [this](int index) {
        if (index >= 0)
            m_actions.selectVehicle(m_vehicleBox->itemData(index).toString());
    });
    connect(m_presetBox, &QComboBox::activated, this, [this](int index) {
        // The preset travels as an integer in the item data, so the entry's position in the list
        // carries no meaning.
        if (index >= 0)
            m_actions.selectPreset(static_cast<DateRange>(m_presetBox->itemData(index).toInt()));
    });
    connect(m_rangeButton, &QPushButton::clicked, this, [this] { m_actions.openRangePicker(); });
    connect(m_live, &QPushButton::clicked, this, [this] { m_actions.liveLocation(); });
    // Visibility comes first, then content; the buttons and labels have been created without text
    // and get it from refresh().
    relayout();
    refresh();
}

// Keeps its own copies, since a later change of language or palette has to redraw the bar without
// the screen's help.
void GpsHistorySearchBar::setInputs(QList<GpsVehicle> historyVehicles, const GpsHistorySelection& selection)
{
    m_vehicles = std::move(historyVehicles);
    m_selection = selection;
    refresh();
}

void GpsHistorySearchBar::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // The texts do not depend on the width, so a resize needs no refresh().
    relayout();
}

void GpsHistorySearchBar::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        refresh();
}

// The card is a plain frame without a clicked signal, so the bar handles the tap for it. Event
// position and card geometry are both in the bar's coordinates and can be compared directly. The
// compact check is needed because a hidden card keeps its last geometry.
void GpsHistorySearchBar::mouseReleaseEvent(QMouseEvent* event)
{
    QFrame::mouseReleaseEvent(event);
    if (m_compact && m_card->geometry().contains(event->position().toPoint()))
        m_actions.openRangePicker();
}

void GpsHistorySearchBar::relayout()
{
    // A bar exactly kWideFrom wide already gets the row.
    const bool compact = width() < kWideFrom;
    m_compact = compact;
    m_wide->setVisible(!compact);
    m_card->setVisible(compact);
    // Makes the card and the labels in it invisible to the mouse, so a release over any of them
    // reaches mouseReleaseEvent() of the bar.
    m_card->setAttribute(Qt::WA_TransparentForMouseEvents, true);
}

void GpsHistorySearchBar::refresh()
{
    // Setting style sheets below can send change events back to this widget while it is still
    // refreshing; without the flag they would start refresh() again from inside itself.
    if (m_refreshing)
        return;
    m_refreshing = true;
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    setStyleSheetIfChanged(this, u"QFrame#gps-history-search-bar { background: %1; border-bottom: 1px solid %2; }"_s.arg(
        cssColor(theme.scheme.surface), cssColor(theme.scheme.outlineVariant)));
    m_title->setText(s(commonTexts::history));
    m_title->setStyleSheet(u"font-weight: 700;"_s);
    // Covers the icons of the row and of the card in one pass, because the search goes through all
    // descendants.
    for (auto* glyph : findChildren<MaterialIconLabel*>())
        glyph->setColor(theme.scheme.primary);
    if (auto* info = findChild<MaterialIconLabel*>(u"gps-history-info"_s))
        info->setToolTip(s(kHistoryInfo));
    // Without vehicles there is nothing to search, so the warning replaces the three search
    // controls. The live location button stays, as it does not depend on the history.
    const bool none = m_vehicles.isEmpty();
    m_warning->setVisible(none);
    m_warning->setText(s(kNoVehicles));
    m_warning->setStyleSheet(u"QLabel { background: %1; border: 1px solid %2; border-radius: 6px; padding: 8px; font-weight: 600; }"_s.arg(
        cssColor(withAlpha(theme.scheme.errorContainer, 0.18)), cssColor(withAlpha(theme.scheme.error, 0.35))));
    m_vehicleBox->setVisible(!none);
    m_presetBox->setVisible(!none);
    m_rangeButton->setVisible(!none);
    historyViews::fillVehicleBox(m_vehicleBox, m_vehicles, m_selection.vehicleKey, s(historyViews::kSelectVehicle));
    m_vehicleBox->setToolTip(s(historyViews::kChooseVehicle));
    historyViews::fillPresetBox(m_presetBox, m_selection.preset, s.language(), s(historyViews::kSelectRange));
    m_presetBox->setToolTip(s(historyViews::kMaxRange));
    // Formatted once and used for the button, its tooltip and the card, so that all three show the
    // same text.
    const QString from = formatSofiaDateTime(m_selection.from, s.language());
    const QString to = formatSofiaDateTime(m_selection.to, s.language());
    m_rangeButton->setText(from + u"  →  "_s + to);
    m_rangeButton->setIcon(materialIconOf(materialIcon::dateRange, theme.scheme.primary, 16));
    m_rangeButton->setToolTip(s(commonTexts::from) + u": "_s + from + u'\n' + s(commonTexts::to) + u": "_s + to);
    m_live->setText(s(gpsSharedTexts::liveLocation));
    m_live->setIcon(materialIconOf(materialIcon::myLocation, theme.scheme.primary, 18));

    // The prompt stays when no vehicle is selected, and also when the selected key is not among
    // the current vehicles.
    QString vehicleName = s(historyViews::kSelectVehicle);
    for (const GpsVehicle& v : m_vehicles)
        if (m_selection.vehicleKey && v.key() == *m_selection.vehicleKey)
            vehicleName = v.name;
    m_cardVehicle->setText(vehicleName);
    m_cardVehicle->setStyleSheet(u"font-weight: 700;"_s);
    // Dates need both ends. With one of them unset the card falls back to the preset's name, and
    // without a preset to the prompt for a range.
    if (m_selection.from && m_selection.to)
        m_cardPeriod->setText(from + u" → "_s + to);
    else
        m_cardPeriod->setText(m_selection.preset ? enumLabel(*m_selection.preset, s.language()) : s(historyViews::kSelectRange));
    // The card has no text of its own that tells what a tap does, so screen readers get the hint
    // as its name.
    m_card->setAccessibleName(s(kCardHint));
    m_card->setStyleSheet(u"QFrame#gps-history-mobile-query-summary { background: %1; border: 1px solid %2; border-radius: 8px; }"_s.arg(
        cssColor(withAlpha(theme.scheme.primaryContainer, 0.32)), cssColor(theme.scheme.outline)));
    // Has to be reached on every path after the flag is set; an early return above would block all
    // later refreshes.
    m_refreshing = false;
}

} // namespace quorvane
