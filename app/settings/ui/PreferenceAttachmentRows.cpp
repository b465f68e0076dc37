/*
 * Builds two settings rows that always show what is stored rather than what was just clicked: a
 * switch for the payment-term dates and a wrapping set of alert chips, one per routing country. A
 * click first puts the control back to the stored value and then starts a save; the new value
 * appears when the shared settings object reports its change. The switch row rebuilds its whole
 * body on each such report, while the chips are created once and only have their checked state
 * refreshed. Provider notifications are queued to the event loop before either widget reacts.
 */
#include "settings/ui/PreferenceAttachmentRows.h"

#include "core/auth/CompanyMemberProviders.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/BackgroundTask.h"
#include "core/shell/AppStrings.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/RoutingCountries.h"
#include "settings/data/SettingsDataProviders.h"
#include "settings/prefs/PreferenceLabels.h"
#include "settings/prefs/PreferenceProviders.h"
#include "settings/ui/InvoiceReminderViews.h"
#include "settings/ui/PreferenceRowsParts.h"
#include "settings/ui/SettingsWidgets.h"
#include "settings/ui/TwoLineMenuItemDelegate.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace quorvane {

namespace {

using preferenceRowsParts::startSave;

} // namespace

AttachmentDatesRow::AttachmentDatesRow(ProviderContainer& account, QWidget* parent) : QWidget(parent), m_account(account)
{
    setObjectName(QStringLiteral("attachmentDatesRow"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 8, 16, 8);
    // Queued, so a notification raised inside a click handler of the current body cannot replace
    // that body while the handler still runs. With `this` as the context object, a call still
    // waiting when the row is destroyed is dropped.
    const auto queue = [this] { QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection); };
    // The body depends on three sources: the member decides who may edit, the feed gives the value
    // and its load state, and the save status disables the switch during a save.
    m_subscriptions.push_back(m_account.listen(currentCompanyMemberProvider, queue));
    connect(&m_account.read(companySettingsFeedProvider), &CompanySettingsFeed::changed, this, queue);
    connect(&m_account.read(settingsSaveStatusNotifierProvider), &SettingsSaveStatusNotifier::stateChanged, this, queue);
    rebuild();
}

AttachmentDatesRow::~AttachmentDatesRow() = default;

// Picks one of three bodies from the feed's state: a busy bar while loading, a failure text with a
// retry, or the description with the switch. The first two return early, so the switch exists only
// when there is a loaded value to show.
void AttachmentDatesRow::rebuild()
{
    QVBoxLayout* column = replaceSettingsBody(this, m_body);
    const AppStrings& strings = AppStrings::of(this);
    const QString title = strings({"Use attachment dates for payment terms", "Използвай датите на прикачване за сроковете за плащане"});
    CompanySettingsFeed& feed = m_account.read(companySettingsFeedProvider);
    auto* titleLabel = plainTextLabel(title, m_body);
    QFont f = titleLabel->font();
    f.setWeight(QFont::Medium);
    titleLabel->setFont(f);
    titleLabel->setWordWrap(true);
    if (feed.status() == CompanySettingsFeed::Status::loading) {
        column->addWidget(titleLabel);
        auto* bar = new QProgressBar(m_body);
        bar->setObjectName(QStringLiteral("attachmentDatesLoading"));
        // An equal minimum and maximum turns the bar into a busy indicator without a percentage.
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        bar->setMaximumHeight(4);
        column->addWidget(bar);
        return;
    }
    // Its own failure text either way: the feed's reason stays with the feed.
    if (feed.status() == CompanySettingsFeed::Status::failed || feed.attachmentPaymentTermsFailure()) {
        // Also reached when the feed as a whole has loaded but this one setting reports a failure.
        // No switch is offered here, so a value that was never read cannot be overwritten.
        auto* line = new QHBoxLayout;
        auto* texts = new QVBoxLayout;
        texts->addWidget(titleLabel);
        QLabel* failure = settingsMutedLabel(strings({"Could not load payment-date settings. Retry before changing dates.",
                                                 "Настройките за датите на плащане не се заредиха. Опитайте отново, преди да променяте датите."}),
            m_body);
        failure->setObjectName(QStringLiteral("attachmentDatesUnavailable"));
        texts->addWidget(failure);
        line->addLayout(texts, 1);
        auto* retry = variantButton(QStringLiteral("attachmentDatesRetry"), strings({"Retry", "Опитай отново"}), "text", m_body);
        retry->setIcon(materialIconOf(materialIcon::refresh, themeOf(this).scheme.primary, 18));
        connect(retry, &QPushButton::clicked, this, [this] {
            CompanySettingsFeed* target = &m_account.read(companySettingsFeedProvider);
            // The feed owns the reload, not this row: the row may be rebuilt, and the button with
            // it, while the reload is still running.
            startOwnedTask(target, QStringLiteral("companySettingsReload"), [target] { return target->reload(); });
        });
        line->addWidget(retry);
        column->addLayout(line);
        return;
    }
    const auto& member = m_account.read(currentCompanyMemberProvider);
    // A member that is still loading, failed or null counts as not the owner, so the switch stays
    // disabled and the owner-only note shows until the role is known.
    const bool owner = member.hasValue() && member.value() && member.value()->role == u"owner";
    SettingsSaveStatusNotifier& status = m_account.read(settingsSaveStatusNotifierProvider);
    auto* line = new QHBoxLayout;
    auto* texts = new QVBoxLayout;
    texts->addWidget(titleLabel);
    QString description = strings({"Ask before using attachment upload dates to change payment-term start and due dates. Turn off to leave payment dates unchanged.",
        "Питай, преди датите на прикачване да променят началото на срока и падежа. Изключете, за да запазите датите за плащане."});
    if (!owner)
        description += u'\n' + strings({"Only the company owner can change this setting.", "Само собственикът на компанията може да промени тази настройка."});
    QLabel* descriptionLabel = settingsMutedLabel(description, m_body);
    descriptionLabel->setObjectName(QStringLiteral("attachmentDatesDescription"));
    texts->addWidget(descriptionLabel);
    line->addLayout(texts, 1);
    auto* toggle = new QCheckBox(m_body);
    toggle->setObjectName(QStringLiteral("attachmentDatesSwitch"));
    toggle->setChecked(feed.values().attachmentPaymentTermsEnabled);
    // Any settings save in progress locks the switch, not just one started here; the status change
    // at its end rebuilds the row.
    toggle->setEnabled(owner && status.state().phase != SettingsSavePhase::saving);
    // `clicked` fires only for user actions, so the `setChecked` calls here cannot start a save.
    connect(toggle, &QCheckBox::clicked, this, [this, toggle](bool on) {
        CompanySettingsFeed& settings = m_account.read(companySettingsFeedProvider);
        {
            // Qt has already flipped the box by now. With false stored, a click arrives with `on`
            // true; the box goes back to unchecked and true is sent to the feed. If the save
            // fails, the box is already right.
            const QSignalBlocker block(toggle);
            toggle->setChecked(settings.values().attachmentPaymentTermsEnabled);
        }
        if (!settings.companyId())
            return;
        // Guarded because the feed may be gone by the time the save runs; throwing then makes the
        // save fail instead of passing for a success.
        QPointer<CompanySettingsFeed> target(&settings);
        startSave(this, m_account.read(settingsSaveStatusNotifierProvider), [target, on]() -> QCoro::Task<void> {
            if (!target)
                throw StateError(QStringLiteral("Company settings are unavailable."));
            co_await target->setAttachmentPaymentTermsEnabled(on);
        });
    });
    line->addWidget(toggle);
    column->addLayout(line);
}

// Creates the chips once, then binds them to the current set of enabled countries; `bind` comes
// last because its refresh looks for chips that must already exist.
TrafficBanAlertChips::TrafficBanAlertChips(ProviderContainer& account, QWidget* parent) : QWidget(parent), m_account(account)
{
    setObjectName(QStringLiteral("trafficBanAlertChips"));
    auto* flow = new FlowLayout(this, 8);
    flow->setContentsMargins(16, 8, 16, 12);
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(parent);
    setStyleSheet(QStringLiteral("QPushButton[chip=\"true\"] { border: 1px solid %1; border-radius: 8px; padding: 6px 12px; }"
                                 "QPushButton[chip=\"true\"]:checked { background: %2; color: %3; border-color: %2; }")
                      .arg(cssColor(theme.scheme.outlineVariant), cssColor(theme.scheme.secondaryContainer),
                          cssColor(theme.scheme.onSecondaryContainer)));
    for (const RoutingCountry& country : routingCountries()) {
        const QString label = strings.language() == Language::bulgarian ? QStringLiteral("Известия за ") + country.bulgarianName
                                                                         : country.name + QStringLiteral(" alerts");
        auto* chip = new QPushButton(label, this);
        chip->setObjectName(QStringLiteral("trafficBanAlert-") + country.iso2);
        chip->setCheckable(true);
        // Matched by the style sheet's selector above, so it is set before the chip is first shown
        // and styled.
        chip->setProperty("chip", true);
        // The key by which `refresh` finds each chip's stored state.
        chip->setProperty("countryCode", country.iso2);
        flow->addWidget(chip);
        // `selected` is the state after the click, kept for the save while the chip itself is
        // reset. The code is copied because the handler outlives the loop.
        connect(chip, &QPushButton::clicked, this, [this, code = country.iso2](bool selected) {
            // The chip shows the stored set; it changes once the change is stored.
            refresh();
            TrafficBanAlertCountries* countries = &m_account.read(trafficBanAlertCountriesProvider);
            // The change belongs to the set and may outlast this widget; the failure message is
            // then skipped.
            QPointer<QWidget> screen(this);
            startOwnedTask(countries, QStringLiteral("trafficBanAlertChange"), [countries, code, selected, screen]() -> QCoro::Task<void> {
                try {
                    auto change = countries->setCountryEnabled(code, selected);
                    co_await std::move(change);
                } catch (...) {
                    if (screen)
                        showErrorSnackMessage(screen, AppStrings::of(screen)({"Could not save notification preferences. Please try again.",
                                                          "Настройките за известия не бяха запазени. Моля, опитайте отново."}));
                }
            });
        });
    }
    // The set is built again when the account's company changes: the chips follow the new one.
    m_subscription = m_account.listen(trafficBanAlertCountriesProvider,
        [this] { QMetaObject::invokeMethod(this, [this] { bind(); }, Qt::QueuedConnection); });
    bind();
}

TrafficBanAlertChips::~TrafficBanAlertChips() = default;

void TrafficBanAlertChips::bind()
{
    // Drops the link to the previous set, so repeated binding never leaves two connections
    // refreshing the chips. On the first call there is nothing to drop.
    disconnect(m_changed);
    TrafficBanAlertCountries& countries = m_account.read(trafficBanAlertCountriesProvider);
    // Its first load is the provider's; a change waits for it.
    m_changed = connect(&countries, &TrafficBanAlertCountries::changed, this, [this] { refresh(); });
    refresh();
}

void TrafficBanAlertChips::refresh()
{
    const TrafficBanAlertCountries& countries = m_account.read(trafficBanAlertCountriesProvider);
    // Relies on the chips being the only push buttons that are direct children of this widget.
    for (QPushButton* chip : findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly)) {
        const QSignalBlocker block(chip);
        chip->setChecked(countries.contains(chip->property("countryCode").toString()));
    }
}

} // namespace quorvane
