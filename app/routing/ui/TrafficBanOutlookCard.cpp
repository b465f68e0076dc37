/*
 * Builds the traffic-ban summary from two account providers, the calendar and the trip alerts. The
 * section listens to both and, on a change, throws its content away and builds it again: a
 * spinner, an error row with a retry, or a card made from a snapshot of the data. The card never
 * updates its figures; it only lays its country tiles out again when its width changes. Its clicks
 * leave through the Actions callbacks, which the section supplies. The warnings dialog belongs to
 * the window rather than to the card, so it can outlive the card that opened it.
 */
#include "routing/ui/TrafficBanOutlookCard.h"

#include "core/runtime/FutureProvider.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppPalette.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/SofiaTime.h"
#include "routing/planning/RoutingSharedTexts.h"
#include "routing/traffic_bans/TrafficBanProviders.h"
#include "routing/traffic_bans/TrafficBanViews.h"
#include "routing/ui/TrafficBanFlag.h"
#include "routing/ui/TrafficBanPanelPieces.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

namespace trafficBanOutlookTexts {
constexpr TextPair next{"Next", "Следваща"};
constexpr TextPair orders{"Orders", "Заявки"};
constexpr TextPair noUpcoming{"No upcoming restrictions", "Няма предстоящи ограничения"};
} // namespace trafficBanOutlookTexts

namespace {

// Shared by the card and by the loading and error frames, so the title and the button to the full
// calendar stay in place whichever is shown.
QWidget* outlookHeader(bool stale, const std::function<void()>& onViewAll, QWidget* parent)
{
    const AppStrings& s = AppStrings::of(parent);
    const AppPalette& p = AppPalette::of(parent);
    auto* header = new QWidget(parent);
    header->setObjectName(QStringLiteral("trafficBanOutlookHeader"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* icon = new MaterialIconLabel(materialIcon::traffic, 24, header);
    icon->setFixedSize(40, 40);
    icon->setColor(p.accent);
    row->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* title = trafficBanLabel(s(routingSharedTexts::trafficBans), QStringLiteral("trafficBanOutlookTitle"), header);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    texts->addWidget(title);
    if (stale) {
        auto* cached = trafficBanLabel(s(routingSharedTexts::cachedData), QStringLiteral("trafficBanOutlookCached"), header);
        QPalette warn = cached->palette();
        warn.setColor(QPalette::WindowText, p.warning);
        cached->setPalette(warn);
        texts->addWidget(cached);
    }
    row->addLayout(texts, 1);
    auto* viewAll = variantButton(QStringLiteral("trafficBanOutlookViewAll"), s(commonTexts::viewAll), "text", header);
    viewAll->setIcon(materialIconOf(materialIcon::arrowForward, p.accent, 18));
    // The reversed direction puts the arrow after the text instead of before it.
    viewAll->setLayoutDirection(Qt::RightToLeft);
    // The callback is captured by value, since the parameter is a reference that may be gone by
    // the time of the click. The test inside is needed because calling an empty std::function
    // throws.
    QObject::connect(viewAll, &QPushButton::clicked, header, [onViewAll] {
        if (onViewAll)
            onViewAll();
    });
    row->addWidget(viewAll);
    return header;
}

// Frames the spinner or the error row like the card. The header is never marked as cached here, as
// there is no calendar on show that could be out of date. The shell takes ownership of `content`.
QFrame* outlookShell(const std::function<void()>& onViewAll, QWidget* content, QWidget* parent)
{
    auto* shell = new QFrame(parent);
    outlineTrafficBanFrame(shell, QStringLiteral("trafficBanOutlookShell"));
    auto* column = new QVBoxLayout(shell);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    column->addWidget(outlookHeader(false, onViewAll, shell));
    content->setParent(shell);
    column->addWidget(content);
    return shell;
}

QWidget* outlookStat(const QString& label, const QString& value, const QString& name, const QColor& colour, QWidget* parent)
{
    auto* stat = new QWidget(parent);
    stat->setObjectName(name);
    auto* row = new QHBoxLayout(stat);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto* labelText = trafficBanLabel(label + u':', QStringLiteral("trafficBanOutlookStatLabel"), stat);
    QPalette muted = labelText->palette();
    muted.setColor(QPalette::WindowText, AppPalette::of(parent).neutral500);
    labelText->setPalette(muted);
    auto* valueText = trafficBanLabel(value, QStringLiteral("trafficBanOutlookStatValue"), stat);
    QFont semi = valueText->font();
    semi.setWeight(QFont::DemiBold);
    valueText->setFont(semi);
    // An invalid colour means no tint: the value keeps the label's ordinary text colour.
    if (colour.isValid()) {
        QPalette tinted = valueText->palette();
        tinted.setColor(QPalette::WindowText, colour);
        valueText->setPalette(tinted);
    }
    row->addWidget(labelText);
    row->addWidget(valueText);
    return stat;
}

// A country of the shown day: the flag (or the first two letters of its name), its name and its
// periods.
QFrame* countryTile(const TrafficBanCountry& country, int width, QWidget* parent)
{
    auto* tile = new QFrame(parent);
    tile->setObjectName(QStringLiteral("trafficBanOutlookCountry"));
    // The selector names the tile because QLabel is itself a QFrame: a bare QFrame rule would put
    // a border round the name and the periods as well.
    tile->setStyleSheet(QStringLiteral("QFrame#trafficBanOutlookCountry { border: 1px solid %1; border-radius: 8px; }")
                            .arg(cssColor(AppPalette::of(parent).neutral200)));
    // Clamped because Qt refuses a negative fixed width.
    tile->setFixedWidth(std::max(0, width));
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(8);
    row->addWidget(new TrafficBanFlag(country.country, country.countryCode, tile, QStringLiteral("transport-traffic-ban-flag-"),
                       outlookCountryBadge(country.country, country.countryCode)),
        0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    const Language language = AppStrings::of(parent).language();
    auto* name = trafficBanLabel(trafficBanCountryName(country.country, country.countryCode, language),
        QStringLiteral("trafficBanOutlookCountryName"), tile);
    name->setWordWrap(true);
    QFont semi = name->font();
    semi.setWeight(QFont::DemiBold);
    name->setFont(semi);
    // Room for two lines of the name, measured after the heavier font is set, since that font
    // decides the line spacing. With a spacing of 16 pixels the limit is 34; the periods below get
    // four lines, which is 66. Longer text is cut off at the limit.
    name->setMaximumHeight(name->fontMetrics().lineSpacing() * 2 + 2);
    auto* periods = trafficBanLabel(trafficBanPeriodsText(country.periods, language), QStringLiteral("trafficBanOutlookCountryPeriods"), tile);
    periods->setWordWrap(true);
    periods->setMaximumHeight(periods->fontMetrics().lineSpacing() * 4 + 2);
    QPalette muted = periods->palette();
    muted.setColor(QPalette::WindowText, AppPalette::of(parent).neutral500);
    periods->setPalette(muted);
    texts->addWidget(name);
    texts->addWidget(periods);
    row->addLayout(texts, 1);
    return tile;
}

} // namespace

TrafficBanOutlookCard::TrafficBanOutlookCard(Inputs inputs, Actions actions, QWidget* parent)
    : QFrame(parent), m_inputs(std::move(inputs)), m_actions(std::move(actions))
{
    outlineTrafficBanFrame(this, QStringLiteral("transport-traffic-ban-summary"));
    setCursor(Qt::PointingHandCursor);
    const AppStrings& s = AppStrings::of(parent ? static_cast<QObject*>(parent) : this);
    const Language language = s.language();
    const AppPalette& p = AppPalette::of(parent ? parent : this);
    // The figures are worked out once, from the full calendar and the warnings as they were handed
    // in. The upcoming warnings are kept in a member because the dialog is built from them later.
    const TrafficBanOutlookFigures figures = trafficBanOutlookFigures(m_inputs.calendar, m_inputs.warnings, m_inputs.today);
    m_upcoming = figures.upcoming;

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    // Has to come before m_inputs.calendar is cut down to the shown day further on, since the
    // staleness test is given the whole calendar.
    column->addWidget(outlookHeader(isTrafficBanCalendarStale(m_inputs.calendar, m_inputs.today), m_actions.onViewAll, this));

    auto* stats = new QWidget(this);
    stats->setObjectName(QStringLiteral("trafficBanOutlookStats"));
    auto* flow = new FlowLayout(stats, 24);
    flow->setContentsMargins(0, 0, 0, 0);
    flow->addWidget(outlookStat(s(commonTexts::today), trafficBanCountriesText(figures.countriesToday, language),
        QStringLiteral("trafficBanOutlookToday"), QColor(), stats));
    flow->addWidget(outlookStat(s(trafficBanOutlookTexts::next),
        trafficBanDayLabel(figures.shownDay ? std::optional(figures.shownDay->date) : std::nullopt, m_inputs.today, language),
        QStringLiteral("trafficBanOutlookNext"), QColor(), stats));
    // A dash or an ellipsis stands in for the number while the warnings are unknown, because an
    // empty warning list would otherwise read as a real 0. Loading is tested first, so with both
    // flags set the text is the ellipsis.
    const QString orders = m_inputs.warningsLoading ? QStringLiteral("…")
        : m_inputs.warningsFailed                   ? QStringLiteral("—")
                                                    : QString::number(figures.orders);
    // Only a known count above zero is tinted: 3 orders show in the warning colour, while 0, the
    // ellipsis and the dash stay plain.
    const bool highlighted = !m_inputs.warningsLoading && !m_inputs.warningsFailed && figures.orders > 0;
    flow->addWidget(outlookStat(s(trafficBanOutlookTexts::orders), orders, QStringLiteral("trafficBanOutlookOrders"),
        highlighted ? p.warning : QColor(), stats));
    if (m_inputs.warningsFailed) {
        auto* retry = variantButton(QStringLiteral("trafficBanOutlookRetryWarnings"), s(routingSharedTexts::failed), "text", stats);
        retry->setIcon(materialIconOf(materialIcon::refresh, p.accent, 18));
        connect(retry, &QPushButton::clicked, this, [this] {
            if (m_actions.retryWarnings)
                m_actions.retryWarnings();
        });
        flow->addWidget(retry);
    } else if (!m_inputs.warningsLoading && figures.trucks > 0) {
        // Reached only with known warnings and at least one truck affected. The button opens the
        // dialog on this card's own list and asks nothing of the providers.
        auto* fleet = variantButton(QStringLiteral("traffic-ban-fleet-warning"), trafficBanTruckWarningText(figures.trucks, language), "text", stats);
        fleet->setIcon(materialIconOf(materialIcon::warning, p.warning, 18));
        fleet->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 8px; padding: 4px 10px; }")
                                 .arg(cssColor(p.warningTint), cssColor(p.warning)));
        connect(fleet, &QPushButton::clicked, this, [this] { openWarningsDialog(); });
        flow->addWidget(fleet);
    }
    column->addWidget(stats);

    if (figures.shownDay) {
        // m_countries is created only when there is a day to show. Without one it stays null,
        // which is how placeCountries() knows to do nothing when a resize calls it.
        m_countries = new QWidget(this);
        m_countries->setObjectName(QStringLiteral("trafficBanDayCountries"));
        new FlowLayout(m_countries, 8);
        m_countries->layout()->setContentsMargins(0, 0, 0, 0);
        m_countries->setProperty("dayIndex", 0);
        column->addWidget(m_countries);
        // From here on the stored calendar holds the shown day alone, and placeCountries() reads
        // it as the first entry. Anything that needs the other days must be worked out above this
        // line.
        m_inputs.calendar.days = {*figures.shownDay};
        // This first pass uses whatever width the card has before its parent lays it out;
        // resizeEvent() repeats the work once the real width is known.
        placeCountries();
    } else {
        auto* none = new QWidget(this);
        none->setObjectName(QStringLiteral("dashboardInfoRow"));
        auto* row = new QHBoxLayout(none);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        auto* icon = new MaterialIconLabel(materialIcon::checkCircleOutline, 20, none);
        icon->setObjectName(QStringLiteral("trafficBanOutlookNoUpcomingIcon"));
        icon->setColor(p.success);
        row->addWidget(icon);
        row->addWidget(trafficBanLabel(s(trafficBanOutlookTexts::noUpcoming), QStringLiteral("trafficBanOutlookNoUpcoming"), none), 1);
        column->addWidget(none);
    }
}

// Fills the country row for the current width, replacing the tiles of the pass before. The 32
// taken off the width is the card's 16-pixel margin on either side, so a card 400 wide leaves 368
// for the tiles.
void TrafficBanOutlookCard::placeCountries()
{
    if (!m_countries || m_inputs.calendar.days.isEmpty())
        return;
    // The card's inner width: the row's own width lags behind the card's while it is laid out.
    const int width = std::max(0, this->width() - 32);
    // Tiles are rebuilt only for a new width, so a change of height alone costs nothing.
    // m_countriesWidth starts at -1, which no clamped width can equal, so the first pass goes
    // through even at width 0.
    if (width == m_countriesWidth)
        return;
    m_countriesWidth = width;
    QLayout* flow = m_countries->layout();
    clearTrafficBanLayout(flow);
    const TrafficBanRestriction& day = m_inputs.calendar.days.first();
    const TrafficBanDayCountriesLayout layout = trafficBanDayCountriesLayout(width, int(day.countries.size()));
    // The layout helper says how many countries fit and how wide each tile is; `shown` must not
    // exceed the number of countries, as it indexes the list directly.
    for (int i = 0; i < layout.shown; ++i)
        flow->addWidget(countryTile(day.countries[i], layout.tileWidth, m_countries));
    // The countries left out are only counted: if 7 of 10 are shown and 3 hidden, the row ends in
    // "+3".
    if (layout.hidden > 0)
        flow->addWidget(trafficBanLabel(QStringLiteral("+") + QString::number(layout.hidden), QStringLiteral("trafficBanOutlookMore"), m_countries));
}

void TrafficBanOutlookCard::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // Put off to the next turn of the event loop, so tiles are not removed and added in the middle
    // of the layout pass that caused the resize. Several resizes in one turn queue several calls,
    // but those after the first find the width unchanged and return. With the card as context, a
    // call still waiting is dropped when the card is destroyed.
    QTimer::singleShot(0, this, &TrafficBanOutlookCard::placeCountries);
}

void TrafficBanOutlookCard::mouseReleaseEvent(QMouseEvent* event)
{
    // The whole card acts as a button. A press inside that is released outside does not count, and
    // the buttons on the card accept their own clicks, so those do not also open the full
    // calendar.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_actions.onViewAll)
        m_actions.onViewAll();
    QFrame::mouseReleaseEvent(event);
}

QDialog* TrafficBanOutlookCard::openWarningsDialog()
{
    const AppStrings& s = AppStrings::of(this);
    const Language language = s.language();
    // Parented to the window because a provider change can replace this card while the dialog is
    // open; as a child of the card it would vanish with it.
    auto* dialog = new QDialog(window());
    dialog->setObjectName(QStringLiteral("trafficBanWarningsDialog"));
    // The dialog deletes itself after closing, so the returned pointer must not be kept past that.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(s(routingSharedTexts::warningsTitle));
    auto* column = new QVBoxLayout(dialog);
    auto* title = trafficBanLabel(s(routingSharedTexts::warningsTitle), QStringLiteral("trafficBanWarningsDialogTitle"), dialog);
    title->setFont(themeOf(this).font(TextStyleRole::titleLarge));
    column->addWidget(title);
    auto* list = new QListWidget(dialog);
    list->setObjectName(QStringLiteral("trafficBanWarningsDialogList"));
    list->setMinimumWidth(600);
    // Month names follow the application's language, not the system's; any language but Bulgarian
    // gets the English ones.
    const QLocale locale(language == Language::bulgarian ? QLocale::Bulgarian : QLocale::English);
    for (const TripTrafficBanAlert& warning : m_upcoming) {
        // The medium date of the language ("yMMMd").
        auto* item = new QListWidgetItem(trafficBanWarningRowTitle(warning, language) + u'\n'
            + trafficBanCountryName(warning.country, warning.countryCode, language) + QStringLiteral(" · ")
            + locale.toString(warning.date, QStringLiteral("d MMM yyyy")) + u'\n' + trafficBanPeriodsText(warning.periods, language));
        item->setIcon(materialIconOf(materialIcon::chevronRight, AppPalette::of(this).neutral500, 18));
        // The row carries the trip's id and not the warning itself. A warning without a trip
        // stores an empty id; choosing such a row closes the dialog and opens nothing.
        item->setData(Qt::UserRole, warning.trip ? warning.trip->id : QString());
        list->addItem(item);
    }
    column->addWidget(list);
    auto* buttons = new QDialogButtonBox(dialog);
    auto* close = buttons->addButton(s(commonTexts::close), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("trafficBanWarningsDialogClose"));
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    column->addWidget(buttons);
    // Guards the click handler against a card that was rebuilt in the meantime: the dialog still
    // closes, but no trip is opened.
    QPointer<TrafficBanOutlookCard> self(this);
    connect(list, &QListWidget::itemClicked, dialog, [dialog, self](QListWidgetItem* item) {
        // The id is copied out before the dialog closes, because the item belongs to a list that
        // goes with the dialog.
        const QString id = item->data(Qt::UserRole).toString();
        dialog->accept();
        if (self && self->m_actions.openTrip && !id.isEmpty())
            self->m_actions.openTrip(id);
    });
    // open() returns at once and blocks only the parent window, so the caller gets the dialog
    // while it is showing.
    dialog->open();
    return dialog;
}

// Keeps a reference to `account`, which therefore has to outlive the section. The layout is made
// before the first rebuild(), which clears and refills it.
TrafficBanOutlookSection::TrafficBanOutlookSection(ProviderContainer& account, std::function<void()> onViewAll,
    std::function<void(const QString&)> openTrip, QWidget* parent)
    : QWidget(parent), m_account(account), m_onViewAll(std::move(onViewAll)), m_openTrip(std::move(openTrip))
{
    setObjectName(QStringLiteral("trafficBanOutlookSection"));
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    QPointer<TrafficBanOutlookSection> self(this);
    // The rebuild waits for the next turn of the event loop instead of running inside the
    // provider's notification. The section may be gone by then, hence the guarded pointer and the
    // second test.
    auto queue = [self] {
        QTimer::singleShot(0, self, [self] {
            if (self)
                self->rebuild();
        });
    };
    m_subscriptions.push_back(account.listen(trafficBanCalendarProvider, queue));
    m_subscriptions.push_back(account.listen(trafficBanTripAlertsProvider, queue));
    rebuild();
}

// Defined here and not in the header, where ProviderSubscription is only declared: destroying the
// unique_ptrs needs the complete type.
TrafficBanOutlookSection::~TrafficBanOutlookSection() = default;

void TrafficBanOutlookSection::changeEvent(QEvent* event)
{
    // Texts, icons and colours are fixed when the widgets are built, so a new language or palette
    // needs them built again.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        rebuild();
    QWidget::changeEvent(event);
}

// Chooses one of three contents by the calendar's state, with loading tested first and a missing
// value second. The warnings are read only once there is a calendar, and their trouble never hides
// the card: it reaches the card as flags.
void TrafficBanOutlookSection::rebuild()
{
    QLayout* column = layout();
    clearTrafficBanLayout(column);
    const AppStrings& s = AppStrings::of(this);
    const auto& calendar = m_account.read(trafficBanCalendarProvider);
    if (calendar.isLoading()) {
        auto* spinner = busyBar(QStringLiteral("trafficBanOutlookLoading"), this);
        column->addWidget(outlookShell(m_onViewAll, spinner, this));
        return;
    }
    if (!calendar.hasValue()) {
        auto* row = new QWidget(this);
        row->setObjectName(QStringLiteral("trafficBanOutlookError"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto* icon = new MaterialIconLabel(materialIcon::errorOutline, 20, row);
        icon->setColor(themeOf(this).scheme.error);
        line->addWidget(icon);
        auto* message = trafficBanLabel(s(routingSharedTexts::failed), QStringLiteral("trafficBanOutlookErrorText"), row);
        message->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        line->addWidget(message, 1);
        // In the text colour: with no colour of its own the icon was black, lost on the dark card.
        auto* retry = iconToolButton(QStringLiteral("trafficBanOutlookRetry"), materialIcon::refresh, themeOf(this).scheme.onSurface,
            s(commonTexts::retry), row);
        ProviderContainer* account = &m_account;
        // Starts afresh with all three providers, while the card's own retry further down
        // invalidates the work orders alone.
        connect(retry, &QToolButton::clicked, this, [account] {
            account->invalidate(trafficBanCalendarProvider);
            account->invalidate(trafficBanActiveWorkOrdersProvider);
            account->invalidate(trafficBanTripAlertsProvider);
        });
        line->addWidget(retry);
        column->addWidget(outlookShell(m_onViewAll, row, this));
        return;
    }
    const auto& warnings = m_account.read(trafficBanTripAlertsProvider);
    TrafficBanOutlookCard::Inputs inputs;
    inputs.calendar = calendar.value();
    // With no value the list is empty, and the two flags below tell the card not to present that
    // as zero orders.
    inputs.warnings = warnings.hasValue() ? warnings.value() : QList<TripTrafficBanAlert>{};
    inputs.warningsLoading = warnings.isLoading();
    inputs.warningsFailed = warnings.hasError();
    // Today comes from the account's clock and stays fixed for the life of this card; the next
    // rebuild takes it anew.
    inputs.today = sofiaCalendarDay(m_account.clock().now());
    TrafficBanOutlookCard::Actions actions;
    // Copied rather than moved, because each later rebuild needs the callbacks again.
    actions.onViewAll = m_onViewAll;
    actions.openTrip = m_openTrip;
    ProviderContainer* account = &m_account;
    actions.retryWarnings = [account] { account->invalidate(trafficBanActiveWorkOrdersProvider); };
    column->addWidget(new TrafficBanOutlookCard(std::move(inputs), std::move(actions), this));
}

} // namespace quorvane
