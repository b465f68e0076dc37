#include "settings/ui/AuditTrailView.h"

#include "core/backend/BackendClient.h"
#include "core/data/CompanyMemberProviders.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/Clock.h"
#include "core/shell/AppStrings.h"
#include "core/ui/ThemeAccess.h"
#include "settings/audit/AuditLabels.h"
#include "settings/data/SettingsDataProviders.h"
#include "settings/ui/SettingsWidgets.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace quorvane {

AuditTrailView::AuditTrailView(ProviderContainer& account, std::optional<QString> entityType,
    std::optional<QString> entityId, QWidget* parent)
    : QWidget(parent), m_account(account), m_entityType(std::move(entityType)), m_entityId(std::move(entityId))
{
    setObjectName(QStringLiteral("auditTrailView"));
    const AppStrings& strings = AppStrings::of(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 16, 24, 16);

    m_noAccess = settingsMutedLabel(strings({"You don't have access to the company audit trail.",
                                        "Нямате достъп до одитната следа на фирмата."}),
        this);
    m_noAccess->setObjectName(QStringLiteral("auditNoAccess"));
    outer->addWidget(m_noAccess);

    m_main = new QWidget(this);
    outer->addWidget(m_main, 1);
    auto* column = new QVBoxLayout(m_main);
    column->setContentsMargins(0, 0, 0, 0);
    auto* filters = new QHBoxLayout;
    m_search = new QLineEdit(m_main);
    m_search->setObjectName(QStringLiteral("auditSearch"));
    m_search->setPlaceholderText(strings({"Search by record, label or person", "Търсене по запис, етикет или човек"}));
    m_search->setClearButtonEnabled(true);
    filters->addWidget(m_search, 1);
    m_privateOnly = new QCheckBox(strings({"Private changes only", "Само поверителни промени"}), m_main);
    m_privateOnly->setObjectName(QStringLiteral("auditPrivateOnly"));
    filters->addWidget(m_privateOnly);
    m_individual = new QCheckBox(strings({"Show individual records", "Показване на отделните записи"}), m_main);
    m_individual->setObjectName(QStringLiteral("auditShowIndividual"));
    filters->addWidget(m_individual);
    column->addLayout(filters);
    m_status = settingsMutedLabel(QString(), m_main);
    m_status->setObjectName(QStringLiteral("auditStatus"));
    column->addWidget(m_status);

    auto* split = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    m_list = new QListWidget(m_main);
    m_list->setObjectName(QStringLiteral("auditTimeline"));
    m_list->setWordWrap(true);
    m_list->setSpacing(4);
    m_list->setAlternatingRowColors(true);
    left->addWidget(m_list, 1);
    m_older = variantButton(QStringLiteral("auditLoadOlder"), strings({"Load older", "Зареди по-стари"}), "outlined", m_main);
    left->addWidget(m_older, 0, Qt::AlignHCenter);
    split->addLayout(left, 3);
    QFrame* detailCard = settingsCard(m_main, QStringLiteral("auditDetailPanel"));
    auto* detailLayout = new QVBoxLayout(detailCard);
    m_detail = new QLabel(strings({"Select an activity to see its changes.", "Изберете дейност, за да видите промените."}), detailCard);
    m_detail->setObjectName(QStringLiteral("auditDetail"));
    m_detail->setWordWrap(true);
    m_detail->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_detail->setTextFormat(Qt::PlainText);
    detailLayout->addWidget(m_detail, 1);
    split->addWidget(detailCard, 2);
    column->addLayout(split, 1);

    auto* debounce = new QTimer(this);
    debounce->setSingleShot(true);
    debounce->setInterval(300);
    connect(m_search, &QLineEdit::textChanged, debounce, qOverload<>(&QTimer::start));
    const auto restart = [this] { startOwnedTask(this, QStringLiteral("auditReload"), [this] { return reload(); }); };
    connect(debounce, &QTimer::timeout, this, restart);
    connect(m_privateOnly, &QCheckBox::toggled, this, restart);
    connect(m_individual, &QCheckBox::toggled, this, [this] { showTimeline(); });
    connect(m_older, &QPushButton::clicked, this,
        [this] { startOwnedTask(this, QStringLiteral("auditOlder"), [this] { return loadOlder(); }); });
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        startOwnedTask(this, QStringLiteral("auditDetail"), [this, row] { return showDetail(row); });
    });
    m_subscriptions.push_back(m_account.listen(currentCompanyMemberProvider, [this] {
        QTimer::singleShot(0, this, [this] {
            showAccessState();
            startOwnedTask(this, QStringLiteral("auditReload"), [this] { return reload(); });
        });
    }));
    showAccessState();
    startOwnedTask(this, QStringLiteral("auditReload"), [this] { return reload(); });
}

AuditTrailView::~AuditTrailView() = default;

void AuditTrailView::showAccessState()
{
    const auto& member = m_account.read(currentCompanyMemberProvider);
    const bool loading = member.isLoading();
    const bool allowed = member.hasValue() && member.value() && member.value()->role != QLatin1String("driver");
    m_noAccess->setVisible(!loading && !allowed);
    m_main->setVisible(loading || allowed);
}

AuditTimelineQuery AuditTrailView::query() const
{
    AuditTimelineQuery q;
    q.entityType = m_entityType;
    q.entityId = m_entityId;
    q.search = m_search->text().trimmed();
    q.privateOnly = m_privateOnly->isChecked();
    q.until = m_until;
    q.cursor = m_cursor;
    return q;
}

QList<AuditActivity> AuditTrailView::activities() const
{
    return groupAuditActivities(m_events, !m_individual->isChecked(), m_hasMore);
}

QCoro::Task<void> AuditTrailView::reload()
{
    m_loads.advance();
    const auto ticket = m_loads.ticket();
    const AppStrings& strings = AppStrings::of(this);
    m_until = m_account.read(backendClientProvider).clock().now().toUtc();
    m_cursor.reset();
    m_status->setText(strings({"Loading", "Зареждане"}));
    AuditRepository& repository = m_account.read(auditRepositoryProvider);
    std::optional<AuditTimelinePage> page;
    std::exception_ptr failure;
    try {
        page = co_await repository.fetchTimelinePage(query());
    } catch (...) {
        failure = std::current_exception();
    }
    if (!ticket)
        co_return;
    if (failure) {
        m_status->setText(auditErrorText(failure));
        co_return;
    }
    m_events = dedupeAndSortAuditEvents(page->events);
    m_cursor = page->nextCursor;
    m_hasMore = page->hasMore;
    showTimeline();
}

QCoro::Task<void> AuditTrailView::loadOlder()
{
    if (!m_hasMore || !m_cursor)
        co_return;
    const auto ticket = m_loads.ticket();
    AuditRepository& repository = m_account.read(auditRepositoryProvider);
    std::optional<AuditTimelinePage> page;
    std::exception_ptr failure;
    try {
        page = co_await repository.fetchTimelinePage(query());
    } catch (...) {
        failure = std::current_exception();
    }
    if (!ticket)
        co_return;
    if (failure) {
        m_status->setText(auditErrorText(failure));
        co_return;
    }
    m_events = dedupeAndSortAuditEvents(m_events + page->events);
    m_cursor = page->nextCursor;
    m_hasMore = page->hasMore;
    showTimeline();
}

void AuditTrailView::showTimeline()
{
    const AppStrings& strings = AppStrings::of(this);
    const Language language = strings.language();
    const QList<AuditActivity> grouped = activities();
    QSignalBlocker block(m_list);
    m_list->clear();
    for (const AuditActivity& activity : grouped) {
        const AuditEvent& newest = activity.events.first();
        const QString when = newest.occurredAt.toDateTime().toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm"));
        m_list->addItem(auditActivityTitle(activity, language) + QLatin1Char('\n') + auditActorText(newest, language) +
            QStringLiteral(" · ") + when);
    }
    m_status->setText(grouped.isEmpty() ? strings({"No activity found", "Няма намерена активност"}) : QString());
    m_status->setVisible(grouped.isEmpty());
    m_older->setVisible(m_hasMore);
    m_detail->setText(strings({"Select an activity to see its changes.", "Изберете дейност, за да видите промените."}));
}

QCoro::Task<void> AuditTrailView::showDetail(int row)
{
    m_details.advance();
    const auto ticket = m_details.ticket();
    const QList<AuditActivity> grouped = activities();
    if (row < 0 || row >= grouped.size())
        co_return;
    QList<QString> ids;
    for (const AuditEvent& e : grouped[row].events)
        ids.append(e.id);
    const Language language = AppStrings::of(this).language();
    AuditRepository& repository = m_account.read(auditRepositoryProvider);
    QList<AuditEvent> full;
    std::exception_ptr failure;
    try {
        full = co_await repository.fetchEventsByIds(ids);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!ticket)
        co_return;
    if (failure) {
        m_detail->setText(auditErrorText(failure));
        co_return;
    }
    QStringList lines;
    for (const AuditEvent& event : full) {
        lines << auditActionLabel(event.action, language) + QStringLiteral(" · ") + auditEntityLabel(event.entityType, language) +
                QStringLiteral(" · ") + auditSourceLabel(event.source, language);
        lines << auditActorText(event, language) + QStringLiteral(" · ") +
                event.occurredAt.toDateTime().toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
        if (event.entityType == QLatin1String("vat_validation") && event.metadata.contains("valid") &&
            event.metadata["valid"].is_boolean())
            lines << (event.metadata["valid"].get<bool>() ? TextPair{"VAT check: valid", "ДДС проверка: валиден"}
                                                          : TextPair{"VAT check: invalid", "ДДС проверка: невалиден"})
                         .pick(language);
        for (const AuditEventChange& change : event.changes)
            lines << QStringLiteral("  • ") + auditFieldLabel(change.fieldPath, language) + QStringLiteral(": ") +
                    formatAuditValue(change.oldValue, change.fieldPath, language) + QStringLiteral(" → ")
                    + formatAuditValue(change.newValue, change.fieldPath, language);
        lines << QString();
    }
    m_detail->setText(lines.join(QLatin1Char('\n')));
}

} // namespace quorvane
