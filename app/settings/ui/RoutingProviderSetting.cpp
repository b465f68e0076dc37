#include "settings/ui/RoutingProviderSetting.h"

#include "core/auth/AccountProviders.h"
#include "core/backend/BackendClient.h"
#include "core/data/CompanyMemberProviders.h"
#include "core/runtime/BackgroundTask.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ThemeAccess.h"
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
    rebuild();
    startOwnedTask(this, QStringLiteral("routingSettingsLoad"), [this] { return reload(); });
}

bool RoutingProviderSetting::isOwner() const
{
    const auto& member = m_account.read(currentCompanyMemberProvider);
    return member.hasValue() && member.value() && member.value()->role == QLatin1String("owner");
}

QCoro::Task<void> RoutingProviderSetting::reload()
{
    QPointer<RoutingProviderSetting> self(this);
    m_loading = true;
    m_failed = false;
    rebuild();
    BackendClient& client = m_account.read(backendClientProvider);
    std::optional<QString> companyId;
    std::optional<QString> provider;
    bool failed = false;
    try {
        const std::optional<CompanyMember> member =
            co_await m_account.read(companyMembershipRepositoryProvider).fetchCurrentCompanyMember();
        if (member) {
            companyId = member->companyId;
            const Json row = co_await client.from(QStringLiteral("company_settings"))
                                 .select(QStringLiteral("company_id,routing_provider"))
                                 .eq(QStringLiteral("company_id"), member->companyId)
                                 .maybeSingle()
                                 .execute();
            provider = row.is_object() && row.value("routing_provider", Json()).is_string()
                ? QString::fromStdString(row["routing_provider"].get<std::string>())
                : QStringLiteral("ptv");
        }
        failed = !provider;
    } catch (...) {
        failed = true;
    }
    if (!self)
        co_return;
    m_companyId = companyId;
    m_provider = provider;
    m_loading = false;
    m_failed = failed;
    rebuild();
}

QCoro::Task<void> RoutingProviderSetting::saveProvider(QString provider)
{
    if (!m_companyId || provider == m_provider || m_saving)
        co_return;
    QPointer<RoutingProviderSetting> self(this);
    m_saving = true;
    rebuild();
    bool ok = true;
    try {
        co_await m_account.read(companyMembershipRepositoryProvider).setCompanyRoutingProvider(*m_companyId, provider);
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
        rebuild();
        co_return;
    }
    co_await reload();
}

void RoutingProviderSetting::rebuild()
{
    if (m_body) {
        // Out of the tree at once (look-ups find the new page), deleted once control returns.
        m_body->hide();
        m_body->setParent(nullptr);
        m_body->deleteLater();
    }
    m_body = new QWidget(this);
    layout()->addWidget(m_body);
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    const AppStrings& strings = AppStrings::of(this);
    if (m_loading) {
        auto* bar = new QProgressBar(m_body);
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        bar->setMaximumHeight(4);
        column->addWidget(bar);
        return;
    }
    if (m_failed) {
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
        button->setChecked(m_provider == QLatin1String(value));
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
    if (m_provider == QLatin1String("tomtom"))
        column->addWidget(settingsMutedLabel(
            strings({"TomTom routes and maps; automatic toll estimates supplied by PTV. Total-cost optimization and environmental badge approvals require PTV.",
                "Маршрути и карти от TomTom; автоматични оценки на тол таксите от PTV. Оптимизацията по обща цена и екологичните стикери изискват PTV."}),
            m_body));
    if (m_provider == QLatin1String("hybrid"))
        column->addWidget(settingsMutedLabel(
            strings({"Compare PTV and TomTom in parallel using the same truck, stops and departure. Select the fastest suitable route or click an alternative. Restricted stops use a nearby approach verified by both providers. Comparison uses additional API requests.",
                "Сравнявайте PTV и TomTom паралелно с един и същ камион, спирки и час на тръгване. Избира се най-бързият подходящ маршрут; можете да изберете алтернатива. При ограничен достъп се използва близка точка, потвърдена от двата доставчика. Сравнението използва допълнителни API заявки."}),
            m_body));
}

} // namespace quorvane
