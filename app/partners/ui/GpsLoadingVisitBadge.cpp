/*
 * Shows loading time statistics read from a provider as a small chip. The constructor builds the
 * icon, busy bar and label once, then subscribes to the statistics for its address and
 * coordinates. Provider notifications, language changes and palette changes lead to refresh(),
 * which reads the current state again and rewrites text, icon, colours, tooltip and visibility
 * together. A blank address ends construction before the subscription exists, and that null
 * subscription later keeps the chip hidden.
 */
#include "partners/ui/GpsLoadingVisitBadge.h"

#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ThemeAccess.h"
#include "partners/api/GpsLoadingVisitService.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

namespace quorvane {

namespace {
namespace gpsLoadingVisitBadgeTexts {
constexpr TextPair checking{"Checking GPS loading history", "Проверка на GPS историята за товарене"};
constexpr TextPair noVisits{"No completed GPS loading visits yet", "Все още няма завършени GPS престои за товарене"};
constexpr TextPair typical{"Typical loading: ", "Обичайно товарене: "};
constexpr TextPair visits{" GPS visits", " GPS посещения"};
// %1 the visits counted, %2 those over 8 hours.
constexpr TextPair averageTooltip{"Average from %1 completed GPS visits. %2 visits over 8 hours were excluded.",
    "Средно от %1 завършени GPS посещения. Изключени са %2 посещения над 8 часа."};
} // namespace gpsLoadingVisitBadgeTexts
} // namespace

// Joins prefix, duration and visit count, so seven visits averaging 85 minutes give the header's
// "1h 25m · 7 GPS visits" form. refresh() calls this only when an average exists; the fallback of
// 0 covers other callers.
QString typicalLoadingText(const LoadingVisitStatistics& statistics, Language language)
{
    const bool english = language == Language::english;
    return gpsLoadingVisitBadgeTexts::typical.pick(language) + loadingDurationText(statistics.averageMicros.value_or(0), english)
        + QStringLiteral(" · ") + QString::number(statistics.visitMicros.size()) + gpsLoadingVisitBadgeTexts::visits.pick(language);
}

QString typicalLoadingTooltip(const LoadingVisitStatistics& statistics, Language language)
{
    // Each arg() fills the lowest numbered marker left, so the counted visits must come before the
    // excluded ones.
    return gpsLoadingVisitBadgeTexts::averageTooltip.pick(language).arg(statistics.visitMicros.size()).arg(statistics.excludedOverLimit);
}

GpsLoadingVisitBadge::GpsLoadingVisitBadge(ProviderContainer& account, const std::optional<QString>& address,
    std::optional<double> lat, std::optional<double> lng, bool showStatus, QWidget* parent)
    : QFrame(parent), m_account(account), m_address(address.value_or(QString())), m_lat(lat), m_lng(lng),
      m_showStatus(showStatus)
{
    setObjectName(QStringLiteral("gpsLoadingVisitBadge"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 10, 4);
    layout->setSpacing(6);
    m_icon = new MaterialIconLabel(materialIcon::timer, 16, this);
    layout->addWidget(m_icon);
    m_busy = new QProgressBar(this);
    m_busy->setObjectName(QStringLiteral("gpsLoadingVisitBusy"));
    // Equal minimum and maximum make Qt draw a moving bar without a percentage.
    m_busy->setRange(0, 0);
    m_busy->setTextVisible(false);
    m_busy->setFixedSize(24, 4);
    layout->addWidget(m_busy);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("gpsLoadingVisitText"));
    m_text->setTextFormat(Qt::PlainText);
    layout->addWidget(m_text);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // The test trims, but the query keeps the address as given. The explicit hide() also stops a
    // later show of the parent from revealing the chip.
    if (m_address.trimmed().isEmpty()) {
        hide();
        return;
    }
    // refresh() builds its query from the same three members, so both must stay alike for the chip
    // to read the state it listens to.
    m_subscription = m_account.listen(loadingVisitStatisticsProvider(LoadingVisitQuery{m_address, m_lat, m_lng}),
        [this] { refresh(); });
    refresh();
}

GpsLoadingVisitBadge::~GpsLoadingVisitBadge() = default;

void GpsLoadingVisitBadge::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    // Without the subscription test, a theme or language change would run refresh() on a
    // blank-address chip and could make it visible when showStatus is set.
    if (m_subscription && (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange))
        refresh();
}

void GpsLoadingVisitBadge::refresh()
{
    const AppTheme& theme = themeOf(this);
    const Language language = AppStrings::of(this).language();
    const AsyncValue<LoadingVisitStatistics>& state =
        m_account.read(loadingVisitStatisticsProvider(LoadingVisitQuery{m_address, m_lat, m_lng}));
    // A value that holds no average is not typical: it gets the "no visits" text below.
    const bool typical = state.hasValue() && state.value().averageMicros.has_value();
    QColor color = theme.scheme.onSurfaceVariant;
    QString tooltip;
    // Loading is tested first, so the checking text wins even over a state that also carries a
    // value.
    if (state.isLoading()) {
        m_icon->setGlyph(materialIcon::timer);
        m_text->setText(gpsLoadingVisitBadgeTexts::checking.pick(language));
    } else if (!typical) {
        m_icon->setGlyph(materialIcon::timerOff);
        m_text->setText(gpsLoadingVisitBadgeTexts::noVisits.pick(language));
    } else {
        color = theme.scheme.primary;
        m_icon->setGlyph(materialIcon::timer);
        m_text->setText(typicalLoadingText(state.value(), language));
        tooltip = typicalLoadingTooltip(state.value(), language);
    }
    m_busy->setVisible(state.isLoading());
    m_icon->setColor(color);
    // The background is the text colour at a tenth of its opacity, so both follow the state.
    QColor fill = color;
    fill.setAlphaF(0.1);
    // A style sheet set again would come back here as a palette change.
    const QString sheet = QStringLiteral("#gpsLoadingVisitBadge { background: %1; border-radius: 12px; } "
                                         "#gpsLoadingVisitText { color: %2; }")
                              .arg(cssColor(fill), cssColor(color));
    if (sheet != styleSheet())
        setStyleSheet(sheet);
    // Empty except in the typical case, which clears a tooltip left from an earlier state.
    setToolTip(tooltip);
    setVisible(typical || m_showStatus);
}

} // namespace quorvane
