/*
 * Shows the four thematic layers as rows with a switch each. The constructor builds the rows and
 * records every translated label in m_texts and every switch in m_switches. A tap goes to the
 * notifier, whose changed() signal brings the new state back through sync(), so the switches show
 * the shared state rather than one of their own. Language and palette changes are taken up while
 * the sheet is open. Rows, flags and switches are matched by position alone.
 */
#include "core/ui/MapOverlaysSheet.h"

#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

namespace texts {
constexpr TextPair sheetTitle{"Map Overlays", "Слоеве на картата"};
constexpr TextPair sheetIntro{"Toggle map layers to show truck restrictions, zones, and more.",
    "Показвайте ограничения за камиони, зони и други слоеве на картата."};
constexpr TextPair truckTitle{"Truck Restrictions", "Ограничения за камиони"};
constexpr TextPair truckText{"Height, weight, width limits & blocked roads", "Ограничения за височина, тегло и ширина и затворени пътища"};
constexpr TextPair lezTitle{"Low Emission Zones", "Зони с ниски емисии"};
constexpr TextPair lezText{"Environmental zones requiring badges", "Екологични зони, изискващи стикери"};
constexpr TextPair tollTitle{"Toll Roads", "Платени пътища"};
constexpr TextPair tollText{"Roads with toll charges", "Пътища с пътни такси"};
// This pair or the patterns pair below names the fourth row, depending on `liveTraffic`; both
// stand for the same trafficPatterns switch.
constexpr TextPair liveTitle{"Live traffic", "Трафик в реално време"};
constexpr TextPair liveText{"Current traffic flow and incidents from TomTom.", "Текущ трафик и инциденти от TomTom."};
constexpr TextPair patternsTitle{"Traffic Patterns", "Модели на трафика"};
constexpr TextPair patternsText{"Historical traffic flow data", "Исторически данни за трафика"};
} // namespace texts

// The sheet's title, a quarter larger than the theme's font (set in pixels or in points).
QFont titleFontOf(QFont font)
{
    // Qt gives -1 for the unit a font was not set in, so only the matching branch applies. Pixel
    // sizes are whole numbers and get rounded: 14 px becomes 17.5 and then 18, while 10 pt becomes
    // 12.5 pt. A font with neither size only gets the heavier weight.
    if (font.pixelSize() > 0)
        font.setPixelSize(int(font.pixelSize() * 1.25 + 0.5));
    else if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * 1.25);
    font.setWeight(QFont::DemiBold);
    return font;
}

} // namespace

MapOverlaysSheet::MapOverlaysSheet(MapOverlayNotifier& overlays, bool liveTraffic, QWidget* parent)
    : QWidget(parent), m_overlays(overlays)
{
    setObjectName(u"mapOverlaysSheet"_s);
    // Strings are looked up from the parent when there is one, and from the sheet itself
    // otherwise; retranslate() later starts from the sheet.
    const AppStrings& s = AppStrings::of(parent ? static_cast<QObject*>(parent) : static_cast<QObject*>(this));
    const AppTheme& theme = themeOf(this);
    // Wraps the making of a label so that its text pair is recorded along with it. A label made
    // without it would keep its old language when retranslate() runs.
    const auto remember = [this](QLabel* label, const TextPair& text) {
        m_texts.append({label, text});
        return label;
    };
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 12, 20, 20);
    column->setSpacing(10);
    auto* handle = new QFrame(this);
    handle->setFixedSize(40, 4);
    handle->setStyleSheet(u"background: %1; border-radius: 2px;"_s.arg(theme.scheme.outline.name()));
    column->addWidget(handle, 0, Qt::AlignHCenter);
    auto* titleRow = new QHBoxLayout;
    m_titleIcon = new MaterialIconLabel(materialIcon::layers, 24, this);
    m_titleIcon->setObjectName(u"mapOverlaysTitleIcon"_s);
    titleRow->addWidget(m_titleIcon);
    auto* title = remember(plainTextLabel(s(texts::sheetTitle), this), texts::sheetTitle);
    title->setObjectName(u"mapOverlaysTitle"_s);
    title->setFont(titleFontOf(title->font()));
    titleRow->addWidget(title, 1);
    column->addLayout(titleRow);
    auto* intro = remember(plainTextLabel(s(texts::sheetIntro), this), texts::sheetIntro);
    intro->setWordWrap(true);
    column->addWidget(intro);

    struct Row {
        const char* key;
        char16_t glyph;
        QColor accent;
        TextPair title;
        TextPair subtitle;
    };
    // The order here must match the `flags` array in the click handler and `on` in sync(): a row
    // moved in one place only would switch or show another layer. `key` serves just the object
    // name, as in "map-overlay-toll".
    const Row rows[] = {
        {"truckRestrictions", materialIcon::warning, QColor(0xD3, 0x2F, 0x2F), texts::truckTitle, texts::truckText},
        {"lowEmissionZones", materialIcon::eco, QColor(0x2E, 0x7D, 0x32), texts::lezTitle, texts::lezText},
        {"toll", materialIcon::toll, QColor(0x7B, 0x1F, 0xA2), texts::tollTitle, texts::tollText},
        {"trafficPatterns", materialIcon::traffic, QColor(0xEF, 0x6C, 0x00), liveTraffic ? texts::liveTitle : texts::patternsTitle,
            liveTraffic ? texts::liveText : texts::patternsText},
    };
    for (int i = 0; i < 4; ++i) {
        const Row& row = rows[i];
        auto* line = new QWidget(this);
        line->setObjectName(u"map-overlay-"_s + QLatin1String(row.key));
        auto* layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 6, 0, 6);
        layout->setSpacing(12);
        auto* badge = new QFrame(line);
        badge->setFixedSize(40, 40);
        QColor tint = row.accent;
        tint.setAlphaF(0.10);
        // HexArgb keeps the alpha in the colour text; the default form of name() leaves it out and
        // the badge would be filled with the full accent.
        badge->setStyleSheet(u"background: %1; border-radius: 10px;"_s.arg(tint.name(QColor::HexArgb)));
        auto* badgeLayout = new QHBoxLayout(badge);
        // Margins of 9 on both sides leave 40 - 18 = 22, the size of the glyph.
        badgeLayout->setContentsMargins(9, 9, 9, 9);
        auto* glyph = new MaterialIconLabel(row.glyph, 22, badge);
        glyph->setColor(row.accent);
        badgeLayout->addWidget(glyph);
        layout->addWidget(badge);
        auto* words = new QVBoxLayout;
        words->setSpacing(2);
        auto* rowTitle = remember(plainTextLabel(s(row.title), line), row.title);
        rowTitle->setObjectName(u"mapOverlayTitle"_s);
        QFont bold = rowTitle->font();
        bold.setWeight(QFont::DemiBold);
        rowTitle->setFont(bold);
        auto* subtitle = remember(plainTextLabel(s(row.subtitle), line), row.subtitle);
        subtitle->setWordWrap(true);
        QPalette muted = subtitle->palette();
        muted.setColor(QPalette::WindowText, theme.scheme.outline);
        subtitle->setPalette(muted);
        words->addWidget(rowTitle);
        words->addWidget(subtitle);
        layout->addLayout(words, 1);
        auto* toggle = new QToolButton(line);
        toggle->setObjectName(u"mapOverlaySwitch"_s);
        toggle->setCheckable(true);
        // Must agree with the style sheet in sync(): 40 by 22 inside a border of 2 on each side
        // gives 44 by 26, and the radius of 13 is half that height.
        toggle->setFixedSize(44, 26);
        toggle->setCursor(Qt::PointingHandCursor);
        // The switch's own value is not used: each tap inverts the state as it is now, so two quick
        // taps leave the layer as it was.
        connect(toggle, &QToolButton::clicked, this, [this, i] {
            // A full copy, so the flags this tap does not touch, satelliteView among them, go back
            // unchanged.
            MapOverlayState next = m_overlays.state();
            bool* flags[] = {&next.truckRestrictions, &next.lowEmissionZones, &next.toll, &next.trafficPatterns};
            *flags[i] = !*flags[i];
            // update() emits changed() before it returns, so sync() has already set the switch to
            // the new state when this handler ends.
            m_overlays.update(next);
        });
        layout->addWidget(toggle);
        m_switches.append(toggle);
        column->addWidget(line);
    }
    connect(&m_overlays, &MapOverlayNotifier::changed, this, &MapOverlaysSheet::sync);
    // The signal reports later changes only, so the present state is applied once by hand. This
    // has to follow the loop, as sync() walks m_switches.
    sync();
}

void MapOverlaysSheet::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    else if (event->type() == QEvent::PaletteChange)
        sync();
}

// Sets each label again from its recorded pair, so the fourth row keeps the live or patterns
// wording it was built with.
void MapOverlaysSheet::retranslate()
{
    const AppStrings& s = AppStrings::of(this);
    for (const auto& [label, text] : std::as_const(m_texts))
        label->setText(s(text));
}

// Copies the notifier's state and the theme's colours into the widgets and never writes back. It
// can run at any time after construction, and repeating it with the same state gives the same
// result.
void MapOverlaysSheet::sync()
{
    const MapOverlayState& state = m_overlays.state();
    // satelliteView has no entry because this sheet has no switch for it; a change to it still
    // runs sync() but moves nothing here.
    const bool on[] = {state.truckRestrictions, state.lowEmissionZones, state.toll, state.trafficPatterns};
    const AppTheme& theme = themeOf(this);
    // The sheet opens in one theme and may stay open across a switch to the other.
    m_titleIcon->setColor(theme.scheme.primary);
    for (int i = 0; i < m_switches.size(); ++i) {
        QToolButton* toggle = m_switches[i];
        // setChecked() does not emit clicked(), the signal the handler listens to, so showing a
        // state cannot trigger another update().
        toggle->setChecked(on[i]);
        toggle->setText(on[i] ? u"●"_s : u"○"_s);
        // The pill's own size inside its border: the application's least size and padding of a
        // tool button would blow it up to a square the row cuts off.
        toggle->setStyleSheet(u"QToolButton { min-width: 40px; max-width: 40px; min-height: 22px; max-height: 22px; "
                              "padding: 0px; border-radius: 13px; border: 2px solid %1; background: %2; color: %3; }"_s.arg(
            theme.scheme.primary.name(), on[i] ? theme.scheme.primary.name() : u"transparent"_s,
            on[i] ? u"white"_s : theme.scheme.outline.name()));
    }
}

} // namespace quorvane
