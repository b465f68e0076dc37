/*
 * Lets the user set the arrival and late-ETA notifications of the edited trip, and sums them up in
 * a short label. The panel keeps no copy of the settings: a click builds a changed settings value
 * and writes it to its provider, the provider's listener queues a rebuild, and the rebuild reads
 * the providers again and makes the controls anew. Handlers therefore work on the settings and
 * context captured by the rebuild that made them. Without a chosen truck the panel shows a hint in
 * place of the controls. The summary listens to the same two settings providers and updates its
 * text in place.
 */
#include "work_orders/ui/ArrivalNotificationsPanel.h"

#include "core/auth/AccountSession.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/CompactBlocks.h"
#include "core/ui/Dividers.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ScreenState.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "work_orders/editor/TripEditorForm.h"
#include "work_orders/ui/StopCardParts.h"
#include "work_orders/views/WorkOrderSharedTexts.h"

#include <QCheckBox>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

namespace {

namespace arrivalNotificationsPanelTexts {
constexpr TextPair arrivalSwitch{"Enable GPS arrival geofences for this work order",
    "Активирай GPS geofence-и за пристигане за тази поръчка"};
constexpr TextPair midpoints{"Midpoints", "Междинни точки"};
constexpr TextPair channels{"Notification channels", "Канали за известяване"};
constexpr TextPair inApp{"In-app", "В приложението"};
constexpr TextPair etaTitle{"Predictive ETA late alerts", "Известия при закъснение на прогнозирания ETA"};
constexpr TextPair etaSwitch{"Notify when predictive ETA is late", "Известяване при закъснение на прогнозирания ETA"};
constexpr TextPair etaNote{"When enabled, the server checks this order on a distance-based schedule. When disabled, ETA "
                           "is calculated only on demand from GPS.",
    "Когато е включено, сървърът проверява заявката по график според разстоянието. Когато е изключено, ETA се "
    "изчислява само при поискване от GPS."};
} // namespace arrivalNotificationsPanelTexts

// The colours are fixed here from `selected`, not from the button's checked state, so a click
// changes the look only once the chip is rebuilt from the setting. `tappable` affects nothing but
// the ink: a chip that is neither selected nor tappable is drawn fainter, yet still emits clicks.
QPushButton* channelChip(const QString& name, const QString& text, bool selected, bool tappable, QWidget* parent)
{
    auto* chip = new QPushButton(text, parent);
    chip->setObjectName(name);
    chip->setCheckable(true);
    chip->setChecked(selected);
    chip->setCursor(Qt::PointingHandCursor);
    const AppTheme& theme = themeOf(parent);
    const QColor ink = selected || tappable ? theme.scheme.onSurface : theme.scheme.onSurfaceVariant;
    chip->setStyleSheet(u"QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 8px; padding: 6px 12px; }"_qs
                            .arg(selected ? cssColor(theme.scheme.primaryContainer) : u"transparent"_qs, cssColor(ink),
                                cssColor(selected ? theme.scheme.primary : theme.scheme.outline)));
    return chip;
}

// Makes a title with an optional note under it and a check box at the right. `name` goes to the
// box itself, and the note gets it with "-subtitle" added.
QWidget* switchRow(const QString& name, const QString& title, const std::optional<QString>& subtitle, bool on,
    bool interactive, std::function<void(bool)> onToggle, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* texts = new QVBoxLayout;
    auto* heading = plainTextLabel(title, row);
    heading->setWordWrap(true);
    texts->addWidget(heading);
    if (subtitle) {
        auto* note = plainTextLabel(*subtitle, row);
        note->setObjectName(name + u"-subtitle"_qs);
        note->setWordWrap(true);
        note->setStyleSheet(u"color: %1;"_qs.arg(cssColor(themeOf(parent).scheme.onSurfaceVariant)));
        texts->addWidget(note);
    }
    layout->addLayout(texts, 1);
    auto* toggle = new QCheckBox(row);
    toggle->setObjectName(name);
    toggle->setChecked(on);
    toggle->setEnabled(interactive);
    // clicked, unlike toggled, does not fire for setChecked, so putting the box back does not call
    // the handler again. Ticking an empty box gives checked = true: the box returns to empty,
    // onToggle(true) runs, and the tick appears only if the setting accepts it.
    QObject::connect(toggle, &QCheckBox::clicked, row, [toggle, onToggle = std::move(onToggle)](bool checked) {
        // The setting decides; the box shows it again after the rebuild.
        toggle->setChecked(!checked);
        onToggle(checked);
    });
    layout->addWidget(toggle, 0, Qt::AlignVCenter);
    return row;
}

// Dimmed blocks ignore every input.
void dim(QWidget* block, bool active)
{
    if (active)
        return;
    // The block takes ownership of the effect. Disabling the block disables its children too, so
    // the chips and the recipients editor need no handling of their own.
    auto* effect = new QGraphicsOpacityEffect(block);
    effect->setOpacity(0.55);
    block->setGraphicsEffect(effect);
    block->setEnabled(false);
}

} // namespace

// --- panel ----------------------------------------------------------------------------------------------

ArrivalNotificationsPanel::ArrivalNotificationsPanel(ProviderContainer& account, ArrivalPanelSources sources,
    QWidget* parent)
    : QWidget(parent), m_account(account), m_sources(std::move(sources))
{
    setObjectName(u"arrival-notifications-panel"_qs);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    // A change rebuilds after the event that caused it: the chip that was tapped must outlive its click.
    const auto queue = [this] { runOnceNextTurn(this, m_rebuildQueued, [this] { rebuild(); }); };
    // The listeners and changeEvent share m_rebuildQueued, so changes that arrive together need
    // only one rebuild.
    m_subscriptions.push_back(account.listen(editorArrivalNotificationsProvider, queue));
    m_subscriptions.push_back(account.listen(editorPredictiveEtaProvider, queue));
    m_subscriptions.push_back(account.listen(editorTruckProvider, queue));
    rebuild();
}

ArrivalNotificationsPanel::~ArrivalNotificationsPanel() = default;

// Rebuilds at once rather than on the next turn, so it must not be called from a click of the
// panel's own chips, which have to outlive that click.
void ArrivalNotificationsPanel::refresh()
{
    rebuild();
}

// Collects what the rules for switches and channels depend on. An empty user id leaves
// context.userId unset, and the sources are asked only when there is a truck whose id they can be
// given.
ArrivalPanelContext ArrivalNotificationsPanel::context() const
{
    ArrivalPanelContext context;
    const std::optional<Truck> truck = m_account.read(editorTruckProvider);
    context.truckChosen = truck.has_value();
    const QString userId = m_account.read(accountUserIdProvider);
    if (!userId.isEmpty())
        context.userId = userId;
    if (truck)
        m_sources.fill(context, truck->id);
    return context;
}

void ArrivalNotificationsPanel::rebuild()
{
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    const RebuiltContent content(m_content, this, m_layout, 10);
    QVBoxLayout* column = content.column();
    const ArrivalPanelContext ctx = context();
    // The settings are neither read nor changed on this path; choosing a truck triggers the
    // listener, and the full controls appear.
    if (!ctx.truckChosen) {
        auto* text = plainTextLabel(strings(workOrderSharedTexts::assignFleetTruckForEta), m_content);
        text->setObjectName(u"arrival-no-truck"_qs);
        text->setWordWrap(true);
        text->setStyleSheet(u"color: %1;"_qs.arg(cssColor(theme.scheme.onSurfaceVariant)));
        column->addWidget(text);
        return;
    }
    const TripArrivalGeofenceSettings arrival = m_account.read(editorArrivalNotificationsProvider);
    const TripPredictiveEtaSettings eta = m_account.read(editorPredictiveEtaProvider);
    const std::optional<TextPair> gps = arrivalGpsMessage(ctx);
    // Stays empty when there is nothing to say about GPS. Both switch rows use it as their
    // subtitle.
    const std::optional<QString> gpsText = gps ? std::optional<QString>(strings(*gps)) : std::nullopt;
    ProviderContainer& account = m_account;
    // Capturing the local reference by reference binds to the container itself, so copies of this
    // lambda inside click handlers stay valid after rebuild returns, as long as the container
    // lives.
    const auto setArrival = [&account](TripArrivalGeofenceSettings next) {
        account.set(editorArrivalNotificationsProvider, std::move(next));
    };
    const auto setEta = [&account](TripPredictiveEtaSettings next) {
        account.set(editorPredictiveEtaProvider, std::move(next));
    };
    // The message callback is handed to the recipients editor and may run later; the guarded
    // pointer turns null if the panel has gone by then.
    const QPointer<QWidget> messages(this);
    const auto showMessage = [messages](const QString& text) { showErrorSnackMessage(messages, text); };
    const GmailStatusLine gmail = gmailStatusLine(ctx, strings.language());
    // The channels of one notification kind (`prefix` names its widgets): the in-app and e-mail
    // chips, the Gmail line and, with e-mail on, the recipients.
    const auto addChannels = [&](const QString& prefix, QWidget* block, QVBoxLayout* into, const auto& settings,
                                 const auto& set, auto inAppField, auto emailToggled) {
        using Settings = std::decay_t<decltype(settings)>;
        auto* heading = plainTextLabel(strings(arrivalNotificationsPanelTexts::channels), block);
        heading->setFont(labelFont(this));
        into->addWidget(heading);
        auto* row = new QHBoxLayout;
        QPushButton* inApp = channelChip(prefix + u"-in-app"_qs, strings(arrivalNotificationsPanelTexts::inApp), settings.*inAppField, true, block);
        // The handler copies the captured settings and flips one field, so the other fields keep
        // their values. It negates the captured value, not the chip's state: a second click before
        // the rebuild writes the same result again instead of undoing the first.
        connect(inApp, &QPushButton::clicked, this, [settings, set, inAppField] {
            Settings next = settings;
            next.*inAppField = !(settings.*inAppField);
            set(next);
        });
        row->addWidget(inApp);
        // The chip looks untappable only when e-mail is off and Gmail is not ready. The click is
        // passed on regardless, and emailToggled receives the context to decide what the new
        // settings are.
        QPushButton* mail = channelChip(prefix + u"-email"_qs, u"@ "_qs + strings(commonTexts::email), settings.emailNotification,
            ctx.gmailReady() || settings.emailNotification, block);
        connect(mail, &QPushButton::clicked, this, [settings, ctx, set, emailToggled] { set(emailToggled(settings, ctx)); });
        row->addWidget(mail);
        row->addStretch(1);
        into->addLayout(row);
        auto* line = plainTextLabel(gmail.text, block);
        // Both blocks use this name, so a search for the line has to start from arrival-options or
        // eta-options to find the right one.
        line->setObjectName(u"arrival-gmail-status"_qs);
        line->setWordWrap(true);
        const QColor color = gmail.tone == GmailStatusTone::primary ? theme.scheme.primary
            : gmail.tone == GmailStatusTone::error                  ? theme.scheme.error
                                                                    : theme.scheme.onSurfaceVariant;
        line->setStyleSheet(u"color: %1;"_qs.arg(cssColor(color)));
        into->addWidget(line);
        // The editor exists only while e-mail is on. It hands over the complete list, which
        // replaces notifyEmails as a whole.
        if (settings.emailNotification) {
            auto* editor = new RecipientsEditor(settings.notifyEmails,
                [settings, set](const QList<QString>& list) {
                    Settings next = settings;
                    next.notifyEmails = list;
                    set(next);
                },
                showMessage, sectionFillColor(this), block);
            editor->setObjectName(prefix + u"-recipients"_qs);
            into->addWidget(editor);
        }
    };

    // The switch stands outside the block that is dimmed below, so it can still be used while its
    // options are disabled. withArrivalEnabled gets the wanted state and the context and returns
    // the settings to store.
    column->addWidget(switchRow(u"arrival-enabled"_qs, strings(arrivalNotificationsPanelTexts::arrivalSwitch), gpsText, arrival.enabled,
        ctx.switchInteractive(arrival.enabled),
        [arrival, ctx, setArrival](bool on) { setArrival(withArrivalEnabled(arrival, on, ctx)); }, m_content));

    auto* arrivalBlock = new QWidget(m_content);
    arrivalBlock->setObjectName(u"arrival-options"_qs);
    auto* arrivalColumn = new QVBoxLayout(arrivalBlock);
    arrivalColumn->setContentsMargins(0, 0, 0, 0);
    auto* kinds = new QHBoxLayout;
    // Each row ties a chip's object name and label to the flag it flips, so another kind of stop
    // needs only another row here.
    const struct {
        const char* name;
        TextPair label;
        bool TripArrivalGeofenceSettings::*field;
    } kindChips[] = {
        {"arrival-loading", workOrderSharedTexts::loading, &TripArrivalGeofenceSettings::loading},
        {"arrival-midpoint", arrivalNotificationsPanelTexts::midpoints, &TripArrivalGeofenceSettings::midpoint},
        {"arrival-unloading", workOrderSharedTexts::unloading, &TripArrivalGeofenceSettings::unloading},
    };
    for (const auto& k : kindChips) {
        QPushButton* chip = channelChip(QString::fromLatin1(k.name), strings(k.label), arrival.*(k.field), true, arrivalBlock);
        // The member pointer is copied into the handler, because the table and the loop variable
        // are gone by the time of a click.
        connect(chip, &QPushButton::clicked, this, [arrival, field = k.field, setArrival] {
            TripArrivalGeofenceSettings next = arrival;
            next.*field = !(arrival.*field);
            setArrival(next);
        });
        kinds->addWidget(chip);
    }
    kinds->addStretch(1);
    arrivalColumn->addLayout(kinds);
    // The two settings types name their in-app flag differently, pushNotification here and
    // inAppNotification for the ETA, so it is passed as a member pointer. emailNotification and
    // notifyEmails have the same names in both and are used directly.
    addChannels(u"arrival"_qs, arrivalBlock, arrivalColumn, arrival, setArrival,
        &TripArrivalGeofenceSettings::pushNotification, &withArrivalEmailToggled);
    // The options need both conditions: with arrivals enabled but GPS not ready, they keep showing
    // their values and take no input.
    dim(arrivalBlock, ctx.gpsReady() && arrival.enabled);
    column->addWidget(arrivalBlock);

    column->addWidget(horizontalRule(m_content));

    auto* etaHeading = new QHBoxLayout;
    // The icon is a character of the icon font, so the label shows it properly only with that font
    // set.
    auto* icon = plainTextLabel(QString(QChar(materialIcon::search)), m_content);
    icon->setFont(QFont(materialIconFamily(), 18));
    icon->setStyleSheet(u"color: %1;"_qs.arg(cssColor(theme.scheme.primary)));
    etaHeading->addWidget(icon);
    auto* etaTitle = plainTextLabel(strings(arrivalNotificationsPanelTexts::etaTitle), m_content);
    QFont bold = etaTitle->font();
    bold.setBold(true);
    etaTitle->setFont(bold);
    etaHeading->addWidget(etaTitle);
    auto* badge = plainTextLabel(strings(workOrderSharedTexts::unloading), m_content);
    badge->setStyleSheet(u"background: %1; color: %2; border-radius: 8px; padding: 2px 8px;"_qs.arg(
        cssColor(theme.scheme.tertiaryContainer), cssColor(theme.scheme.onTertiaryContainer)));
    etaHeading->addWidget(badge);
    etaHeading->addStretch(1);
    column->addLayout(etaHeading);
    // A GPS message takes the place of the explanatory note, so this row always has a subtitle,
    // while the arrival row has one only when there is a GPS message.
    column->addWidget(switchRow(u"eta-enabled"_qs, strings(arrivalNotificationsPanelTexts::etaSwitch), gpsText ? gpsText : strings(arrivalNotificationsPanelTexts::etaNote),
        eta.enabled, ctx.switchInteractive(eta.enabled), [eta, ctx, setEta](bool on) { setEta(withEtaEnabled(eta, on, ctx)); },
        m_content));

    auto* etaBlock = new QWidget(m_content);
    etaBlock->setObjectName(u"eta-options"_qs);
    auto* etaColumn = new QVBoxLayout(etaBlock);
    etaColumn->setContentsMargins(0, 0, 0, 0);
    addChannels(u"eta"_qs, etaBlock, etaColumn, eta, setEta, &TripPredictiveEtaSettings::inAppNotification,
        &withEtaEmailToggled);
    // Depends on the ETA switch alone besides GPS: turning arrivals off leaves these options
    // usable.
    dim(etaBlock, ctx.gpsReady() && eta.enabled);
    column->addWidget(etaBlock);
}

// Texts and colours are fixed when the widgets are made, so a change of look needs a rebuild; it
// goes through the same queue flag as the provider changes.
void ArrivalNotificationsPanel::changeEvent(QEvent* event)
{
    rebuildOnLookChange(this, event, m_rebuildQueued, [this] { rebuild(); });
    QWidget::changeEvent(event);
}

// --- summary --------------------------------------------------------------------------------------------

ArrivalNotificationsSummary::ArrivalNotificationsSummary(ProviderContainer& account, QWidget* parent)
    : QLabel(parent), m_account(account)
{
    setObjectName(u"arrival-notifications-summary"_qs);
    setWordWrap(true);
    // Refreshes directly, without the panel's queue, because it only changes this label's own text
    // and style and replaces no widget.
    m_subscriptions.push_back(account.listen(editorArrivalNotificationsProvider, [this] { refresh(); }));
    m_subscriptions.push_back(account.listen(editorPredictiveEtaProvider, [this] { refresh(); }));
    refresh();
}

ArrivalNotificationsSummary::~ArrivalNotificationsSummary() = default;

void ArrivalNotificationsSummary::refresh()
{
    setText(arrivalNotificationsSummary(m_account.read(editorArrivalNotificationsProvider),
        m_account.read(editorPredictiveEtaProvider), AppStrings::of(this).language()));
    // Room for two lines of the current font and 2 pixels more: a line spacing of 16 gives 34.
    // Longer text is cut off rather than pushing the layout apart.
    setMaximumHeight(fontMetrics().lineSpacing() * 2 + 2);
    restyle(this, u"color: %1;"_qs.arg(cssColor(themeOf(this).scheme.onSurfaceVariant)));
}

// The text and colour were read for the former language and palette, so both are fetched again
// before the label handles the event itself.
void ArrivalNotificationsSummary::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        refresh();
    QLabel::changeEvent(event);
}

} // namespace quorvane
