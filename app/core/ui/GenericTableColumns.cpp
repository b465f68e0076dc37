// GenericTable's columns: which are hidden, their widths and the drag of their edges, and the zoom
// that scales them with the rows.

#include "core/ui/GenericTable.h"

#include "core/runtime/BackgroundTask.h"
#include "core/ui/TableZoom.h"

#include <QEvent>
#include <QFont>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QTableView>

#include <algorithm>
#include <cmath>
#include <utility>

namespace quorvane {

namespace {
// A column is never narrower than this (pixels at zoom 1.0).
double leastColumnWidth(const QString& columnId)
{
    // Only a fallback: leastDraggedWidth and leastStoredWidth ask the table's rules first and come
    // here when those give no value.
    if (columnId == u"status")
        return 75;
    if (columnId == u"actions")
        return 80;
    return 50;
}
} // namespace

bool GenericTable::isColumnHidden(const QString& columnId) const
{
    return hiddenColumns().contains(columnId);
}

QSet<QString> GenericTable::hiddenColumns() const
{
    // Stored ids that match no column are dropped. With columns name and status, a stored {old,
    // name} gives {name}, a stored {old} alone gives the default set, and an empty stored list
    // gives an empty set, so everything is shown.
    QSet<QString> hidden;
    for (const QString& id : m_state.hiddenColumns->value()) {
        if (columnIndex(id) >= 0)
            hidden.insert(id);
    }
    // A list that names only columns the table no longer has was stored by an older layout of
    // it: its own defaults apply, not "everything shown".
    if (hidden.isEmpty() && !m_state.hiddenColumns->value().isEmpty())
        return m_options.defaultHiddenColumns;
    return hidden;
}

void GenericTable::setColumnHidden(const QString& columnId, bool hidden)
{
    // Starts from the set in force, not the raw stored list. If the defaults applied until now,
    // they are written out together with this change, and ids of vanished columns are left behind.
    QSet<QString> next = hiddenColumns();
    if (hidden)
        next.insert(columnId);
    else
        next.remove(columnId);
    m_state.hiddenColumns->update(std::move(next));
}

void GenericTable::applyHiddenColumns()
{
    const QSet<QString> hidden = hiddenColumns();
    // The view's column 0 holds the check boxes, so table column i is view column i + 1. Both
    // states are set for every column, which is what brings a column back once its id leaves the
    // set.
    for (int i = 0; i < m_options.columns.size(); ++i)
        m_view->setColumnHidden(i + 1, hidden.contains(m_options.columns[i].id));
}

double GenericTable::columnWidth(const QString& columnId) const
{
    // Widths here are at zoom 1.0; callers multiply by zoom(). The first source that knows the
    // column wins: the live width of a running drag, the stored width, the table's default, then
    // 100.
    double width = 100;
    if (m_state.resizing && m_state.liveWidths.contains(columnId))
        width = m_state.liveWidths.value(columnId);
    else if (m_state.columnWidths->value().contains(columnId))
        width = m_state.columnWidths->value().value(columnId);
    else if (m_options.defaultColumnWidths.contains(columnId))
        width = m_options.defaultColumnWidths.value(columnId);
    // The lower limit follows the source of the width: a live width uses the drag limit, anything
    // else the stored one. A status column stored at 60 comes out as 75 when the rules give no
    // limit of their own.
    return std::max(width, m_state.resizing && m_state.liveWidths.contains(columnId) ? leastDraggedWidth(columnId) : leastStoredWidth(columnId));
}

double GenericTable::leastDraggedWidth(const QString& columnId) const
{
    // A value from the rules replaces the built-in limit even when it is smaller.
    return m_options.rules->leastDraggedWidth(columnId).value_or(leastColumnWidth(columnId));
}

double GenericTable::leastStoredWidth(const QString& columnId) const
{
    return m_options.rules->leastStoredWidth(columnId).value_or(leastColumnWidth(columnId));
}

void GenericTable::startColumnResize(const QString& columnId)
{
    m_state.resizing = true;
    // Must be emptied before the loop: with resizing set, columnWidth prefers a live width, so an
    // entry left from an earlier drag would be copied instead of the stored width.
    m_state.liveWidths.clear();
    // Takes every column, not just the dragged one, so endColumnResize later stores a width for
    // all of them.
    for (const GenericTableColumn& column : m_options.columns)
        m_state.liveWidths.insert(column.id, columnWidth(column.id));
    Q_UNUSED(columnId);
}

void GenericTable::updateColumnResize(const QString& columnId, double width)
{
    if (!m_state.resizing)
        return;
    // The width is in zoom 1.0 pixels, the same unit as the limits and the live widths.
    if (width >= leastDraggedWidth(columnId)) {
        m_state.liveWidths.insert(columnId, width);
        return;
    }
    // Too narrow: the edge stays where it last was allowed.
    m_applyingZoom = true;
    // Puts the view back to the last allowed width. With 80 as the live width and zoom 1.5, the
    // column is set to 120 px. The flag around the call marks this as a width set by the table
    // itself, as in applyZoom.
    m_view->setColumnWidth(columnIndex(columnId) + 1, int(std::lround(m_state.liveWidths.value(columnId, 100) * zoom())));
    m_applyingZoom = false;
}

void GenericTable::endColumnResize()
{
    if (!m_state.resizing)
        return;
    // The live widths are taken out and the flag cleared before anything is stored, so a
    // columnWidth call made while the widths are being written no longer sees the drag.
    const QHash<QString, double> live = std::exchange(m_state.liveWidths, {});
    m_state.resizing = false;
    // The stored limit may be higher than the drag limit, so a width that was allowed during the
    // drag can still grow here.
    for (auto it = live.cbegin(); it != live.cend(); ++it)
        m_state.columnWidths->setWidth(it.key(), std::max(it.value(), leastStoredWidth(it.key())));
}

bool GenericTable::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        // A key that handleKey takes stops here; any other goes on to the view.
        if (handleKey(static_cast<QKeyEvent*>(event)))
            return true;
        return QWidget::eventFilter(watched, event);
    }
    if (watched == m_view->viewport()) {
        // Remembers the modifier keys of the latest press or release over the rows. The event
        // itself is passed on.
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)
            m_pointerModifiers = static_cast<QMouseEvent*>(event)->modifiers();
        return QWidget::eventFilter(watched, event);
    }
    QHeaderView* header = m_view->horizontalHeader();
    if (watched != header->viewport())
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress) {
        // The edge under the pointer: within the grip margin of a section's right side, or of the
        // left side of the next one (as the header itself finds it).
        const int x = static_cast<QMouseEvent*>(event)->position().toPoint().x();
        const int grip = header->style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, header);
        m_dragSection = -1;
        // Starts at 1 because the check box column has no edge to drag. There is no break, so the
        // last matching edge wins. With a grip of 4 and an edge at 200, x = 197 matches and x =
        // 205 does not.
        for (int section = 1; section < header->count(); ++section) {
            if (header->isSectionHidden(section))
                continue;
            const int right = header->sectionViewportPosition(section) + header->sectionSize(section);
            if (std::abs(x - right) <= grip)
                m_dragSection = section;
        }
    } else if (event->type() == QEvent::MouseButtonRelease) {
        m_dragSection = -1;
        // Returns at once when no drag is running, so a plain click on the header stores nothing.
        endColumnResize();
    } else if (event->type() == QEvent::MouseMove) {
        const int section = header->logicalIndexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        // Acts only when the pointer enters another section; otherwise each small move would ask
        // for the preload again.
        if (section != m_hoveredSection) {
            m_hoveredSection = section;
            const QString id = section > 0 ? m_options.columns[section - 1].id : QString();
            // logicalIndexAt gives -1 beyond the last section and 0 for the check boxes, so
            // section > 0 has to guard the column lookup as well as the preload.
            if (section > 0 && m_options.filterable && !m_options.dateRangeColumns.contains(id)
                && !m_options.filterOptions.contains(id)) {
                startOwnedTask(this, u"tableFilterPreload"_qs, [this] { return preloadFilterOptions(); });
            }
        }
    } else if (event->type() == QEvent::Leave) {
        // Forgetting the section makes the next entry count as new, even into the same column.
        m_hoveredSection = -1;
    } else if (event->type() == QEvent::Resize) {
        placeSelectAll();
    }
    return QWidget::eventFilter(watched, event);
}

void GenericTable::setZoom(double zoom, bool store)
{
    // The zoom is stored only if the caller asks for it and the table has a zoom key or a given
    // holder. Otherwise it is just previewed.
    if (store && (!m_options.zoomKey.isEmpty() || m_options.holders.zoom))
        m_zoomStore->setZoom(zoom);
    else
        m_zoomStore->previewZoom(zoom);
}

void GenericTable::applyZoom()
{
    m_applyingZoom = true;
    if (std::abs(zoom() - 1.0) < 0.001) {
        m_view->setFont(QFont()); // follows the screen's font again
    } else {
        // Scales the table's own font, not the view's, so repeated calls do not add up. A 12 px
        // font at zoom 1.25 gives 15 px each time.
        QFont scaled = font();
        // pixelSize() is -1 for a font sized in points, so each kind is scaled in its own unit.
        if (scaled.pixelSize() > 0)
            scaled.setPixelSize(std::max(1, int(std::lround(scaled.pixelSize() * zoom()))));
        else
            scaled.setPointSizeF(scaled.pointSizeF() * zoom());
        m_view->setFont(scaled);
    }
    m_view->verticalHeader()->setDefaultSectionSize(int(std::lround(m_options.rowHeight * zoom())));
    m_view->setColumnWidth(0, int(std::lround(kCheckColumnWidth * zoom())));
    // Only the view gets scaled widths, and columnWidth stays at zoom 1.0: a width of 100 shows as
    // 125 px at zoom 1.25.
    for (int i = 0; i < m_options.columns.size(); ++i) {
        m_view->setColumnWidth(i + 1, int(std::lround(columnWidth(m_options.columns[i].id) * zoom())));
    }
    if (m_zoomControl)
        m_zoomControl->setZoom(zoom());
    m_applyingZoom = false;
}

} // namespace quorvane
