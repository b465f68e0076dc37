/*
 * Shows the company's routing provider and lets its owner change it. The display is not patched: a
 * change in the company settings feed, or the start or end of a save, makes rebuild() replace the
 * whole body from the feed's state and m_saving. A click goes from the segments to saveProvider(),
 * which locks the control, awaits the feed and rebuilds. The selection is read from the feed each
 * time, so a failed save falls back to what the feed holds.
 */
#include "settings/ui/RoutingProviderSetting.h"

#include "core/auth/AccountProviders.h"
#include "core/auth/CompanyMemberProviders.h"
#include "core/backend/BackendClient.h"
#include "core/runtime/BackgroundTask.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ThemeAccess.h"
#include "domain/catalogue/RoutingEnums.h"
#include "settings/data/SettingsDataProviders.h"
#include "settings/ui/SettingsWidgets.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

namespace {

// Below this width the three segments no longer fit their labels side by side.
constexpr int kSideBySideWidth = 440;

// The single-choice control ("company-routing-provider"): its segments run side by side when the
// row is wide enough and one above the other otherwise. Its "value" property is the stored value of
// the selected provider.
class RoutingProviderSegments : public QWidget {
public:
    // A provider's number serves both as index into labels and as button id, so the labels must
    // stay in enum order and a new provider needs an entry here. The selection and the "value"
    // property are set once; a later choice is shown by a new control.
    RoutingProviderSegments(RoutingProvider selected, const AppStrings& strings, QWidget* parent)
        : QWidget(parent), m_box(new QBoxLayout(QBoxLayout::TopToBottom, this)), m_group(new QButtonGroup(this))
    {
        setObjectName(QStringLiteral("company-routing-provider"));
        setProperty("value", storedValue(selected));
        m_box->setContentsMargins(0, 0, 0, 0);
        m_box->setSpacing(0);
        const TextPair labels[] = {{"PTV", "PTV"}, {"TomTom", "TomTom"}, {"Compare", "Сравнение"}};
        for (const RoutingProvider provider : enumValues<RoutingProvider>()) {
            auto* button = new QPushButton(strings(labels[static_cast<int>(provider)]), this);
            button->setObjectName(QStringLiteral("routingProvider-") + storedValue(provider));
            button->setCheckable(true);
            button->setProperty("segment", true);
            button->setChecked(provider == selected);
            // The group is exclusive by default, so checking one segment unchecks the others. The
            // id is cast back to the provider when clicked.
            m_group->addButton(button, static_cast<int>(provider));
            m_box->addWidget(button);
        }
        // Starts stacked, in step with m_sideBySide; the first resize to a sufficient width turns
        // it.
        place(false);
    }
    QButtonGroup* group() const { return m_group; }
    bool isSideBySide() const { return m_sideBySide; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // A width of 439 stays stacked and 440 goes side by side. The work below is done only when
        // that limit is crossed, not on every resize.
        const bool wide = event->size().width() >= kSideBySideWidth;
        if (wide != m_sideBySide) {
            place(wide);
            // Lays the segments out in the new direction at once. The height needed also changes,
            // from three buttons to one or back, so updateGeometry() asks the parent layout to
            // measure again.
            m_box->activate();
            updateGeometry();
        }
    }

private:
    void place(bool sideBySide)
    {
        m_sideBySide = sideBySide;
        m_box->setDirection(sideBySide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        setProperty("sideBySide", sideBySide);
    }

    QBoxLayout* m_box;
    QButtonGroup* m_group;
    bool m_sideBySide = false;
};

} // namespace

RoutingProviderSetting::RoutingProviderSetting(ProviderContainer& account, QWidget* parent) : QWidget(parent), m_account(account)
{
    setObjectName(QStringLiteral("routingProviderSetting"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    // The queued call lets the code that emitted the signal finish before the body is replaced.
    // With this as its context, a call still waiting is dropped if the setting is destroyed.
    connect(&m_account.read(companySettingsFeedProvider), &CompanySettingsFeed::changed, this,
        [this] { QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection); });
    rebuild();
}

// A member that is not loaded, failed to load or is absent counts as not the owner, so the control
// stays locked until ownership is known.
bool RoutingProviderSetting::isOwner() const
{
    const auto& member = m_account.read(currentCompanyMemberProvider);
    return member.hasValue() && member.value() && member.value()->role == QLatin1String("owner");
}

// Empty unless the feed is ready, so values from a loading or failed feed are not taken for the
// stored choice.
std::optional<RoutingProvider> RoutingProviderSetting::provider() const
{
    const CompanySettingsFeed& feed = m_account.read(companySettingsFeedProvider);
    if (feed.status() != CompanySettingsFeed::Status::ready)
        return std::nullopt;
    return feed.values().routingProvider;
}

// Does not redraw by itself; the new state arrives through the feed's changed signal.
QCoro::Task<void> RoutingProviderSetting::reload()
{
    co_await m_account.read(companySettingsFeedProvider).reload();
}

// Does nothing without a company, for the provider already stored, or while another save runs.
// With PTV stored, a click on TomTom first redraws PTV as selected, locked and with a progress
// bar; the last rebuild shows whatever the feed then holds.
QCoro::Task<void> RoutingProviderSetting::saveProvider(RoutingProvider provider)
{
    CompanySettingsFeed& feed = m_account.read(companySettingsFeedProvider);
    if (!feed.companyId() || provider == this->provider() || m_saving)
        co_return;
    // The account may end (a sign-out) while the choice is stored: the setting, which shows the
    // account's feed, goes on only while both it and the account live.
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this) & m_account.lifetimeTicket();
    // Set before rebuild(), which reads it to lock the segments and add the bar.
    m_saving = true;
    rebuild();
    // Success and failure both pass through the lifetime check below before any member is touched,
    // so the outcome is only noted here.
    bool ok = true;
    try {
        co_await feed.setRoutingProvider(provider);
    } catch (...) {
        ok = false;
    }
    // After the await this object may be gone, so nothing of it, not even m_saving, may be used
    // before this test.
    if (!alive)
        co_return;
    // Must be cleared before the final rebuild(), or the new control would be drawn locked with
    // nothing left to unlock it.
    m_saving = false;
    if (!ok) {
        if (MessageHost* host = MessageHost::of(this))
            host->showMessage(AppStrings::of(this)({"Could not save the routing provider. Your previous selection is retained.",
                                  "Доставчикът на маршрути не беше запазен. Предишният избор е запазен."}),
                MessageHost::Tone::error);
    }
    rebuild();
}

// Starts from an empty body on every call. Loading and failed states return early with just a bar
// or a retry line; the segments and notes below are for a feed with values.
void RoutingProviderSetting::rebuild()
{
    QVBoxLayout* column = replaceSettingsBody(this, m_body);
    const AppStrings& strings = AppStrings::of(this);
    const CompanySettingsFeed& feed = m_account.read(companySettingsFeedProvider);
    const std::optional<RoutingProvider> current = provider();
    if (feed.status() == CompanySettingsFeed::Status::loading) {
        auto* bar = new QProgressBar(m_body);
        // Equal limits make Qt show a busy bar without a percentage.
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        bar->setMaximumHeight(4);
        column->addWidget(bar);
        return;
    }
    if (feed.status() == CompanySettingsFeed::Status::failed) {
        auto* line = new QHBoxLayout;
        QLabel* text = settingsMutedLabel(strings({"Company routing settings are unavailable.",
                                              "Настройките за маршрути на компанията не са достъпни."}),
            m_body);
        text->setObjectName(QStringLiteral("routingUnavailable"));
        line->addWidget(text, 1);
        auto* retry = iconToolButton(QStringLiteral("routingRetry"), materialIcon::refresh, themeOf(this).scheme.primary,
            strings({"Retry", "Опитай отново"}), m_body);
        connect(retry, &QToolButton::clicked, this,
            [this] { startOwnedTask(this, QStringLiteral("routingSettingsLoad"), [this] { return reload(); }); });
        line->addWidget(retry);
        column->addLayout(line);
        return;
    }
    column->addWidget(settingsMutedLabel(strings({"Applies to routing and maps for the entire company. Saved routes remain unchanged.",
                                             "Прилага се за маршрутите и картите на цялата компания. Запазените маршрути остават непроменени."}),
        m_body));
    const bool owner = isOwner();
    auto* segments = new RoutingProviderSegments(current.value_or(RoutingProvider::ptv), strings, m_body);
    // The lock covers both other members and a save in progress, so a second choice cannot be
    // clicked before the first has finished.
    segments->setEnabled(owner && !m_saving);
    // This signal comes from user clicks and not from setChecked(), so building the control with a
    // selection starts no save.
    connect(segments->group(), &QButtonGroup::idClicked, this, [this](int id) {
        const auto chosen = static_cast<RoutingProvider>(id);
        startOwnedTask(this, QStringLiteral("routingSave"), [this, chosen] { return saveProvider(chosen); });
    });
    column->addWidget(segments);
    if (m_saving) {
        auto* bar = new QProgressBar(m_body);
        bar->setObjectName(QStringLiteral("routingSaving"));
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        bar->setMaximumHeight(4);
        column->addWidget(bar);
    }
    if (!owner) {
        QLabel* note = settingsMutedLabel(strings({"Only the company owner can change this setting.",
                                              "Само собственикът на компанията може да промени тази настройка."}),
            m_body);
        note->setObjectName(QStringLiteral("routingOwnerOnly"));
        column->addWidget(note);
    }
    // The notes below depend on the stored provider, not on a choice still being saved. An empty
    // value matches neither, and PTV has no note.
    if (current == RoutingProvider::tomtom)
        column->addWidget(settingsMutedLabel(
            strings({"TomTom routes and maps; automatic toll estimates supplied by PTV. Total-cost optimization and environmental badge approvals require PTV.",
                "Маршрути и карти от TomTom; автоматични оценки на тол таксите от PTV. Оптимизацията по обща цена и екологичните стикери изискват PTV."}),
            m_body));
    if (current == RoutingProvider::hybrid)
        column->addWidget(settingsMutedLabel(
            strings({"Compare PTV and TomTom in parallel using the same truck, stops and departure. Select the fastest suitable route or click an alternative. Restricted stops use a nearby approach verified by both providers. Comparison uses additional API requests.",
                "Сравнявайте PTV и TomTom паралелно с един и същ камион, спирки и час на тръгване. Избира се най-бързият подходящ маршрут; можете да изберете алтернатива. При ограничен достъп се използва близка точка, потвърдена от двата доставчика. Сравнението използва допълнителни API заявки."}),
            m_body));
}

} // namespace quorvane
