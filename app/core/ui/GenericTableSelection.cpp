// GenericTable's selection and keyboard: the rows' check boxes, the select-all box and the focused row.

#include "core/ui/GenericTable.h"

#include "core/ui/GenericTableModel.h"
#include "core/ui/TableHeaderView.h"
#include "core/ui/ThemeAccess.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTableView>

#include <algorithm>
#include <utility>

namespace quorvane {

QSet<QString> GenericTable::selectedIds() const
{
    return m_model->selected();
}

void GenericTable::setSelectedIds(const QSet<QString>& ids)
{
    m_model->setSelected(ids);
    updateSelectAll();
}

void GenericTable::toggleSelectAll()
{
    m_state.selectionAnchor.reset();
    QSet<QString> shown;
    bool anySelected = false;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QString id = m_model->idAt(row);
        if (id.isEmpty())
            continue;
        shown.insert(id);
        anySelected = anySelected || m_model->selected().contains(id);
    }
    if (m_options.ownerSelectsAll) {
        emit selectAllRequested(shown, !anySelected);
        updateSelectAll();
        return;
    }
    QSet<QString> next = m_model->selected();
    if (anySelected)
        next.subtract(shown);
    else
        next.unite(shown);
    publishSelection(std::move(next));
}

void GenericTable::updateSelectAll()
{
    // Ticked while there are selectable shown rows and every one of them is selected.
    bool all = false;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QString id = m_model->idAt(row);
        if (id.isEmpty())
            continue;
        all = m_model->selected().contains(id);
        if (!all)
            break;
    }
    m_selectAll->setChecked(all);
    m_selectAll->setEnabled(m_model->rowCount() > 0);
}

void GenericTable::placeSelectAll()
{
    const QHeaderView* header = m_view->horizontalHeader();
    const QSize box = m_selectAll->sizeHint();
    // The header's box stands over the rows' boxes: its square where the style draws a row's tick
    // in the same column (the header's viewport and the rows' share their left edge).
    const QRect rowTick = itemViewCheckRect(*m_view,
        QRect(header->sectionViewportPosition(0), 0, header->sectionSize(0), m_view->verticalHeader()->defaultSectionSize()));
    QStyleOptionButton own;
    own.initFrom(m_selectAll);
    own.rect = QRect(QPoint(0, 0), box);
    const QRect ownTick = m_selectAll->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &own, m_selectAll);
    const int x = rowTick.left() - ownTick.left();
    m_selectAll->setGeometry(x, (header->height() - box.height()) / 2, box.width(), box.height());
}

void GenericTable::toggleRowSelection(int index, bool ticked)
{
    if (index < 0 || index >= m_model->rowCount() || m_model->idAt(index).isEmpty())
        return;
    QSet<QString> next = m_model->selected();
    const bool shift = (m_pointerModifiers | QGuiApplication::keyboardModifiers()) & Qt::ShiftModifier;
    const int anchor = shift && m_state.selectionAnchor ? *m_state.selectionAnchor : index;
    for (int row = std::min(anchor, index); row <= std::max(anchor, index) && row < m_model->rowCount(); ++row) {
        const QString id = m_model->idAt(row);
        if (id.isEmpty())
            continue;
        if (ticked)
            next.insert(id);
        else
            next.remove(id);
    }
    m_state.selectionAnchor = index;
    publishSelection(std::move(next));
}

void GenericTable::selectAllVisible()
{
    QSet<QString> ids;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (const QString id = m_model->idAt(row); !id.isEmpty())
            ids.insert(id);
    }
    if (m_options.ownerSelectsAll) {
        emit selectAllRequested(ids, true);
        return;
    }
    publishSelection(std::move(ids));
}

void GenericTable::publishSelection(QSet<QString> ids)
{
    m_model->setSelected(ids);
    updateSelectAll();
    emit selectionChanged(ids);
}

void GenericTable::setFocusedIndex(int index)
{
    m_state.focusedIndex = index;
    QItemSelectionModel* selection = m_view->selectionModel();
    if (index < 0) {
        selection->clear();
        return;
    }
    int column = 1;
    while (column < m_model->columnCount() && m_view->isColumnHidden(column))
        ++column;
    const QModelIndex cell = m_model->index(index, std::min(column, m_model->columnCount() - 1));
    selection->setCurrentIndex(cell, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_view->scrollTo(cell);
}

bool GenericTable::handleKey(QKeyEvent* event)
{
    const int count = m_model->rowCount();
    if (count == 0)
        return false;
    const int focused = m_state.focusedIndex;
    const bool valid = focused >= 0 && focused < count;
    switch (event->key()) {
    case Qt::Key_Up:
        if (focused > 0 || focused == -1)
            setFocusedIndex(focused == -1 ? count - 1 : focused - 1);
        return true;
    case Qt::Key_Down:
        if (focused < count - 1)
            setFocusedIndex(focused + 1);
        return true;
    case Qt::Key_Home:
        setFocusedIndex(0);
        return true;
    case Qt::Key_End:
        setFocusedIndex(count - 1);
        return true;
    case Qt::Key_Space:
        if (valid && !m_model->idAt(focused).isEmpty()) {
            QSet<QString> next = m_model->selected();
            const QString id = m_model->idAt(focused);
            if (!next.remove(id))
                next.insert(id);
            publishSelection(std::move(next));
        }
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (valid)
            emit rowViewRequested(m_model->idAt(focused));
        return true;
    case Qt::Key_Escape:
        publishSelection({});
        setFocusedIndex(-1);
        return true;
    case Qt::Key_A:
        if (!(event->modifiers() & Qt::ControlModifier))
            return false;
        selectAllVisible();
        return true;
    default:
        return false;
    }
}

void GenericTable::setHighlightedId(const std::optional<QString>& id)
{
    m_model->setHighlight(id, withAlpha(themeOf(this).scheme.primary, 0.16));
}

} // namespace quorvane
