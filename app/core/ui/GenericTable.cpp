#include "core/ui/GenericTable.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/Json.h"
#include "core/shell/AppStrings.h"

#include <QAbstractTableModel>
#include <QDebug>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QStackedLayout>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>

namespace quorvane {

namespace {
constexpr TextPair kNoMatches{"No items match the current filters", "Няма елементи, отговарящи на филтрите"};
constexpr TextPair kView{"View", "Преглед"};
constexpr TextPair kEdit{"Edit", "Редактирай"};
constexpr TextPair kDelete{"Delete", "Изтрий"};
constexpr TextPair kColumns{"Columns", "Колони"};
} // namespace

// Column 0 holds the selection check boxes; column i + 1 is the table's column i.
class GenericTableModel : public QAbstractTableModel {
public:
    GenericTableModel(const QList<GenericTableColumn>& columns, QObject* parent) : QAbstractTableModel(parent), m_columns(columns) {}

    void setRows(GenericTableRows rows)
    {
        beginResetModel();
        m_rows = std::move(rows);
        m_order.resize(std::size_t(std::max(0, m_rows.count)));
        std::iota(m_order.begin(), m_order.end(), 0);
        QSet<QString> kept;
        for (int i = 0; i < m_rows.count; ++i) {
            if (m_selected.contains(m_rows.id(i)))
                kept.insert(m_rows.id(i));
        }
        m_selected = kept;
        applySort();
        endResetModel();
    }
    void sortBy(std::optional<QString> column, bool ascending)
    {
        beginResetModel();
        m_sortColumn = std::move(column);
        m_ascending = ascending;
        std::iota(m_order.begin(), m_order.end(), 0);
        applySort();
        endResetModel();
    }
    void setLanguage(Language language)
    {
        m_language = language;
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_order.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_columns.size()) + 1; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        const int row = m_order[std::size_t(index.row())];
        if (index.column() == 0)
            return role == Qt::CheckStateRole ? QVariant(m_selected.contains(m_rows.id(row)) ? Qt::Checked : Qt::Unchecked) : QVariant();
        const GenericTableColumn& column = m_columns[index.column() - 1];
        switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            return m_rows.text(row, column.id);
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(column.alignment | Qt::AlignVCenter);
        case Qt::ForegroundRole:
            if (m_rows.textColor) {
                const QColor color = m_rows.textColor(row, column.id);
                if (color.isValid())
                    return color;
            }
            return {};
        default:
            return {};
        }
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (!index.isValid() || index.column() != 0 || role != Qt::CheckStateRole)
            return false;
        const QString id = idAt(index.row());
        if (value.toInt() == Qt::Checked)
            m_selected.insert(id);
        else
            m_selected.remove(id);
        emit dataChanged(index, index, {Qt::CheckStateRole});
        selectionEdited();
        return true;
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (index.column() == 0)
            flags |= Qt::ItemIsUserCheckable;
        return flags;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section == 0)
            return {};
        return m_columns[section - 1].label.pick(m_language);
    }

    QString idAt(int shownRow) const { return m_rows.id(m_order[std::size_t(shownRow)]); }
    const QSet<QString>& selected() const { return m_selected; }
    void setSelected(QSet<QString> ids)
    {
        m_selected = std::move(ids);
        if (rowCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::CheckStateRole});
    }
    const std::optional<QString>& sortColumn() const { return m_sortColumn; }
    bool ascending() const { return m_ascending; }

    std::function<void()> onSelectionEdited;

private:
    void selectionEdited()
    {
        if (onSelectionEdited)
            onSelectionEdited();
    }
    void applySort()
    {
        if (!m_sortColumn || m_rows.count == 0)
            return;
        const QString column = *m_sortColumn;
        const auto key = [&](int row) { return m_rows.sortKey ? m_rows.sortKey(row, column) : m_rows.text(row, column); };
        std::vector<QString> keys(std::size_t(m_rows.count));
        for (int i = 0; i < m_rows.count; ++i)
            keys[std::size_t(i)] = key(i);
        std::stable_sort(m_order.begin(), m_order.end(), [&](int a, int b) {
            const int c = QString::localeAwareCompare(keys[std::size_t(a)], keys[std::size_t(b)]);
            return m_ascending ? c < 0 : c > 0;
        });
    }

    QList<GenericTableColumn> m_columns;
    GenericTableRows m_rows;
    std::vector<int> m_order;
    QSet<QString> m_selected;
    std::optional<QString> m_sortColumn;
    bool m_ascending = true;
    Language m_language = Language::english;
};

GenericTable::GenericTable(Options options, QWidget* parent)
    : QWidget(parent), m_options(std::move(options)), m_hidden(m_options.defaultHiddenColumns)
{
    setObjectName(m_options.tableId);
    m_model = std::make_unique<GenericTableModel>(m_options.columns, nullptr);
    m_model->onSelectionEdited = [this] { emit selectionChanged(m_model->selected()); };

    auto* stack = new QStackedLayout(this);
    stack->setStackingMode(QStackedLayout::StackAll);
    m_view = new QTableView;
    m_view->setObjectName(m_options.tableId + QStringLiteral("View"));
    m_view->setModel(m_model.get());
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setAlternatingRowColors(true);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    m_view->verticalHeader()->hide();
    m_view->horizontalHeader()->setSectionsMovable(false);
    m_view->horizontalHeader()->setStretchLastSection(true);
    m_view->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    m_view->horizontalHeader()->setSortIndicatorShown(m_options.sortable);
    m_view->horizontalHeader()->setSectionsClickable(m_options.sortable);
    m_view->setColumnWidth(0, 36);
    for (int i = 0; i < m_options.columns.size(); ++i) {
        const GenericTableColumn& column = m_options.columns[i];
        m_view->setColumnWidth(i + 1, m_options.defaultColumnWidths.value(column.id, 140));
        m_view->setColumnHidden(i + 1, m_hidden.contains(column.id));
    }
    m_empty = new QLabel;
    m_empty->setObjectName(m_options.tableId + QStringLiteral("Empty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setAttribute(Qt::WA_TransparentForMouseEvents);
    stack->addWidget(m_empty);
    stack->addWidget(m_view);

    connect(m_view, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid() && index.column() > 0)
            emit rowViewRequested(m_model->idAt(index.row()));
    });
    connect(m_view, &QTableView::activated, this, [this](const QModelIndex& index) {
        if (index.isValid() && index.column() > 0)
            emit rowViewRequested(m_model->idAt(index.row()));
    });
    connect(m_view, &QWidget::customContextMenuRequested, this, &GenericTable::showRowMenu);
    connect(m_view->horizontalHeader(), &QWidget::customContextMenuRequested, this, &GenericTable::showHeaderMenu);
    connect(m_view->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (!m_options.sortable || section == 0)
            return;
        const QString id = m_options.columns[section - 1].id;
        const bool ascending = m_model->sortColumn() == id ? !m_model->ascending() : true;
        sortBy(id, ascending);
        storeSettings();
    });
    connect(m_view->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int, int, int) { storeSettings(); });
    retranslate();
    updateEmptyState();
}

GenericTable::~GenericTable()
{
    m_view->setModel(nullptr);
}

void GenericTable::setRows(GenericTableRows rows)
{
    m_model->setRows(std::move(rows));
    updateEmptyState();
}

QSet<QString> GenericTable::selectedIds() const
{
    return m_model->selected();
}

void GenericTable::setSelectedIds(const QSet<QString>& ids)
{
    m_model->setSelected(ids);
}

bool GenericTable::isColumnHidden(const QString& columnId) const
{
    return m_hidden.contains(columnId);
}

void GenericTable::setColumnHidden(const QString& columnId, bool hidden)
{
    for (int i = 0; i < m_options.columns.size(); ++i) {
        if (m_options.columns[i].id == columnId)
            m_view->setColumnHidden(i + 1, hidden);
    }
    if (hidden)
        m_hidden.insert(columnId);
    else
        m_hidden.remove(columnId);
    storeSettings();
}

void GenericTable::sortBy(const std::optional<QString>& columnId, bool ascending)
{
    m_model->sortBy(columnId, ascending);
    int section = -1;
    for (int i = 0; columnId && i < m_options.columns.size(); ++i) {
        if (m_options.columns[i].id == *columnId)
            section = i + 1;
    }
    m_view->horizontalHeader()->setSortIndicator(section, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

QStringList GenericTable::shownIds() const
{
    QStringList ids;
    for (int i = 0; i < m_model->rowCount(); ++i)
        ids.append(m_model->idAt(i));
    return ids;
}

QCoro::Task<void> GenericTable::loadSettings()
{
    if (!m_options.preferences)
        co_return;
    QPointer<GenericTable> self(this);
    try {
        const std::shared_ptr<PreferenceStore> store = co_await m_options.preferences();
        if (!self)
            co_return;
        m_loadingSettings = true;
        if (const auto widths = store->readString(m_options.tableId + QStringLiteral("_column_widths"))) {
            const Json json = Json::parse(widths->toStdString());
            for (int i = 0; i < m_options.columns.size(); ++i) {
                const auto it = json.find(m_options.columns[i].id.toStdString());
                if (it != json.end() && it->is_number())
                    m_view->setColumnWidth(i + 1, std::max(40, it->get<int>()));
            }
        }
        if (const auto hidden = store->readString(m_options.tableId + QStringLiteral("_column_visibility"))) {
            const Json json = Json::parse(hidden->toStdString());
            QSet<QString> ids;
            for (const Json& id : json) {
                if (id.is_string())
                    ids.insert(QString::fromStdString(id.get<std::string>()));
            }
            m_hidden = ids;
            for (int i = 0; i < m_options.columns.size(); ++i)
                m_view->setColumnHidden(i + 1, m_hidden.contains(m_options.columns[i].id));
        }
        if (m_options.persistSort) {
            if (const auto sort = store->readString(m_options.tableId + QStringLiteral("_sort"))) {
                const Json json = Json::parse(sort->toStdString());
                if (json.is_object() && json.value("column", Json()).is_string())
                    sortBy(QString::fromStdString(json["column"].get<std::string>()), json.value("ascending", true));
            }
        }
        m_loadingSettings = false;
    } catch (const std::exception& error) {
        if (self)
            m_loadingSettings = false;
        qDebug().noquote() << "Column preferences could not be loaded: " + QString::fromUtf8(error.what());
    }
}

void GenericTable::storeSettings()
{
    if (m_loadingSettings || !m_options.preferences)
        return;
    Json widths = Json::object();
    for (int i = 0; i < m_options.columns.size(); ++i) {
        if (!m_view->isColumnHidden(i + 1))
            widths[m_options.columns[i].id.toStdString()] = m_view->columnWidth(i + 1);
    }
    QStringList hiddenList(m_hidden.begin(), m_hidden.end());
    hiddenList.sort();
    Json hidden = Json::array();
    for (const QString& id : hiddenList)
        hidden.push_back(id.toStdString());
    Json sort = Json::object();
    if (m_model->sortColumn())
        sort["column"] = m_model->sortColumn()->toStdString();
    sort["ascending"] = m_model->ascending();
    const QString prefix = m_options.tableId;
    const bool persistSort = m_options.persistSort;
    startOwnedTask(this, QStringLiteral("tableSettings"), [preferences = m_options.preferences, prefix, widths, hidden, sort,
                                                             persistSort]() -> QCoro::Task<void> {
        const std::shared_ptr<PreferenceStore> store = co_await preferences();
        store->writeString(prefix + QStringLiteral("_column_widths"), QString::fromStdString(widths.dump()));
        store->writeString(prefix + QStringLiteral("_column_visibility"), QString::fromStdString(hidden.dump()));
        if (persistSort)
            store->writeString(prefix + QStringLiteral("_sort"), QString::fromStdString(sort.dump()));
    });
}

void GenericTable::showRowMenu(const QPoint& position)
{
    const QModelIndex index = m_view->indexAt(position);
    if (!index.isValid())
        return;
    const QString id = m_model->idAt(index.row());
    const AppStrings& strings = AppStrings::of(this);
    auto* menu = new QMenu(this);
    menu->setObjectName(m_options.tableId + QStringLiteral("RowMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(strings(kView), this, [this, id] { emit rowViewRequested(id); });
    menu->addAction(strings(kEdit), this, [this, id] { emit rowEditRequested(id); });
    menu->addAction(strings(kDelete), this, [this, id] { emit rowDeleteRequested(id); });
    menu->popup(m_view->viewport()->mapToGlobal(position));
}

void GenericTable::showHeaderMenu(const QPoint& position)
{
    const AppStrings& strings = AppStrings::of(this);
    auto* menu = new QMenu(this);
    menu->setObjectName(m_options.tableId + QStringLiteral("ColumnsMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addSection(strings(kColumns));
    for (const GenericTableColumn& column : m_options.columns) {
        QAction* action = menu->addAction(strings(column.label));
        action->setCheckable(true);
        action->setChecked(!m_hidden.contains(column.id));
        connect(action, &QAction::toggled, this, [this, id = column.id](bool shown) { setColumnHidden(id, !shown); });
    }
    menu->popup(m_view->horizontalHeader()->mapToGlobal(position));
}

void GenericTable::updateEmptyState()
{
    const bool empty = m_model->rowCount() == 0;
    m_empty->setVisible(empty);
    if (empty)
        m_empty->raise();
}

void GenericTable::retranslate()
{
    const AppStrings& strings = AppStrings::of(this);
    m_empty->setText(strings(kNoMatches));
    m_model->setLanguage(strings.language());
}

void GenericTable::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

} // namespace quorvane
