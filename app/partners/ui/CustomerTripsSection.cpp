/*
 * Shows one customer's trips as three cards: figures, upcoming trips and history. Each card has a
 * show method that empties it, reads its provider from the container and builds the widgets for
 * the state found there. Provider listeners, language changes and the history's more/less button
 * all go through these methods. The constructor has to create the card frames before the first
 * show call, because showUpcoming() and showHistory() find their headers by position in the card's
 * layout. Apart from the container, the cards share the customer id and the `clear` and `tripRow`
 * helpers.
 */
#include "partners/ui/CustomerTripsSection.h"

#include "core/format/NumberFormat.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/ProviderContainer.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppPalette.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/SofiaTime.h"
#include "domain/catalogue/DomainErrors.h"
#include "partners/api/CustomerProviders.h"
#include "partners/api/CustomerTrips.h"
#include "partners/customers/CustomerStats.h"
#include "partners/ui/CustomerUiParts.h"
#include "partners/ui/PartnersSharedTexts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvane {

using customer_ui::divider;
using customer_ui::mutedLabel;
using customer_ui::plainLabel;
using customer_ui::styleCard;

namespace {
namespace customerTripsSectionTexts {
constexpr TextPair analytics{"Customer Analytics", "Анализ на клиента"};
constexpr TextPair noStatistics{"No statistics available", "Няма налична статистика"};
constexpr TextPair totalTrips{"Total Trips", "Общо курсове"};
constexpr TextPair lifetime{"Lifetime Value", "Обща стойност"};
constexpr TextPair average{"Avg Trip Value", "Средна стойност на курс"};
constexpr TextPair since{"Customer since ", "Клиент от "};
// Closes the bracket that showAnalytics() opens before the rate, so the two have to change
// together. The line reads, for example, "Customer since 5 Jan 2024 (2.5 trips/month)".
constexpr TextPair perMonth{" trips/month)", " курса/месец)"};
// The open bracket is closed in showUpcoming() after the count.
constexpr TextPair upcoming{"Upcoming Trips (", "Предстоящи курсове ("};
constexpr TextPair history{"Trip History", "История на курсовете"};
constexpr TextPair noTrips{"No trips found", "Няма намерени курсове"};
} // namespace customerTripsSectionTexts

constexpr int collapsedHistory = 4;
constexpr int upcomingShown = 3;

// Empties a card body for rebuilding. takeAt() hands the item over to the caller, so it is deleted
// here, while its widget belongs to the parent widget and has to be removed separately. Widgets go
// through deleteLater() because a click on a button inside the card can lead here while that
// button is still emitting.
void clear(QVBoxLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Deletion waits for the event loop, so the widget is hidden now and does not appear
            // beside its replacement.
            w->hide();
            w->deleteLater();
        } else if (QLayout* inner = item->layout()) {
            // One level of nesting is enough: the layouts that showAnalytics() and showHistory()
            // add to a body hold only widgets and stretches. A stretch has no widget, hence the
            // test. A layout nested deeper would keep its widgets on screen.
            while (QLayoutItem* child = inner->takeAt(0)) {
                if (child->widget())
                    child->widget()->deleteLater();
                delete child;
            }
        }
        delete item;
    }
}

QWidget* spinner(QWidget* parent)
{
    return busyBar(QStringLiteral("customerTripsLoading"), parent);
}

// Picks the colour for a trip's status by exact, lower-case comparison. A status outside the four,
// or one spelt "Completed", takes the pale default and is not treated as an error.
QColor statusColor(const QString& status, const QWidget* context)
{
    const AppPalette& palette = AppPalette::of(context);
    const ColorScheme& scheme = themeOf(context).scheme;
    if (status == u"completed")
        return palette.neutral700;
    if (status == u"active")
        return scheme.primary;
    if (status == u"in_progress")
        return palette.neutral500;
    if (status == u"cancelled")
        return scheme.error;
    return palette.neutral400;
}

// Takes the tier's shade from the current palette, and the tier's own ARGB value when the palette
// has no valid colour for it. Shades other than 700, 600 and 500 share the 400 case, so an
// unexpected number still yields a colour.
QColor tierColor(const CustomerTier& tier, const QWidget* context)
{
    const AppPalette& palette = AppPalette::of(context);
    const QColor fallback = QColor::fromRgba(tier.fallbackArgb);
    switch (tier.paletteShade) {
    case 700:
        return palette.neutral700.isValid() ? palette.neutral700 : fallback;
    case 600:
        return palette.neutral600.isValid() ? palette.neutral600 : fallback;
    case 500:
        return palette.neutral500.isValid() ? palette.neutral500 : fallback;
    default:
        return palette.neutral400.isValid() ? palette.neutral400 : fallback;
    }
}

// An icon, the value in bold and the label under it, each at most two lines.
QWidget* figure(char16_t icon, const QString& value, const QString& label, const char* name, QWidget* parent)
{
    const AppTheme& theme = themeOf(parent);
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(2);
    auto* glyph = new MaterialIconLabel(icon, 20, box);
    glyph->setColor(theme.scheme.primary);
    layout->addWidget(glyph, 0, Qt::AlignHCenter);
    QLabel* number = plainLabel(value, name, box);
    QFont bold = number->font();
    bold.setBold(true);
    number->setFont(bold);
    number->setAlignment(Qt::AlignCenter);
    number->setWordWrap(true);
    layout->addWidget(number);
    QLabel* caption = mutedLabel(label, nullptr, box);
    caption->setFont(theme.font(TextStyleRole::labelSmall));
    caption->setAlignment(Qt::AlignCenter);
    caption->setWordWrap(true);
    layout->addWidget(caption);
    return box;
}

// Lays out one trip from left to right: a status bar, then number and status above the route, then
// amount above date. Bar, dot and status text share one colour. Upcoming trips and history both
// use this row.
QWidget* tripRow(const Trip& trip, QWidget* parent)
{
    const AppStrings& strings = AppStrings::of(parent);
    const bool english = strings.language() == Language::english;
    const QColor color = statusColor(trip.status, parent);
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("customerTripRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 6, 0, 6);
    auto* bar = new QFrame(row);
    bar->setFixedSize(4, 40);
    bar->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(cssColor(color)));
    layout->addWidget(bar);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* head = new QHBoxLayout;
    QLabel* number = plainLabel(trip.tripNumber, "customerTripNumber", row);
    QFont semibold = number->font();
    semibold.setWeight(QFont::DemiBold);
    number->setFont(semibold);
    head->addWidget(number);
    auto* dot = new QFrame(row);
    dot->setFixedSize(6, 6);
    dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 3px;").arg(cssColor(color)));
    head->addWidget(dot, 0, Qt::AlignVCenter);
    QLabel* status = plainLabel(tripStatusLabel(trip.status, english), "customerTripStatus", row);
    status->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(color)));
    head->addWidget(status);
    head->addStretch(1);
    texts->addLayout(head);
    QLabel* route = mutedLabel(routeSummary(trip, english), "customerTripRoute", row);
    route->setFont(themeOf(parent).font(TextStyleRole::bodySmall));
    // The route may be long. With an Ignored width it takes the space that is left and does not
    // force the card wider.
    route->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(route);
    layout->addLayout(texts, 1);
    auto* end = new QVBoxLayout;
    end->setSpacing(2);
    QLabel* amount = plainLabel(tripAmountText(trip), "customerTripAmount", row);
    QFont bold = amount->font();
    bold.setBold(true);
    amount->setFont(bold);
    amount->setAlignment(Qt::AlignRight);
    end->addWidget(amount);
    const QLocale locale(english ? QLocale::English : QLocale::Bulgarian);
    // The day comes from sofiaCalendarDay(), not from a direct conversion of createdAt to a date.
    // English puts the month first ("Mar 5"), Bulgarian the day, and neither shows the year.
    QLabel* date = mutedLabel(locale.toString(sofiaCalendarDay(trip.createdAt),
                                              english ? QStringLiteral("MMM d") : QStringLiteral("d MMM")),
                              "customerTripDate", row);
    date->setAlignment(Qt::AlignRight);
    end->addWidget(date);
    layout->addLayout(end);
    return row;
}

// A bordered card with a header row and a divider; the body goes into `body`.
QFrame* tripsCard(const char* name, QHBoxLayout** header, QVBoxLayout** body, QWidget* parent)
{
    auto* frame = new QFrame(parent);
    styleCard(frame, name);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(16, 12, 16, 12);
    *header = new QHBoxLayout;
    // The header must stay item 0 of the frame's layout, since showUpcoming() and showHistory()
    // fetch it by that index. It starts empty, and they fill it on each call.
    layout->addLayout(*header);
    layout->addWidget(divider(frame));
    // The body's widget is a direct child of the frame, and showHistory() relies on that when it
    // reaches the card through two parentWidget() steps.
    auto* host = new QWidget(frame);
    *body = new QVBoxLayout(host);
    (*body)->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(host);
    return frame;
}

QLabel* cardTitle(const QString& text, QWidget* parent)
{
    QLabel* title = plainLabel(text, nullptr, parent);
    title->setFont(themeOf(parent).font(TextStyleRole::titleSmall));
    return title;
}

} // namespace

CustomerTripsSection::CustomerTripsSection(ProviderContainer& account, QString customerId, QWidget* parent)
    : QWidget(parent), m_account(account), m_customerId(std::move(customerId))
{
    setObjectName(QStringLiteral("customerTripsSection"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    // This card is not made with tripsCard(), because its header with the tier exists only once
    // figures are loaded. showAnalytics() builds the header as part of the body.
    auto* analyticsCard = new QFrame(this);
    styleCard(analyticsCard, "customerAnalyticsCard");
    m_analytics = new QVBoxLayout(analyticsCard);
    m_analytics->setContentsMargins(16, 12, 16, 12);
    column->addWidget(analyticsCard);

    QHBoxLayout* header = nullptr;
    m_upcomingCard = tripsCard("customerUpcomingCard", &header, &m_upcoming, this);
    column->addWidget(m_upcomingCard);
    // `header` is reused, which loses the pointer to the upcoming card's header. That does no
    // harm, as showUpcoming() finds it again through the layout.
    QFrame* historyCard = tripsCard("customerHistoryCard", &header, &m_history, this);
    header->setObjectName(QStringLiteral("customerHistoryHeader"));
    column->addWidget(historyCard);

    // Ties a provider to the method that draws it. The callback holds `this`, so the subscriptions
    // are kept in a member and must not outlive the section.
    const auto listen = [this](auto member, void (CustomerTripsSection::*show)()) {
        m_subscriptions.push_back(m_account.listen(member, [this, show] { (this->*show)(); }));
    };
    listen(customerStatsProvider(m_customerId), &CustomerTripsSection::showAnalytics);
    listen(customerUpcomingTripsProvider(m_customerId), &CustomerTripsSection::showUpcoming);
    listen(customerTripHistoryProvider(m_customerId), &CustomerTripsSection::showHistory);
    // The first drawing does not wait for a provider to change: each card shows at once whatever
    // state its provider is in, which may be loading.
    showAnalytics();
    showUpcoming();
    showHistory();
}

CustomerTripsSection::~CustomerTripsSection() = default;

void CustomerTripsSection::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Labels, dates and button texts are finished strings in the language of the moment they were
    // built, so all three cards are built again. The history stays expanded if it was.
    if (event->type() == QEvent::LanguageChange) {
        showAnalytics();
        showUpcoming();
        showHistory();
    }
}

void CustomerTripsSection::toggleHistory()
{
    m_expanded = !m_expanded;
    showHistory();
}

// Draws nothing itself. The listeners set up in the constructor redraw the history and the figures
// when the state of the invalidated providers changes.
void CustomerTripsSection::refresh()
{
    m_account.invalidate(customerTripHistoryProvider(m_customerId));
    m_account.invalidate(customerStatsProvider(m_customerId));
}

// Goes through loading, error and missing figures in turn, and returns at the first that applies.
// value() is read only after the first two are ruled out.
void CustomerTripsSection::showAnalytics()
{
    clear(m_analytics);
    QWidget* host = m_analytics->parentWidget();
    const AppStrings& strings = AppStrings::of(this);
    const bool english = strings.language() == Language::english;
    const auto& value = m_account.read(customerStatsProvider(m_customerId));
    if (value.isLoading()) {
        m_analytics->addWidget(spinner(host), 0, Qt::AlignHCenter);
        return;
    }
    if (value.hasError()) {
        m_analytics->addWidget(plainLabel(strings(commonTexts::errorPrefix) + failureText(value.error()), "customerAnalyticsError", host));
        return;
    }
    const std::optional<CustomerStats>& stats = value.value();
    // Loading succeeded but there are no figures for this customer, which gets a muted line and
    // not the error text.
    if (!stats) {
        m_analytics->addWidget(mutedLabel(strings(customerTripsSectionTexts::noStatistics), "customerAnalyticsEmpty", host));
        return;
    }
    // The tier follows from the total revenue alone, and its colour tints both the star and the
    // tier name.
    const CustomerTier tier = customerTierOf(stats->totalRevenue);
    const QColor tint = tierColor(tier, this);
    auto* header = new QHBoxLayout;
    header->addWidget(cardTitle(strings(customerTripsSectionTexts::analytics), host), 1);
    auto* star = new MaterialIconLabel(materialIcon::star, 18, host);
    star->setColor(tint);
    header->addWidget(star);
    QLabel* tierName = plainLabel(tier.name, "customerTier", host);
    QFont bold = tierName->font();
    bold.setBold(true);
    tierName->setFont(bold);
    tierName->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(tint)));
    header->addWidget(tierName);
    m_analytics->addLayout(header);
    m_analytics->addWidget(divider(host));
    auto* counts = new QHBoxLayout;
    // Equal stretches give the three figures a third of the width each. The money row below does
    // the same, so the columns line up.
    counts->addWidget(figure(materialIcon::localShipping, QString::number(stats->totalTrips), strings(customerTripsSectionTexts::totalTrips), "customerTotalTrips", host), 1);
    counts->addWidget(figure(materialIcon::checkCircle, QString::number(stats->completedTrips), strings(commonTexts::completed), "customerCompletedTrips", host), 1);
    counts->addWidget(figure(materialIcon::locationSearching, QString::number(stats->activeTrips), strings(commonTexts::activePlural), "customerActiveTrips", host), 1);
    m_analytics->addLayout(counts);
    auto* money = new QHBoxLayout;
    money->addWidget(figure(materialIcon::money, formatFixed(stats->totalRevenue, 2) + QStringLiteral(" EUR"), strings(customerTripsSectionTexts::lifetime),
                            "customerLifetimeValue", host), 1);
    money->addWidget(figure(materialIcon::trendingUp, formatFixed(stats->averageTripValue, 2) + QStringLiteral(" EUR"), strings(customerTripsSectionTexts::average),
                            "customerAverageValue", host), 1);
    money->addWidget(figure(materialIcon::fileOpen, formatFixed(stats->totalDistanceKm, 0) + QStringLiteral(" km"), strings(commonTexts::totalDistance),
                            "customerTotalDistance", host), 1);
    m_analytics->addLayout(money);
    // Without a first trip there is neither a date to show nor a period to work out a rate over,
    // so the line is left out.
    if (stats->firstTripDate) {
        const QLocale locale(english ? QLocale::English : QLocale::Bulgarian);
        const QString date = locale.toString(sofiaCalendarDay(*stats->firstTripDate), QStringLiteral("d MMM yyyy"));
        // The current time comes from the container's clock and not from the system directly, so
        // the rate follows whichever clock the container was given.
        const double rate = tripsPerMonth(stats->totalTrips, *stats->firstTripDate, m_account.clock().now());
        m_analytics->addWidget(mutedLabel(strings(customerTripsSectionTexts::since) + date + QStringLiteral(" (") + formatFixed(rate, 1)
                                              + strings(customerTripsSectionTexts::perMonth),
                                          "customerSince", host));
    }
}

void CustomerTripsSection::showUpcoming()
{
    clear(m_upcoming);
    const auto& value = m_account.read(customerUpcomingTripsProvider(m_customerId));
    // Only a loaded, non-empty list shows the card.
    const bool shown = value.hasValue() && !value.value().isEmpty();
    // While loading, after a failure and for an empty list the card disappears without a message.
    // The body was cleared before this, so no old rows remain for its next appearance.
    m_upcomingCard->setVisible(shown);
    if (!shown)
        return;
    QWidget* host = m_upcoming->parentWidget();
    auto* headerLayout = static_cast<QVBoxLayout*>(m_upcomingCard->layout())->itemAt(0)->layout();
    // `clear` covers only the body, so the header is emptied here. Otherwise each update would add
    // another icon and title.
    while (QLayoutItem* item = headerLayout->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    auto* clock = new MaterialIconLabel(materialIcon::schedule, 20, m_upcomingCard);
    clock->setColor(themeOf(this).scheme.primary);
    headerLayout->addWidget(clock);
    // The title counts the whole list while the rows stop at three: seven trips give "Upcoming
    // Trips (7)" above three rows.
    QLabel* title = cardTitle(AppStrings::of(this)(customerTripsSectionTexts::upcoming) + QString::number(value.value().size()) + u')', m_upcomingCard);
    title->setObjectName(QStringLiteral("customerUpcomingTitle"));
    // The stretch argument belongs to QBoxLayout and not to QLayout, hence the cast. It is valid
    // because tripsCard() creates the header as a QHBoxLayout.
    static_cast<QHBoxLayout*>(headerLayout)->addWidget(title, 1);
    // mid() stops at the end of a shorter list, so two trips simply give two rows.
    for (const Trip& trip : value.value().mid(0, upcomingShown))
        m_upcoming->addWidget(tripRow(trip, host));
}

// Rebuilds header and body for the current state of the history. The header comes before the state
// checks, so the title and the refresh button are there while loading and after a failure too, and
// the user can try again from the error line.
void CustomerTripsSection::showHistory()
{
    clear(m_history);
    QWidget* host = m_history->parentWidget();
    QWidget* card = host->parentWidget();
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    auto* headerLayout = static_cast<QHBoxLayout*>(static_cast<QVBoxLayout*>(card->layout())->itemAt(0)->layout());
    while (QLayoutItem* item = headerLayout->takeAt(0)) {
        // The refresh button is among these widgets, and its own click can lead back here through
        // refresh(). Deferred deletion keeps it in existence until its signal is done.
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    headerLayout->addWidget(cardTitle(strings(customerTripsSectionTexts::history), card), 1);
    QPushButton* refreshButton = variantButton(QStringLiteral("customerTripsRefresh"), strings(commonTexts::refresh), "text", card);
    refreshButton->setIcon(materialIconOf(materialIcon::refresh, theme.scheme.primary, 18));
    connect(refreshButton, &QPushButton::clicked, this, &CustomerTripsSection::refresh);
    headerLayout->addWidget(refreshButton);

    const auto& value = m_account.read(customerTripHistoryProvider(m_customerId));
    if (value.isLoading()) {
        m_history->addWidget(spinner(host), 0, Qt::AlignHCenter);
        return;
    }
    if (value.hasError()) {
        QLabel* line = plainLabel(strings(commonTexts::errorLoadingTrips) + QStringLiteral(": ") + failureText(value.error()),
                                  "customerTripsError", host);
        line->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(theme.scheme.error)));
        line->setWordWrap(true);
        m_history->addWidget(line);
        return;
    }
    const QList<Trip>& trips = value.value();
    if (trips.isEmpty()) {
        // The stretches on both sides centre icon and text as a pair.
        auto* empty = new QHBoxLayout;
        empty->addStretch(1);
        auto* glyph = new MaterialIconLabel(materialIcon::fileOpen, 20, host);
        glyph->setColor(theme.scheme.onSurfaceVariant);
        empty->addWidget(glyph);
        empty->addWidget(mutedLabel(strings(customerTripsSectionTexts::noTrips), "customerTripsEmpty", host));
        empty->addStretch(1);
        m_history->addLayout(empty);
        return;
    }
    // The template argument is needed because the list's size is a qsizetype and the limit an int.
    // With 6 trips, 4 rows and "+ 2" with the "more" text appear, and once expanded 6 rows and the
    // "less" text.
    const qsizetype shown = m_expanded ? trips.size() : std::min<qsizetype>(trips.size(), collapsedHistory);
    for (qsizetype i = 0; i < shown; ++i)
        m_history->addWidget(tripRow(trips.at(i), host));
    // Tests the full count, not the rows shown, so the button stays after expanding and the list
    // can be collapsed again. Four trips or fewer get no button.
    if (trips.size() > collapsedHistory) {
        auto* toggle = new QPushButton(host);
        toggle->setObjectName(QStringLiteral("customerTripsMore"));
        toggle->setFlat(true);
        toggle->setText(m_expanded ? strings(commonTexts::less)
                                   : QStringLiteral("+ ") + QString::number(trips.size() - collapsedHistory) + strings(partnersSharedTexts::more));
        toggle->setIcon(materialIconOf(m_expanded ? materialIcon::expandLess : materialIcon::expandMore, theme.scheme.primary, 18));
        toggle->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(theme.scheme.primary)));
        connect(toggle, &QPushButton::clicked, this, &CustomerTripsSection::toggleHistory);
        m_history->addWidget(toggle, 0, Qt::AlignHCenter);
    }
}

} // namespace quorvane
