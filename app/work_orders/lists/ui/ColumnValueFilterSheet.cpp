/*
 * Shows a searchable checklist of one column's values and hands the ticked ones back through the
 * bottom sheet that holds it. The values come from a provider keyed by the list's query without
 * its table and paging parts; the sheet listens to that key, and refresh copies each new state
 * into the checklist, the progress bar and the failure row. The checklist owns the selection, and
 * its signals update the Clear and Apply buttons and the message that takes the place of an empty
 * list. showColumnValueFilterSheet opens the sheet and turns the result into a set, keeping an
 * applied empty set apart from a dismissal.
 */
#include "work_orders/lists/ui/ColumnValueFilterSheet.h"

#include "core/runtime/FutureProvider.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MultiValueFilterField.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "work_orders/api/WorkOrderProviders.h"
#include "work_orders/views/WorkOrderFilterSheetRules.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {
namespace valueSheetTexts {
constexpr TextPair searchValues{"Search values", "Търсене на стойности"};
constexpr TextPair failed{"Could not load choices. You can retry or keep your current selection.",
    "Опциите не се заредиха. Опитайте отново или запазете текущия избор."};
constexpr TextPair noMatches{"No matching values", "Няма съвпадащи стойности"};
} // namespace valueSheetTexts

using ColumnValues = QList<std::pair<QString, QStringList>>;

// The one place that names the provider, so that listening, reading and retrying all use the same
// family; with m_valuesQuery as the key they meet the same entry.
const ProviderFamily<AsyncValue<ColumnValues>, WorkOrderListQuery>& columnValuesFamily()
{
    return workOrderColumnFilterOptionsProvider;
}

} // namespace

// The account is kept by reference and must outlive the sheet. Stripping the query first means
// that lists differing only in table state or page share one set of loaded values.
ColumnValueFilterSheet::ColumnValueFilterSheet(ProviderContainer& account, const WorkOrderListQuery& query, Inputs inputs,
                                               QWidget* parent)
    : QWidget(parent), m_account(account), m_valuesQuery(query.withoutTableAndPaging()), m_inputs(std::move(inputs))
{
    setObjectName(u"columnValueFilterSheet"_s);
    const AppStrings& strings = AppStrings::of(parent ? parent : this);
    const AppTheme& theme = themeOf(parent ? parent : this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    // The sheet pads its content by 16 at the sides already.
    header->setContentsMargins(0, 0, 0, 8);
    QLabel* title = plainTextLabel(m_inputs.title, this);
    title->setObjectName(u"columnValueFilterTitle"_s);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    header->addWidget(title, 1);
    m_clear = variantButton(u"columnValueFilterClear"_s, strings(commonTexts::clearAll), "text", this);
    header->addWidget(m_clear);
    column->addLayout(header);

    // The values chosen before stay listed whatever the current search gives.
    m_values = new MultiValueChecklist(u"columnValueFilter"_s, {}, m_inputs.initialSelection, this);
    m_values->layout()->setSpacing(8);
    // Clearing only empties the checklist and leaves the sheet open. The caller learns of it
    // through Apply; dismissing the sheet afterwards gives no result.
    connect(m_clear, &QPushButton::clicked, this, [this] { m_values->setChosen({}); });
    connect(m_values, &MultiValueChecklist::chosenChanged, this, [this] { showSelection(); });
    connect(m_values, &MultiValueChecklist::shownChanged, this, [this] { showEmpty(); });
    // Scrolling the values puts the keyboard away.
    connect(m_values->list()->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { m_values->searchField()->clearFocus(); });

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(u"columnValueFilterProgress"_s);
    // A range of 0 to 0 makes the bar a busy indicator, as the load reports no share done.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(3);
    m_values->addBelowSearch(m_progress);

    m_failure = new QWidget(this);
    m_failure->setObjectName(u"columnValueFilterFailure"_s);
    auto* failureRow = new QVBoxLayout(m_failure);
    failureRow->setContentsMargins(0, 0, 0, 0);
    QLabel* failureText = plainTextLabel(strings(valueSheetTexts::failed), m_failure);
    failureText->setObjectName(u"columnValueFilterFailureText"_s);
    failureText->setWordWrap(true);
    failureRow->addWidget(failureText);
    QPushButton* retry = variantButton(u"columnValueFilterRetry"_s, strings(commonTexts::retry), "text", m_failure);
    retry->setIcon(materialIconOf(materialIcon::refresh, theme.scheme.primary, 18));
    // Retry drops the entry this sheet listens to; the new state then arrives through refresh like
    // any other.
    connect(retry, &QPushButton::clicked, this, [this] { m_account.invalidate(columnValuesFamily()(m_valuesQuery)); });
    failureRow->addWidget(retry, 0, Qt::AlignLeft);
    m_values->addBelowSearch(m_failure);
    column->addWidget(m_values, 1);

    m_empty = plainTextLabel(QString(), this);
    m_empty->setObjectName(u"columnValueFilterEmpty"_s);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    column->addWidget(m_empty, 1);

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(0, 16, 0, 0);
    m_apply = variantButton(u"columnValueFilterApply"_s, QString(), "filled", this);
    m_apply->setMinimumHeight(48);
    connect(m_apply, &QPushButton::clicked, this, [this] {
        // A set has no fixed order, so the list sent back has none either. With nothing ticked it
        // is an empty list in a valid QVariant, which the opener can tell from no result.
        const QStringList values(m_values->chosen().cbegin(), m_values->chosen().cend());
        finishEnclosingSheet(this, QVariant(values));
    });
    footer->addWidget(m_apply);
    column->addLayout(footer);

    // The checklist was built without options, so the direct call to refresh gives the sheet its
    // first state without waiting for a change. The subscription lives in m_keep and ends with the
    // sheet.
    m_keep = m_account.listen(columnValuesFamily()(m_valuesQuery), [this] { refresh(); });
    refresh();
}

// Defined here because the header only forward-declares ProviderSubscription, and unique_ptr needs
// the complete type to delete it.
ColumnValueFilterSheet::~ColumnValueFilterSheet() = default;

const QSet<QString>& ColumnValueFilterSheet::selected() const { return m_values->chosen(); }

const QStringList& ColumnValueFilterSheet::offered() const { return m_values->shown(); }

// With three values chosen the label is followed by " (3)"; with none it stands alone, and Apply
// still works.
QString ColumnValueFilterSheet::applyText() const
{
    const QString label = AppStrings::of(this)(commonTexts::apply);
    return selected().isEmpty() ? label : label + u" ("_s + QString::number(selected().size()) + u")"_s;
}

void ColumnValueFilterSheet::showSelection()
{
    m_clear->setVisible(!selected().isEmpty());
    m_apply->setText(applyText());
}

// The list, or in its place what the state of the values says.
void ColumnValueFilterSheet::showEmpty()
{
    // The checklist's signals are connected before m_empty is built, so a signal during
    // construction can arrive here early.
    if (!m_empty)
        return;
    const AppStrings& strings = AppStrings::of(this);
    const AsyncValue<ColumnValues>& values = m_account.read(columnValuesFamily()(m_valuesQuery));
    const bool loading = values.isLoading();
    // An error counts only once loading is over, so a retry shows as loading and not as failed.
    const bool failed = !loading && values.error() != nullptr;
    const bool none = offered().isEmpty();
    // The list and the message are shown in turn, never together.
    m_values->list()->setVisible(!none);
    m_empty->setVisible(none);
    m_empty->setText(loading ? strings(commonTexts::loading)
            : failed         ? strings(valueSheetTexts::failed)
                             : strings(valueSheetTexts::noMatches));
}

// Serves both a new provider state and a language change, which is why it also sets the texts
// again.
void ColumnValueFilterSheet::refresh()
{
    const AppStrings& strings = AppStrings::of(this);
    const AsyncValue<ColumnValues>& values = m_account.read(columnValuesFamily()(m_valuesQuery));
    const bool loading = values.isLoading();
    const bool failed = !loading && values.error() != nullptr;
    // Stays empty while there is no value, or when the column is not among those loaded. The value
    // is taken whatever the loading state, so one still held during a reload goes on being listed.
    QStringList loaded;
    if (const ColumnValues* columns = values.valueOrNull()) {
        for (const auto& [id, texts] : *columns)
            if (id == m_inputs.columnId)
                loaded = texts;
    }
    m_progress->setVisible(loading);
    m_failure->setVisible(failed);
    // Passes the selection the sheet was opened with, not the current one, so a value unticked
    // since then does not drop out of the list.
    m_values->setOptions(columnValueChoices(loaded, m_inputs.initialSelection, QString()));
    showSelection();
    m_clear->setText(strings(commonTexts::clearAll));
    m_values->setSearchHint(strings(valueSheetTexts::searchValues));
    if (auto* text = findChild<QLabel*>(u"columnValueFilterFailureText"_s))
        text->setText(strings(valueSheetTexts::failed));
    if (auto* retry = findChild<QPushButton*>(u"columnValueFilterRetry"_s))
        retry->setText(strings(commonTexts::retry));
}

void ColumnValueFilterSheet::changeEvent(QEvent* event)
{
    // m_apply is the last widget built of those refresh touches, so once it is set the others
    // exist too.
    if (event->type() == QEvent::LanguageChange && m_apply)
        refresh();
    QWidget::changeEvent(event);
}

QCoro::Task<std::optional<QSet<QString>>> showColumnValueFilterSheet(QWidget* context, ProviderContainer& account,
                                                                     WorkOrderListQuery query, QString title,
                                                                     QString columnId, QSet<QString> initialSelection)
{
    // No widget to open over counts as a dismissal.
    if (!context)
        co_return std::nullopt;
    auto* content = new ColumnValueFilterSheet(account, query,
        ColumnValueFilterSheet::Inputs{std::move(title), std::move(columnId), std::move(initialSelection)}, context);
    // As tall as the sheet lets it be (0.88 of the window, less the sheet's own padding): the list
    // takes the rest.
    content->setMinimumHeight(std::max(240, int(context->window()->height() * 0.88) - 28));
    AppBottomSheet::Options options;
    // The checklist scrolls by itself, so the sheet must not scroll around it.
    options.scrollable = false;
    options.showCloseButton = false;
    options.maxHeightFactor = 0.88;
    auto showing = showAppBottomSheet(context, content, options);
    const std::optional<QVariant> result = co_await std::move(showing);
    // Dismissed without Apply: the caller keeps its filter, whereas an empty set means that no
    // value is chosen. Neither context nor content is used after the wait, so both may be gone by
    // now.
    if (!result)
        co_return std::nullopt;
    const QStringList values = result->toStringList();
    co_return QSet<QString>(values.cbegin(), values.cend());
}

} // namespace quorvane
