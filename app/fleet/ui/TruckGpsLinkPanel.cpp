/*
 * Shows one truck's GPS link as a card and runs the actions that change it. The card keeps its own
 * copy of the row, and every visible state is derived from that copy and from whether the account
 * offers link actions. The constructor builds the widgets without texts, and one refresh fills
 * them in again on a new row, a language change or a change of the actions. Button clicks start
 * coroutines that save or clear the link on the row's truck and report the outcome in a snack bar.
 * They leave the row as it is, so the card shows a new link only once setRow brings it.
 */
#include "fleet/ui/TruckGpsLinkPanel.h"

#include "core/shell/CommonTexts.h"
#include "core/ui/ScreenState.h"
#include "fleet/api/TruckGpsLinkActions.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/ProviderContainer.h"

#include "core/shell/AppRouter.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "fleet/ui/FleetSharedViews.h"
#include "fleet/ui/TruckFactCardsParts.h"

#include <QEvent>
#include <QPointer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvane {

namespace {
// Each pair holds the English text, then the Bulgarian one; AppStrings picks the one to show.
constexpr TextPair kGpsLinkTitle{"Linked GPS vehicle", "Свързано GPS превозно средство"};
constexpr TextPair kPersisted{"Persisted link", "Запазена връзка"};
constexpr TextPair kSuggested{"Suggested", "Предложение"};
constexpr TextPair kGpsUnassigned{"Unassigned", "Без връзка"};
constexpr TextPair kNoLink{"No GPS vehicle is linked to this Fleet truck yet.",
    "Към този камион все още няма свързано GPS превозно средство."};
constexpr TextPair kOpen{"Open in GPS", "Отвори в GPS"};
constexpr TextPair kLinkDifferent{"Link different truck", "Свържи друг камион"};
constexpr TextPair kAssign{"Assign GPS vehicle", "Свържи GPS превозно средство"};
constexpr TextPair kConfirm{"Confirm link", "Потвърди връзката"};
constexpr TextPair kClearLink{"Clear link", "Премахни връзката"};
constexpr TextPair kCleared{"GPS link cleared.", "GPS връзката е премахната."};
constexpr TextPair kGpsLinkSaved{"GPS assignment saved for ", "Запазена GPS връзка за "};
// A fixed colour for the suggestion badge; the other two badge colours come from the theme.
const QColor kOrange(0xFF, 0x98, 0x00);

// Null without an account, so callers test one pointer for both cases. A non-null result also
// proves that the account pointer is set, which assign relies on when it takes the account's
// ticket.
std::shared_ptr<TruckGpsLinkActions> linkActionsOf(ProviderContainer* account)
{
    return account ? account->read(truckGpsLinkActionsPoint) : nullptr;
}

} // namespace

TruckGpsLinkPanel::TruckGpsLinkPanel(ProviderContainer* account, AppRouter* router, bool mobile, QWidget* parent)
    : QFrame(parent), m_account(account), m_router(router), m_mobile(mobile)
{
    setObjectName(QStringLiteral("truckGpsLinkPanel"));
    setProperty("card", true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(10);
    const truckFactCardsParts::CardHead top =
        truckFactCardsParts::cardHead(this, materialIcon::satellite, themeOf(this).scheme.onSurfaceVariant, QStringLiteral("truckGpsLinkTitle"));
    QHBoxLayout* head = top.row;
    m_title = top.title;
    m_mark = top.mark;
    // On a phone the title and its badge do not fit one line: the title wraps rather than widen the page.
    m_title->setWordWrap(true);
    m_badge = plainTextLabel(this);
    m_badge->setObjectName(QStringLiteral("truckGpsLinkBadge"));
    head->addWidget(m_badge, 0, Qt::AlignVCenter);
    layout->addLayout(head);
    m_value = plainTextLabel(this);
    m_value->setObjectName(QStringLiteral("truckGpsLinkValue"));
    m_value->setWordWrap(true);
    layout->addWidget(m_value);
    // Stays empty here; refresh fills it with zero to two lines.
    m_details = new QVBoxLayout;
    m_details->setSpacing(2);
    layout->addLayout(m_details);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    // The buttons start without text and refresh gives them text and visibility, so it has to run
    // before the card is first shown.
    m_open = variantButton(QStringLiteral("truckGpsLinkOpen"), QString(), "outlined", this);
    m_confirm = variantButton(QStringLiteral("truckGpsLinkConfirm"), QString(), "filled", this);
    m_confirm->setIcon(materialIconOf(materialIcon::link, themeOf(this).scheme.onPrimary, 18));
    m_assign = variantButton(QStringLiteral("truckGpsLinkAssign"), QString(), "filled", this);
    m_assign->setIcon(materialIconOf(materialIcon::compareArrows, themeOf(this).scheme.onPrimary, 18));
    m_clear = variantButton(QStringLiteral("truckGpsLinkClear"), QString(), "outlined", this);
    m_clear->setIcon(materialIconOf(materialIcon::linkOff, themeOf(this).scheme.error, 18));
    actions->addWidget(m_open);
    actions->addWidget(m_confirm);
    actions->addWidget(m_assign);
    actions->addWidget(m_clear);
    actions->addStretch(1);
    layout->addLayout(actions);
    connect(m_open, &QPushButton::clicked, this, [this] {
        // The vehicle may be absent from the row, so it is tested before it is dereferenced below.
        if (!m_router || !m_row || !m_row->gpsVehicle)
            return;
        // The dashboard selects the vehicle of the key it is given.
        const std::shared_ptr<TruckGpsLinkActions> actions = linkActionsOf(m_account);
        // Without link actions the key stays an empty std::any, and the dashboard still opens.
        std::any key;
        if (actions)
            key = actions->vehicleKey(*m_row->gpsVehicle);
        m_router->go(QStringLiteral("/gps/dashboard"), std::move(key));
    });
    connect(m_assign, &QPushButton::clicked, this, [this] {
        startOwnedTask(this, QStringLiteral("truckGpsLinkAssign"), [this] { return assign(); });
    });
    connect(m_confirm, &QPushButton::clicked, this, [this] {
        if (m_row && m_row->gpsVehicle) {
            // The task gets its own copy of the vehicle, because setRow can replace m_row while
            // the save is running.
            const GpsVehicle vehicle = *m_row->gpsVehicle;
            startOwnedTask(this, QStringLiteral("truckGpsLinkConfirm"), [this, vehicle] { return save(vehicle); });
        }
    });
    connect(m_clear, &QPushButton::clicked, this, [this] {
        startOwnedTask(this, QStringLiteral("truckGpsLinkClear"), [this] { return clear(); });
    });
    // Link actions can appear or go after the card is built; each change shows or hides the
    // buttons that depend on them.
    if (m_account)
        m_actions = m_account->listen(truckGpsLinkActionsPoint, [this] { refresh(); });
    // Runs last, since refresh writes to every widget created above.
    refresh();
}

TruckGpsLinkPanel::~TruckGpsLinkPanel() = default;

void TruckGpsLinkPanel::setRow(const FleetVehicleRow* row)
{
    // The row is copied, so the caller's pointer need not outlive this call. Null empties the
    // copy, and refresh then shows the unassigned state.
    m_row = row ? std::optional<FleetVehicleRow>(*row) : std::nullopt;
    refresh();
}


void TruckGpsLinkPanel::failed(const std::exception& error)
{
    const QString text = QString::fromUtf8(error.what());
    showFleetSnackBar(this, m_mobile ? text : AppStrings::of(this)(commonTexts::errorPrefix) + text, true);
}

QCoro::Task<void> TruckGpsLinkPanel::assign()
{
    const std::shared_ptr<TruckGpsLinkActions> actions = linkActionsOf(m_account);
    const QList<GpsVehicle> vehicles = actions ? actions->liveVehicles() : QList<GpsVehicle>();
    // Missing actions and an empty vehicle list end the same way, with the message and no picker.
    // Past this point both actions and m_account are non-null.
    if (!actions || vehicles.isEmpty()) {
        showFleetSnackBar(this, AppStrings::of(this)(commonTexts::noLiveVehicles), true);
        co_return;
    }
    // The account may end (a sign-out) while the vehicle is picked: the link is saved through it
    // only while both the panel and the account live.
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this) & m_account->lifetimeTicket();
    // The vehicle now on the row, if any, goes to the picker along with the live list; an unlinked
    // truck passes nullopt.
    std::optional<GpsVehicle> shown;
    if (m_row)
        shown = m_row->gpsVehicle;
    const std::optional<GpsVehicle> chosen = co_await actions->pickVehicle(this, shown, vehicles);
    // The ticket is tested before any member is touched, as the panel may be gone after the wait.
    // No choice ends the step without a message.
    if (!alive || !chosen)
        co_return;
    co_await save(*chosen);
}

QCoro::Task<void> TruckGpsLinkPanel::save(GpsVehicle vehicle)
{
    const std::shared_ptr<TruckGpsLinkActions> actions = linkActionsOf(m_account);
    if (!actions || !m_row)
        co_return;
    // The panel can be destroyed while the save is awaited, so everything after the wait goes
    // through this pointer. The plate is copied beforehand for the same reason, and because setRow
    // may have changed the row by then.
    QPointer<TruckGpsLinkPanel> self(this);
    const QString plate = m_row->truck.plateNumber;
    try {
        co_await actions->saveLink(m_row->truck.id, std::move(vehicle), AppStrings::of(this).language());
    } catch (const std::exception& error) {
        if (self)
            self->failed(error);
        co_return;
    }
    if (self)
        showFleetSnackBar(self, AppStrings::of(self)(kGpsLinkSaved) + plate);
}

QCoro::Task<void> TruckGpsLinkPanel::clear()
{
    const std::shared_ptr<TruckGpsLinkActions> actions = linkActionsOf(m_account);
    if (!actions || !m_row)
        co_return;
    // As in save, the panel may be gone when the wait ends, on success and on failure alike.
    QPointer<TruckGpsLinkPanel> self(this);
    try {
        co_await actions->clearLink(m_row->truck.id);
    } catch (const std::exception& error) {
        if (self)
            self->failed(error);
        co_return;
    }
    if (self)
        showFleetSnackBar(self, AppStrings::of(self)(kCleared));
}

// Rebuilds everything shown from m_row and the current link actions, keeping nothing from the last
// run, so it can be called at any time after construction.
void TruckGpsLinkPanel::refresh()
{
    const AppTheme& theme = themeOf(this);
    const AppStrings& strings = AppStrings::of(this);
    m_mark->setColor(theme.scheme.onSurfaceVariant);
    m_title->setText(strings(kGpsLinkTitle));
    QFont titleFont = theme.font(TextStyleRole::titleMedium);
    titleFont.setWeight(QFont::DemiBold);
    m_title->setFont(titleFont);

    const FleetGpsLinkSource source = m_row ? m_row->linkSource : FleetGpsLinkSource::unassigned;
    const bool hasVehicle = m_row && m_row->gpsVehicle;
    // Outline and "Unassigned" are the defaults; they stay for a missing row and for any source
    // other than the two tested below.
    QColor badgeColor = theme.scheme.outline;
    TextPair badge = kGpsUnassigned;
    if (source == FleetGpsLinkSource::persisted) {
        badgeColor = theme.scheme.primary;
        badge = kPersisted;
    } else if (source == FleetGpsLinkSource::autoMatched) {
        badgeColor = kOrange;
        badge = kSuggested;
    }
    m_badge->setText(strings(badge));
    // Both %1 marks are filled by the single arg call, so text and border share the colour.
    m_badge->setStyleSheet(QStringLiteral("color: %1; border: 1px solid %1; border-radius: 10px; padding: 2px 10px; font-size: 12px;")
                               .arg(cssColor(badgeColor)));

    const QString plate = m_row ? m_row->plate.trimmed() : QString();
    // A plate alone is not enough: an unassigned row with a plate but no GPS vehicle shows the
    // no-link message. A persisted link whose vehicle is absent still shows its plate.
    const bool hasPlate = !plate.isEmpty() && (hasVehicle || source == FleetGpsLinkSource::persisted);
    m_value->setText(hasPlate ? plate : strings(kNoLink));
    m_value->setFont(hasPlate ? theme.font(TextStyleRole::titleLarge) : theme.font(TextStyleRole::bodyMedium));
    // The empty style sheet removes the muted colour left by an earlier no-link state.
    m_value->setStyleSheet(hasPlate ? QString() : QStringLiteral("color: %1;").arg(cssColor(theme.scheme.onSurfaceVariant)));

    // The old lines go first; otherwise each refresh would add its lines below the previous ones.
    clearLayoutLater(m_details);
    QStringList lines;
    if (m_row) {
        const QString provider = m_row->providerLabel.trimmed();
        const QString account = m_row->accountLabel.trimmed();
        // Provider "A" with account "B" gives one joined line and "A" alone gives just "A"; an
        // account without a provider gives no line.
        if (!provider.isEmpty() && !account.isEmpty())
            lines.append(provider + (m_mobile ? u" - "_qs : u" • "_qs) + account);
        else if (!provider.isEmpty())
            lines.append(provider);
        if (hasVehicle) {
            const QString name = m_row->gpsVehicle->name.trimmed();
            // A name equal to the plate is left out, since the value label already shows it.
            if (!name.isEmpty() && name != plate)
                lines.append(name);
        }
    }
    for (const QString& text : lines) {
        auto* line = plainTextLabel(text, this);
        line->setObjectName(QStringLiteral("truckGpsLinkDetail"));
        line->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(theme.scheme.onSurfaceVariant)));
        m_details->addWidget(line);
    }

    m_open->setText(strings(kOpen));
    m_open->setVisible(hasVehicle);
    // Only a row with neither a persisted link nor a vehicle reads "Assign GPS vehicle"; a
    // suggestion with a vehicle already reads "Link different truck".
    m_assign->setText(strings(source == FleetGpsLinkSource::persisted || hasVehicle ? kLinkDifferent : kAssign));
    m_confirm->setText(strings(kConfirm));
    m_clear->setText(strings(kClearLink));
    // The actions are the GPS area's: without them the card only shows the link.
    const bool actionable = linkActionsOf(m_account) != nullptr && m_row.has_value();
    m_assign->setVisible(actionable);
    // Confirming saves the suggested vehicle, so it needs one. With actions present, a suggestion
    // with a vehicle shows open, assign and confirm, while a persisted link with a vehicle shows
    // open, assign and clear.
    m_confirm->setVisible(actionable && source == FleetGpsLinkSource::autoMatched && hasVehicle);
    m_clear->setVisible(actionable && source == FleetGpsLinkSource::persisted);
}

void TruckGpsLinkPanel::changeEvent(QEvent* event)
{
    // The texts are set in code, so a language change has to write them again.
    if (event->type() == QEvent::LanguageChange)
        refresh();
    QFrame::changeEvent(event);
}

} // namespace quorvane
