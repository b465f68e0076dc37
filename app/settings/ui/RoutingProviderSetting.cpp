#include "settings/ui/RoutingProviderSetting.h"

#include "core/auth/AccountProviders.h"
#include "core/backend/BackendClient.h"
#include "core/data/CompanyMemberProviders.h"
#include "core/runtime/BackgroundTask.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ThemeAccess.h"
#include "settings/data/SettingsDataProviders.h"
#include "settings/ui/SettingsWidgets.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

RoutingProviderSetting::RoutingProviderSetting(ProviderContainer& account, QWidget* parent) : QWidget(parent), m_account(account)
{
    setObjectName(QStringLiteral("routingProviderSetting"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    connect(&m_account.read(companySettingsFeedProvider), &CompanySettingsFeed::changed, this,
        [this] { QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection); });
    rebuild();
}

bool RoutingProviderSetting::isOwner() const
{
    const auto& member = m_account.read(currentCompanyMemberProvider);
    return member.hasValue() && member.value() && member.value()->role == QLatin1String("owner");
}

std::optional<QString> RoutingProviderSetting::provider() const
{
    const CompanySettingsFeed& feed = m_account.read(companySettingsFeedProvider);
    if (feed.status() != CompanySettingsFeed::Status::ready)
        return std::nullopt;
    return feed.values().routingProvider;
}

QCoro::Task<void> RoutingProviderSetting::reload()
{
    co_await m_account.read(companySettingsFeedProvider).reload();
}

QCoro::Task<void> RoutingProviderSetting::saveProvider(QString provider)
{
    CompanySettingsFeed& feed = m_account.read(companySettingsFeedProvider);
    if (!feed.companyId() || provider == this->provider() || m_saving)
        co_return;
    QPointer<RoutingProviderSetting> self(this);
    m_saving = true;
    rebuild();
    bool ok = true;
    try {
        co_await feed.setRoutingProvider(provider);
    } catch (...) {
        ok = false;
    }
    if (!self)
        co_return;
    m_saving = false;
    if (!ok) {
        if (MessageHost* host = MessageHost::of(this))
            host->showMessage(AppStrings::of(this)({"Could not save the routing provider. Your previous selection is retained.",
                                  "Доставчикът на маршрути не беше запазен. Предишният избор е запазен."}),
                MessageHost::Tone::error);
    }
    rebuild();
}

void RoutingProviderSetting::rebuild()
{
    QVBoxLayout* column = replaceSettingsBody(this, m_body);
    const AppStrings& strings = AppStrings::of(this);
    const CompanySettingsFeed& feed = m_account.read(companySettingsFeedProvider);
    const std::optional<QString> current = provider();
    if (feed.status() == CompanySettingsFeed::Status::loading) {
        auto* bar = new QProgressBar(m_body);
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
    auto* segments = new QHBoxLayout;
    segments->setSpacing(0);
    auto* group = new QButtonGroup(m_body);
    const bool owner = isOwner();
    const std::tuple<const char*, TextPair> providers[] = {
        {"ptv", {"PTV", "PTV"}}, {"tomtom", {"TomTom", "TomTom"}}, {"hybrid", {"Compare", "Сравнение"}}};
    for (const auto& [value, label] : providers) {
        auto* button = new QPushButton(strings(label), m_body);
        button->setObjectName(QStringLiteral("routingProvider-") + QLatin1String(value));
        button->setCheckable(true);
        button->setProperty("segment", true);
        button->setChecked(current == QLatin1String(value));
        button->setEnabled(owner && !m_saving);
        group->addButton(button);
        segments->addWidget(button);
        const QString chosen = QString::fromLatin1(value);
        connect(button, &QPushButton::clicked, this, [this, chosen] {
            startOwnedTask(this, QStringLiteral("routingSave"), [this, chosen] { return saveProvider(chosen); });
        });
    }
    column->addLayout(segments);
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
    if (current == QLatin1String("tomtom"))
        column->addWidget(settingsMutedLabel(
            strings({"TomTom routes and maps; automatic toll estimates supplied by PTV. Total-cost optimization and environmental badge approvals require PTV.",
                "Маршрути и карти от TomTom; автоматични оценки на тол таксите от PTV. Оптимизацията по обща цена и екологичните стикери изискват PTV."}),
            m_body));
    if (current == QLatin1String("hybrid"))
        column->addWidget(settingsMutedLabel(
            strings({"Compare PTV and TomTom in parallel using the same truck, stops and departure. Select the fastest suitable route or click an alternative. Restricted stops use a nearby approach verified by both providers. Comparison uses additional API requests.",
                "Сравнявайте PTV и TomTom паралелно с един и същ камион, спирки и час на тръгване. Избира се най-бързият подходящ маршрут; можете да изберете алтернатива. При ограничен достъп се използва близка точка, потвърдена от двата доставчика. Сравнението използва допълнителни API заявки."}),
            m_body));
}

} // namespace quorvane
