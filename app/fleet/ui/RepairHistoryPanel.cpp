/*
 * Shows a collapsible list that is filled page by page from the fleet operations repository.
 * Opening the header, a change of the operations revision and the two buttons all end in load(),
 * which runs as a coroutine owned by the panel. load() changes the items, the cursor and the
 * flags, and refresh() rebuilds everything visible from them. m_generation ties each answer to its
 * request, so only the latest one may change the state.
 */
#include "fleet/ui/RepairHistoryPanel.h"

#include "core/runtime/BackgroundTask.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "fleet/logic/FleetOperationsRepository.h"
#include "fleet/logic/FleetProviders.h"

#include <QDebug>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

namespace {
namespace repairHistoryPanelTexts {
constexpr TextPair title{"Repair history", "История на ремонтите"};
} // namespace repairHistoryPanelTexts
} // namespace

RepairHistoryPanel::RepairHistoryPanel(ProviderContainer& account, QString truckId, QWidget* parent)
    : QWidget(parent), m_account(account), m_truckId(std::move(truckId))
{
    setObjectName(QStringLiteral("repairHistoryPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_header = new QToolButton;
    m_header->setObjectName(QStringLiteral("repairHistoryHeader"));
    m_header->setCheckable(true);
    m_header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_header->setAutoRaise(true);
    // The header's check state drives setExpanded(), so a click and a call from code take the same
    // path.
    connect(m_header, &QToolButton::toggled, this, &RepairHistoryPanel::setExpanded);
    layout->addWidget(m_header);
    m_content = new QWidget;
    auto* content = new QVBoxLayout(m_content);
    content->setContentsMargins(12, 0, 0, 0);
    m_rows = new QVBoxLayout;
    content->addLayout(m_rows);
    m_progress = new QProgressBar;
    m_progress->setObjectName(QStringLiteral("repairHistoryLoading"));
    // A range of 0 to 0 makes the bar a busy indicator without a percentage.
    m_progress->setRange(0, 0);
    m_progress->setFixedHeight(4);
    m_progress->setTextVisible(false);
    content->addWidget(m_progress);
    // Both buttons start without text; refresh() sets it in the current language.
    m_retry = variantButton(QStringLiteral("repairHistoryRetry"), QString(), "text", m_content);
    m_more = variantButton(QStringLiteral("repairHistoryMore"), QString(), "text", m_content);
    content->addWidget(m_retry, 0, Qt::AlignLeft);
    content->addWidget(m_more, 0, Qt::AlignLeft);
    layout->addWidget(m_content);
    connect(m_retry, &QPushButton::clicked, this, [this] {
        const bool fromStart = !m_loaded;
        startOwnedTask(this, QStringLiteral("repairHistory"), [this, fromStart] { return load(fromStart); });
    });
    connect(m_more, &QPushButton::clicked, this,
        [this] { startOwnedTask(this, QStringLiteral("repairHistory"), [this] { return load(false); }); });
    m_subscription = m_account.listen(fleetOperationsRevisionProvider, [this] { operationsChanged(); });
    refresh();
}

// Defined here because the header only declares ProviderSubscription, and the unique_ptr needs the
// full type to delete it.
RepairHistoryPanel::~RepairHistoryPanel() = default;

void RepairHistoryPanel::setExpanded(bool expanded)
{
    m_expanded = expanded;
    // setChecked() emits toggled and so calls this method again. The check state then matches,
    // which ends the recursion.
    if (m_header->isChecked() != expanded)
        m_header->setChecked(expanded);
    if (expanded && !m_loaded)
        startOwnedTask(this, QStringLiteral("repairHistory"), [this] { return load(true); });
    refresh();
}

// While closed, only the loaded mark is dropped; setExpanded() sees that and reads from the start.
void RepairHistoryPanel::operationsChanged()
{
    if (m_expanded)
        startOwnedTask(this, QStringLiteral("repairHistory"), [this] { return load(true); });
    else
        m_loaded = false;
}

// Reads one page: the first one replaces the items, a later one is appended. A later page is
// refused while another load runs, since both would use the same cursor and add the same rows
// twice. A load from the start is let through and outdates the running one.
QCoro::Task<void> RepairHistoryPanel::load(bool fromStart)
{
    if (m_loading && !fromStart)
        co_return;
    const quint64 generation = ++m_generation;
    m_loading = true;
    refresh();
    // The panel can be destroyed while the page is awaited, so self is tested before any member is
    // touched again.
    QPointer<RepairHistoryPanel> self(this);
    const std::optional<RepairHistoryCursor> cursor = fromStart ? std::nullopt : m_next;
    try {
        auto task = m_account.read(fleetOperationsRepositoryProvider).fetchRepairHistoryPage(m_truckId, cursor);
        RepairHistoryPage page = co_await std::move(task);
        // If a page request has number 4 and a reload then takes 5, the answer to 4 is dropped
        // here. It leaves m_loading set, because that flag now belongs to request 5.
        if (!self || generation != m_generation)
            co_return;
        if (fromStart)
            m_items = std::move(page.items);
        else
            m_items.append(std::move(page.items));
        m_next = page.next;
        m_loaded = true;
        m_failed = false;
    } catch (const std::exception& error) {
        qDebug().noquote() << QStringLiteral("Repair history failed: ") + QString::fromUtf8(error.what());
        if (!self || generation != m_generation)
            co_return;
        // The items and the cursor stay as they were, so the rows already shown survive a failed
        // load.
        m_failed = true;
    }
    m_loading = false;
    refresh();
}

void RepairHistoryPanel::refresh()
{
    const AppStrings& strings = AppStrings::of(this);
    const Language language = strings.language();
    m_header->setText(strings(repairHistoryPanelTexts::title));
    m_header->setArrowType(m_expanded ? Qt::DownArrow : Qt::RightArrow);
    m_content->setVisible(m_expanded);
    // takeAt() hands the layout item over, so it is deleted here. Its widget is a separate object
    // and goes later, through the event loop.
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        if (QWidget* old = item->widget())
            old->deleteLater();
        delete item;
    }
    const AppTheme& theme = themeOf(this);
    for (const FleetRepairJob& job : m_items) {
        QLabel* row = richTextLabel(RichText::fromHtml(QStringLiteral("<b>%1</b><br><span style='color:%2'>%3</span>"))
                                        .arg(job.description)
                                        .arg(cssColor(theme.scheme.onSurfaceVariant))
                                        .arg(repairHistorySubtitle(job, language)));
        row->setObjectName(QStringLiteral("repairHistoryRow"));
        m_rows->addWidget(row);
    }
    m_progress->setVisible(m_loading);
    m_retry->setText(strings(commonTexts::tryAgain));
    // m_failed is cleared only by a load that succeeds, so this button stays while the retry runs.
    m_retry->setVisible(m_failed);
    m_more->setText(strings(commonTexts::more));
    // Offered only when the last answer left a cursor and no load is running or failed; without a
    // cursor the list is complete.
    m_more->setVisible(m_loaded && !m_failed && !m_loading && m_next.has_value());
}

void RepairHistoryPanel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        refresh();
    QWidget::changeEvent(event);
}

} // namespace quorvane
