/*
 * Builds a column's popup and keeps its check list in step with a ColumnFilterModel, which holds
 * the search text, the ticks and the load state. Links and keys that alter ticks write to the
 * model, then refreshList rebuilds the rows from it and refreshState decides which of progress
 * bar, error view, list and empty text shows. With a caller's own filter the list and its helpers
 * are not created, so their pointers stay null and the shared methods test for that. The first
 * showEvent starts the loader, and loadOptions reports its outcome to the model. A choice leaves
 * through onSort or onApply, followed by closed.
 */
#include "core/ui/ColumnFilterMenu.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/Dividers.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TableRowDelegate.h"
#include "core/ui/ThemeAccess.h"
#include "core/ui/WholeRowTicks.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>
#include <typeinfo>

namespace quorvane {

namespace {
namespace columnFilterMenuTexts {
constexpr TextPair aToZ{"A to Z", "А до Я"};
constexpr TextPair zToA{"Z to A", "Я до А"};
constexpr TextPair oldestFirst{"Oldest first", "Най-старите първо"};
constexpr TextPair blank{"(Blank)", "(Празно)"};
} // namespace columnFilterMenuTexts


QLabel* boldLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text + u':', parent);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

} // namespace

ColumnFilterMenu::ColumnFilterMenu(Options options, QWidget* parent) : QFrame(parent), m_options(std::move(options))
{
    setObjectName(QStringLiteral("columnFilterMenu"));
    setProperty("card", true);
    setFixedWidth(280);
    // Both flags are derived from the other options, so whatever the caller put into them is
    // overwritten. This must happen before the next step, which hands the configuration to the
    // model.
    m_options.model.hasCustomFilter = m_options.customFilter != nullptr;
    m_options.model.hasOptionsLoader = static_cast<bool>(m_options.optionsLoader);
    m_model = std::make_unique<ColumnFilterModel>(m_options.model);

    const AppStrings& strings = AppStrings::of(parent);
    const AppTheme& theme = themeOf(parent);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    if (m_options.showSort) {
        layout->addWidget(boldLabel(strings(commonTexts::sort), this));
        auto* row = new QHBoxLayout;
        // A custom filter is taken as the sign of a date column: ascending then reads "Oldest
        // first" instead of "A to Z".
        const bool dates = m_options.customFilter != nullptr;
        for (const bool ascending : {true, false}) {
            auto* b = variantButton(ascending ? QStringLiteral("sortAscending") : QStringLiteral("sortDescending"),
                             strings(ascending ? (dates ? columnFilterMenuTexts::oldestFirst : columnFilterMenuTexts::aToZ)
                                               : (dates ? commonTexts::newestFirst : columnFilterMenuTexts::zToA)),
                             "text", this);
            // At most one of the two buttons takes the primary colour; when the table is sorted by
            // another column, neither does.
            const bool active = m_options.sortedByThisColumn && m_options.sortAscending == ascending;
            const QColor color = active ? theme.scheme.primary : theme.scheme.onSurface;
            b->setIcon(materialIconOf(ascending ? materialIcon::arrowUpward : materialIcon::arrowDownward, color, 16));
            b->setStyleSheet(QStringLiteral("QPushButton { color: %1; font-size: 13px; }").arg(cssColor(color)));
            // `ascending` is captured by value because the loop variable is gone by the time of a
            // click. The callback runs before closed is emitted, and the popup closes even when no
            // callback was given.
            connect(b, &QPushButton::clicked, this, [this, ascending] {
                if (m_options.onSort)
                    m_options.onSort(ascending);
                emit closed();
            });
            row->addWidget(b, 1);
        }
        layout->addLayout(row);
        layout->addWidget(horizontalRule(this));
    }
    layout->addWidget(boldLabel(strings(commonTexts::filter), this));
    if (m_options.customFilter) {
        // Taking the widget as a child ties its lifetime to the menu. On this branch m_list,
        // m_links and m_selectAll stay null.
        m_options.customFilter->setParent(this);
        layout->addWidget(m_options.customFilter);
    } else {
        m_search = new QLineEdit(this);
        m_search->setObjectName(QStringLiteral("columnFilterSearch"));
        m_search->setPlaceholderText(strings(commonTexts::search));
        m_search->addAction(materialIconOf(materialIcon::search, theme.scheme.onSurfaceVariant, 18), QLineEdit::LeadingPosition);
        layout->addWidget(m_search);
        auto* row = new QHBoxLayout;
        m_selectAll = variantButton(QStringLiteral("columnFilterSelectAll"), strings(commonTexts::selectAll), "text", this);
        auto* clear = variantButton(QStringLiteral("columnFilterClearAll"), strings(commonTexts::clearAll), "text", this);
        for (auto* b : {m_selectAll, clear})
            b->setStyleSheet(QStringLiteral("QPushButton { padding: 2px 4px; }"));
        row->addWidget(m_selectAll);
        row->addWidget(new QLabel(QStringLiteral("|"), this));
        row->addWidget(clear);
        row->addStretch(1);
        layout->addLayout(row);
        // Kept so that showEvent can measure the links once they have their final style.
        m_links = row;
        auto* area = new QWidget(this);
        // The height is fixed so that the popup keeps its size while the bar, the error, the list
        // and the empty text take turns inside it.
        area->setFixedHeight(200);
        auto* areaLayout = new QVBoxLayout(area);
        areaLayout->setContentsMargins(0, 0, 0, 0);
        m_loadingBar = new QProgressBar(area);
        m_loadingBar->setObjectName(QStringLiteral("table-filter-options-loading"));
        m_loadingBar->setAccessibleName(strings(commonTexts::loading));
        // A range from 0 to 0 turns the bar into a busy indicator, as the loader reports no
        // progress.
        m_loadingBar->setRange(0, 0);
        m_loadingBar->setFixedHeight(3);
        m_loadingBar->setTextVisible(false);
        areaLayout->addWidget(m_loadingBar);
        m_errorView = new QWidget(area);
        m_errorView->setObjectName(QStringLiteral("columnFilterError"));
        auto* errorLayout = new QVBoxLayout(m_errorView);
        auto* errorText = new QLabel(strings(commonTexts::errorLoadingData), m_errorView);
        errorText->setAlignment(Qt::AlignCenter);
        auto* retry = variantButton(QStringLiteral("columnFilterRetry"), strings(commonTexts::retry), "text", m_errorView);
        errorLayout->addStretch(1);
        errorLayout->addWidget(errorText);
        errorLayout->addWidget(retry, 0, Qt::AlignHCenter);
        errorLayout->addStretch(1);
        areaLayout->addWidget(m_errorView);
        m_list = new QListWidget(area);
        m_list->setObjectName(QStringLiteral("columnFilterList"));
        m_list->setFrameShape(QFrame::NoFrame);
        // The filter sees a key press before the list does, so handleListKey can replace the
        // list's own key handling.
        m_list->installEventFilter(this);
        m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        // The values' tick boxes are drawn with the list's palette, whose dark window colour gives
        // an unticked box no visible edge; the table rows' delegate hands them the check box colour.
        TableRowDelegate::Look tickBoxes;
        tickBoxes.paintBackgrounds = false;
        m_list->setItemDelegate(new TableRowDelegate(tickBoxes, m_list));
        areaLayout->addWidget(m_list, 1);
        m_emptyText = new QLabel(area);
        m_emptyText->setObjectName(QStringLiteral("columnFilterEmpty"));
        m_emptyText->setAlignment(Qt::AlignCenter);
        areaLayout->addWidget(m_emptyText, 1);
        layout->addWidget(area);
        connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
            m_model->setSearchText(text);
            refreshList();
            m_list->scrollToTop();
        });
        connect(m_selectAll, &QPushButton::clicked, this, [this] {
            m_model->selectAll();
            refreshList();
        });
        connect(clear, &QPushButton::clicked, this, [this] {
            m_model->clearAll();
            refreshList();
        });
        connect(retry, &QPushButton::clicked, this,
                [this] { startOwnedTask(this, QStringLiteral("columnFilter.loadOptions"), [this] { return loadOptions(); }); });
        connect(m_list, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
            if (m_filling)
                return;
            m_model->setSelected(item->data(Qt::UserRole).toString(), item->checkState() == Qt::Checked);
        });
        tickWholeRows(m_list);
    }
    layout->addWidget(horizontalRule(this));
    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    auto* cancel = variantButton(QStringLiteral("columnFilterCancel"), strings(commonTexts::cancel), "text", this);
    // Created on both branches, which is why refreshState uses it before testing m_list.
    m_apply = variantButton(QStringLiteral("columnFilterApply"), m_options.applyLabel, "filled", this);
    footer->addWidget(cancel);
    footer->addWidget(m_apply);
    layout->addLayout(footer);
    connect(cancel, &QPushButton::clicked, this, &ColumnFilterMenu::closed);
    connect(m_apply, &QPushButton::clicked, this, &ColumnFilterMenu::apply);
    // Sets the buttons and the visible view before the first show, when no values have been loaded
    // by the menu yet.
    refreshList();
}

void ColumnFilterMenu::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    // Both links stay whole: the menu widens in a language whose words are longer. Measured once
    // the links are polished as they are drawn.
    if (m_links) {
        // The width can only grow. With margins of 12 on each side and no frame, links that need
        // 270 give 270 + 24 = 294, while links that need 240 give 264 and the menu stays at 280.
        const QMargins margins = layout()->contentsMargins();
        const int frame = width() - contentsRect().width();
        setFixedWidth(std::max(width(), m_links->sizeHint().width() + margins.left() + margins.right() + frame));
    }
    if (!m_started && m_options.optionsLoader && !m_options.customFilter) {
        // Set before the task starts, so that hiding and showing the menu again does not load a
        // second time. After a failure it stays set, and the Retry button starts the next attempt.
        m_started = true;
        startOwnedTask(this, QStringLiteral("columnFilter.loadOptions"), [this] { return loadOptions(); });
    }
}

QCoro::Task<> ColumnFilterMenu::loadOptions()
{
    // The menu can be destroyed while the loader is awaited. This weak pointer lives in the
    // coroutine itself and expires together with m_alive, so it can be tested afterwards without
    // touching any member.
    const std::weak_ptr<bool> alive = m_alive;
    m_model->beginLoad();
    // Shows the loading state at once; the rows are rebuilt only when the load has ended.
    refreshState();
    try {
        QStringList values = co_await m_options.optionsLoader();
        // Must come before any use of m_model, and leaves without the final refreshList, because
        // `this` no longer exists in that case.
        if (alive.expired())
            co_return;
        m_model->finishLoad(values);
    } catch (const std::exception& e) {
        // The loader can also throw after the menu has gone, so the same test is needed before the
        // failure is recorded.
        if (alive.expired())
            co_return;
        // `e` is a reference to a polymorphic type, so typeid names the class that was really
        // thrown; the exception's message is not logged.
        qDebug().noquote() << "Table filter options failed: " << typeid(e).name();
        m_model->failLoad();
    }
    refreshList();
}

// Rebuilds every row from the model's visible options. Clearing the list also drops its current
// row, so a caller that wants to keep the keyboard's place must call setHighlightedRow afterwards,
// as handleListKey does.
void ColumnFilterMenu::refreshList()
{
    if (m_list) {
        const AppStrings& strings = AppStrings::of(this);
        m_filling = true;
        m_list->clear();
        for (const auto& option : m_model->visibleOptions()) {
            auto* item = new QListWidgetItem(option.label.isEmpty() ? strings(columnFilterMenuTexts::blank) : option.label, m_list);
            item->setData(Qt::UserRole, option.value);
            // Without the selectable flag a row can be current, for the keyboard, but never
            // selected; its tick is the only mark of choice.
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            item->setCheckState(m_model->isSelected(option.value) ? Qt::Checked : Qt::Unchecked);
            // Rows of 48 px let about four values show in the 200 px area.
            item->setSizeHint(QSize(0, 48));
        }
        m_filling = false;
    }
    refreshState();
}

// Maps the model's state to the widgets. While loading without options, the bar and the loading
// text show; after a failure the list and the empty text are both hidden and the error view takes
// their place; otherwise the list or the "no results" text shows.
void ColumnFilterMenu::refreshState()
{
    const bool ready = m_model->isReady();
    m_apply->setEnabled(ready);
    if (!m_list)
        return;
    const AppStrings& strings = AppStrings::of(this);
    m_selectAll->setEnabled(ready);
    m_loadingBar->setVisible(m_model->isLoading());
    m_errorView->setVisible(m_model->loadFailed());
    const bool empty = m_model->visibleOptions().isEmpty();
    m_list->setVisible(!m_model->loadFailed() && !empty);
    m_emptyText->setVisible(!m_model->loadFailed() && empty);
    m_emptyText->setText(strings(m_model->isLoading() ? commonTexts::loading : commonTexts::noResultsFound));
}

int ColumnFilterMenu::highlightedRow() const
{
    return m_list ? m_list->currentRow() : -1;
}

// Needs the value list to exist; it is called from the list's key handling. A row of -1 removes
// the highlight and does not scroll.
void ColumnFilterMenu::setHighlightedRow(int row)
{
    m_list->setCurrentRow(row);
    if (row < 0)
        return;
    // Only as far as brings the row into view: to its top when it is above, to its bottom when it
    // is below; an ease-out glide of 100 ms.
    QScrollBar* bar = m_list->verticalScrollBar();
    // The rectangle is relative to the viewport, so a negative top means above the view. With a
    // height of 200 and the bar at 0, row 4 spans 192 to 239 and the target is 0 + 239 + 1 - 200 =
    // 40; the 1 is there because bottom() is the last pixel inside.
    const QRect item = m_list->visualItemRect(m_list->item(row));
    const int viewHeight = m_list->viewport()->height();
    int target = bar->value();
    if (item.top() < 0)
        target = bar->value() + item.top();
    else if (item.bottom() >= viewHeight)
        target = bar->value() + item.bottom() + 1 - viewHeight;
    target = std::clamp(target, bar->minimum(), bar->maximum());
    if (target == bar->value())
        return;
    // One animation is created on first need and reused, with the menu as its owner.
    if (!m_scroll) {
        m_scroll = new QPropertyAnimation(bar, "value", this);
        m_scroll->setDuration(100);
        QEasingCurve easeOut(QEasingCurve::BezierSpline);
        easeOut.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
        m_scroll->setEasingCurve(easeOut);
    }
    // A key pressed during a glide stops it and starts again from where the bar is now, so a held
    // arrow key changes the goal without a jump.
    m_scroll->stop();
    m_scroll->setStartValue(bar->value());
    m_scroll->setEndValue(target);
    m_scroll->start();
}

bool ColumnFilterMenu::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true swallows the key; one that handleListKey declines goes on to the list as
    // usual.
    if (watched == m_list && event->type() == QEvent::KeyPress && handleListKey(static_cast<QKeyEvent*>(event)))
        return true;
    return QFrame::eventFilter(watched, event);
}

bool ColumnFilterMenu::handleListKey(QKeyEvent* event)
{
    const QList<ColumnFilterModel::Option>& options = m_model->visibleOptions();
    const int count = int(options.size());
    // Rows and options share one index, so when the counts differ no key is handled here, as `row`
    // could then point at another value or past the end.
    if (count == 0 || m_list->count() != count)
        return false;
    const int row = highlightedRow();
    switch (event->key()) {
    case Qt::Key_Down:
        // Without a highlight Down begins at the first row and Up at the last. At the ends the row
        // stays put: with 5 options, Down on row 4 gives min(5, 4) = 4.
        setHighlightedRow(row < 0 ? 0 : std::min(row + 1, count - 1));
        return true;
    case Qt::Key_Up:
        setHighlightedRow(row < 0 ? count - 1 : std::max(row - 1, 0));
        return true;
    case Qt::Key_Home:
        setHighlightedRow(0);
        return true;
    case Qt::Key_End:
        setHighlightedRow(count - 1);
        return true;
    case Qt::Key_Space:
        // A value without a label cannot be ticked with Space, though the key is still consumed.
        if (row >= 0 && !options[row].label.isEmpty()) {
            m_model->setSelected(options[row].value, !m_model->isSelected(options[row].value));
            refreshList();
            setHighlightedRow(row);
        }
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Only the highlighted value is sent, whatever is ticked. While the model is not ready the
        // key is consumed without effect.
        if (row >= 0 && m_model->isReady()) {
            if (m_options.onApply)
                m_options.onApply({options[row].value});
            emit closed();
        }
        return true;
    case Qt::Key_Escape:
        m_model->clearAll();
        refreshList();
        setHighlightedRow(-1);
        return true;
    case Qt::Key_A:
        // A plain A is left to the list.
        if (!(event->modifiers() & Qt::ControlModifier))
            return false;
        // Only the visible options are ticked, so a search narrows what Ctrl+A reaches; values
        // without a label are left out.
        for (const ColumnFilterModel::Option& option : options) {
            if (!option.label.isEmpty())
                m_model->setSelected(option.value, true);
        }
        refreshList();
        setHighlightedRow(row);
        return true;
    default:
        return false;
    }
}

// The model works out the result from its own state, so nothing is read from the rows. The
// callback runs before closed, whose receivers may take the menu away.
void ColumnFilterMenu::apply()
{
    if (m_options.onApply)
        m_options.onApply(m_model->applyResult());
    emit closed();
}

} // namespace quorvane
