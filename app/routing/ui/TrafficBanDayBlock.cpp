/*
 * Draws one day of the calendar as a heading with a country count and a grid of country cards. The
 * cards are created once and stay in m_cards in the order of the data. Each resize asks for the
 * column count that suits the width, and the cards are placed again only when that count changes.
 * A click on a card with a link is passed on through the block's openLink signal.
 */
#include "routing/ui/TrafficBanDayBlock.h"

#include "core/shell/AppPalette.h"
#include "core/shell/AppStrings.h"
#include "core/ui/ThemeAccess.h"
#include "routing/traffic_bans/TrafficBanViews.h"
#include "routing/ui/TrafficBanFlag.h"
#include "routing/ui/TrafficBanPanelPieces.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace quorvane {

TrafficBanCountryCard::TrafficBanCountryCard(const TrafficBanCountry& country, QWidget* parent)
    : QFrame(parent), m_link(country.detailUrl)
{
    outlineTrafficBanFrame(this, QStringLiteral("trafficBanCountryCard"));
    // An unknown country code is stored as an empty string, so the property exists on every card.
    setProperty("countryCode", country.countryCode.value_or(QString()));
    // The hand cursor appears under the same condition that mouseReleaseEvent checks, so only
    // cards that react to a click look clickable.
    if (m_link)
        setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(8);
    row->addWidget(new TrafficBanFlag(country.country, country.countryCode, this), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    const Language language = AppStrings::of(parent ? parent : this).language();
    auto* name = trafficBanLabel(trafficBanCountryName(country.country, country.countryCode, language),
        QStringLiteral("trafficBanCountryName"), this);
    QFont bold = name->font();
    bold.setWeight(QFont::DemiBold);
    name->setFont(bold);
    auto* periods = trafficBanLabel(trafficBanPeriodsText(country.periods, language), QStringLiteral("trafficBanCountryPeriods"), this);
    periods->setWordWrap(true);
    // Leaves room for two lines: a line spacing of 16 gives a limit of 34 pixels. Longer period
    // texts are cut off there.
    periods->setMaximumHeight(periods->fontMetrics().lineSpacing() * 2 + 2);
    muteTrafficBanLabel(periods);
    texts->addWidget(name);
    texts->addWidget(periods);
    texts->addStretch(1);
    row->addLayout(texts, 1);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
}

void TrafficBanCountryCard::mouseReleaseEvent(QMouseEvent* event)
{
    // Acts on release inside the card, so pressing and then dragging off it cancels the click.
    if (m_link && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit openLink(*m_link);
    QFrame::mouseReleaseEvent(event);
}

TrafficBanDayBlock::TrafficBanDayBlock(const TrafficBanRestriction& day, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("trafficBanDayBlock-") + day.date.toString(Qt::ISODate));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* heading = new QHBoxLayout;
    auto* title = trafficBanLabel(trafficBanDayTitle(day, AppStrings::of(this).language()),
        QStringLiteral("trafficBanDayTitle"), this);
    title->setFont(themeOf(this).font(TextStyleRole::titleSmall));
    heading->addWidget(title, 1);
    auto* count = trafficBanLabel(QString::number(day.countries.size()), QStringLiteral("trafficBanDayCount"), this);
    // The light accent is the pill's ground in both themes: its figure is the light theme's ink
    // (the darker accent on it was all but unreadable).
    const AppPalette& p = AppPalette::of(this);
    count->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 9px; padding: 1px 8px; }")
                             .arg(cssColor(p.accentLight), cssColor(AppPalette::light().neutral900)));
    heading->addWidget(count);
    column->addLayout(heading);
    m_grid = new QWidget(this);
    // The layout installs itself on m_grid, from where placeCards() fetches it and casts it back
    // to a grid.
    new QGridLayout(m_grid);
    m_grid->layout()->setContentsMargins(0, 0, 0, 0);
    static_cast<QGridLayout*>(m_grid->layout())->setSpacing(8);
    for (const TrafficBanCountry& country : day.countries) {
        auto* card = new TrafficBanCountryCard(country, m_grid);
        connect(card, &TrafficBanCountryCard::openLink, this, &TrafficBanDayBlock::openLink);
        m_cards.append(card);
    }
    column->addWidget(m_grid);
    // As tall as its cards: the calendar's list puts the spare height below the last day.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    placeCards();
}

void TrafficBanDayBlock::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeCards();
}

void TrafficBanDayBlock::placeCards()
{
    const int columns = trafficBanDayBlockColumns(width());
    // Leaves the grid alone while the width changes within the same column count.
    if (columns == m_columns)
        return;
    m_columns = columns;
    auto* grid = static_cast<QGridLayout*>(m_grid->layout());
    // Removal only takes the cards out of the layout; they stay children of m_grid and are added
    // again below.
    for (TrafficBanCountryCard* card : m_cards)
        grid->removeWidget(card);
    // A grid layout keeps the stretch of columns no longer used. Going from three columns to two,
    // the third would still claim width unless set back to 0.
    for (int c = 0; c < 4; ++c)
        grid->setColumnStretch(c, c < columns ? 1 : 0);
    // Fills row by row: with three columns, the card at index 4 goes to row 1, column 1. The
    // column count must be at least 1 for the division and at most 4 for the stretch loop above.
    for (int i = 0; i < m_cards.size(); ++i)
        grid->addWidget(m_cards[i], i / columns, i % columns);
}

} // namespace quorvane
