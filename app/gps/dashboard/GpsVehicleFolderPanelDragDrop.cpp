/*
 * Turns mouse events on the panel's rows, folder handles and sections into drags, and completed
 * drops into vehicle moves or a new folder order. One event filter serves both ends: it starts a
 * drag from a row or a handle, and it judges and receives drags over a section. The two kinds of
 * drag are told apart by their payload format, which carries vehicle keys or one folder id as
 * UTF-8 text. What a drop changes is worked out from the currently loaded groups and vehicles,
 * both while hovering and again at the drop, so the payload holds identities and no vehicle data.
 */
#include "gps/dashboard/GpsVehicleFolderPanel.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/ui/MessageHost.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "gps/accounts/GpsVehicleMerge.h"
#include "gps/dashboard/GpsDashboardVehicles.h"
#include "gps/folders/GpsFolderGroups.h"
#include "gps/logic/vehicle/GpsVehicleRules.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>

#include <algorithm>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

// The vehicle panel's drags and drops: a row (or the ticked rows) dragged onto a folder's section,
// and a folder dragged by its handle to another place.

namespace {

constexpr TextPair kMoveHere{"Move here", "Премести тук"};
// Joined around a number, so the inner spaces matter: three dragged vehicles read "Move 3 here".
constexpr TextPair kMoveCountLead{"Move ", "Премести "};
constexpr TextPair kMoveCountEnd{" here", " тук"};
constexpr TextPair kCouldNotReorder{"Could not reorder folders", "Папките не могат да бъдат пренаредени"};

const QString kDragFormat = u"application/x-quorvane-gps-vehicles"_s;
const QString kFolderDragFormat = u"application/x-quorvane-gps-folder"_s;

} // namespace

// An empty result means the row cannot be dragged, which is how eventFilter reads it. That covers
// a key that is no longer in the list as well as an unticked row in selection mode.
QList<GpsVehicle> GpsVehicleFolderPanel::dragVehicles(const QString& key) const
{
    QList<GpsVehicle> out;
    if (!m_selectionMode) {
        if (const std::optional<GpsVehicle> vehicle = findGpsVehicleByKey(m_vehicles, key))
            out.append(*vehicle);
        return out;
    }
    if (!m_selectedKeys.contains(key))
        return out;
    // Walking the vehicle list rather than the set gives a stable order, since a QSet has none,
    // and drops ticked keys whose vehicle has gone.
    for (const GpsVehicle& vehicle : m_vehicles)
        if (m_selectedKeys.contains(gpsVehicleKey(vehicle)))
            out.append(vehicle);
    return out;
}

// Sorts watched widgets by object name first, then by the "sectionId" property. Presses and short
// movements are only noted and passed on, so ordinary clicks still reach the widget; true is
// returned once an event has been used up here.
bool GpsVehicleFolderPanel::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return QWidget::eventFilter(watched, event);
    if (widget->objectName() == u"gpsVehicleRow"_s) {
        if (event->type() == QEvent::ContextMenu) {
            showRowMenu(widget, widget->property("vehicleKey").toString());
            return true;
        }
        if (event->type() == QEvent::MouseButtonPress)
            m_dragStart = static_cast<QMouseEvent*>(event)->position().toPoint();
        if (event->type() == QEvent::MouseMove && (static_cast<QMouseEvent*>(event)->buttons() & Qt::LeftButton)) {
            const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
            const QString key = widget->property("vehicleKey").toString();
            const QList<GpsVehicle> dragged = dragVehicles(key);
            QStringList keys;
            for (const GpsVehicle& vehicle : dragged)
                keys.append(gpsVehicleKey(vehicle));
            // Nothing to carry, or one of them still moving: the row does not drag.
            const bool movable = !keys.isEmpty() && std::ranges::none_of(keys, [this](const QString& k) { return m_pendingKeys.contains(k); });
            // A press becomes a drag only after the platform's start distance, measured in the
            // row's own coordinates from the press. One pending vehicle holds back the whole
            // selection, not just itself.
            if ((at - m_dragStart).manhattanLength() >= QApplication::startDragDistance() && movable) {
                auto* data = new QMimeData;
                // Keys are separated by newlines, and the drop side splits on the same character,
                // so a key must not contain one.
                data->setData(kDragFormat, keys.join(u'\n').toUtf8());
                // The drag takes ownership of the data and Qt disposes of the drag after it ends,
                // so neither is deleted here.
                auto* drag = new QDrag(widget);
                drag->setMimeData(data);
                drag->setPixmap(widget->grab());
                // Blocks until the drag ends while events keep being delivered, so the drop on a
                // section of this panel is handled in this same filter before the call returns.
                drag->exec(Qt::MoveAction);
                return true;
            }
        }
        return QWidget::eventFilter(watched, event);
    }
    if (widget->objectName().startsWith(kReorderHandlePrefix)) {
        if (event->type() == QEvent::MouseButtonPress)
            m_dragStart = static_cast<QMouseEvent*>(event)->position().toPoint();
        if (event->type() == QEvent::MouseMove && (static_cast<QMouseEvent*>(event)->buttons() & Qt::LeftButton)
            && (static_cast<QMouseEvent*>(event)->position().toPoint() - m_dragStart).manhattanLength() >= QApplication::startDragDistance()) {
            auto* data = new QMimeData;
            data->setData(kFolderDragFormat, widget->property("folderId").toString().toUtf8());
            auto* drag = new QDrag(widget);
            drag->setMimeData(data);
            // Drawn lifted: the section's own picture.
            for (QWidget* up = widget; up; up = up->parentWidget())
                if (up->property("sectionId").isValid()) {
                    // The nearest ancestor carrying a section id supplies the picture; the handle
                    // itself is too small to show what is moving.
                    drag->setPixmap(up->grab());
                    break;
                }
            drag->exec(Qt::MoveAction);
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }
    const QVariant section = widget->property("sectionId");
    if (!section.isValid())
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both event types.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (drag->mimeData()->hasFormat(kDragFormat)) {
            // Taken only where some dragged vehicle would move; the section says so meanwhile.
            const QStringList keys = QString::fromUtf8(drag->mimeData()->data(kDragFormat)).split(u'\n', Qt::SkipEmptyParts);
            if (vehiclesToDrop(section.toString(), keys).isEmpty()) {
                drag->ignore();
                showDropTarget(std::nullopt, 0);
            } else {
                drag->acceptProposedAction();
                showDropTarget(section.toString(), int(keys.size()));
            }
            return true;
        }
        if (drag->mimeData()->hasFormat(kFolderDragFormat)) {
            // Unassigned is not a folder and has no place in the order, and a filtered list does
            // not show every place. A folder over its own section is accepted here, but the drop
            // then changes nothing.
            if (section.toString() != kUnassignedId && m_search->text().isEmpty())
                drag->acceptProposedAction();
            else
                drag->ignore();
            return true;
        }
    }
    if (event->type() == QEvent::DragLeave) {
        showDropTarget(std::nullopt, 0);
        return true;
    }
    if (event->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        // Qt sends no DragLeave when a drag ends in a drop, so the highlight has to be cleared
        // here.
        showDropTarget(std::nullopt, 0);
        if (drop->mimeData()->hasFormat(kDragFormat)) {
            drop->acceptProposedAction();
            dropOn(section.toString(), QString::fromUtf8(drop->mimeData()->data(kDragFormat)).split(u'\n', Qt::SkipEmptyParts));
            return true;
        }
        if (drop->mimeData()->hasFormat(kFolderDragFormat) && section.toString() != kUnassignedId) {
            drop->acceptProposedAction();
            reorderFolderOnto(QString::fromUtf8(drop->mimeData()->data(kFolderDragFormat)), section.toString());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Follows the order of the vehicle list, not of the keys, and ignores unknown or repeated keys.
// With A, B and C dragged onto a folder that already holds A while B is still moving, only C is
// returned.
QList<GpsVehicle> GpsVehicleFolderPanel::vehiclesToDrop(const QString& sectionId, const QStringList& keys) const
{
    const auto* groups = loadedGroups();
    if (!groups)
        return {};
    const GpsFolderWithVehicles* target = nullptr;
    for (const GpsFolderWithVehicles& group : *groups)
        if (group.folder.id == sectionId)
            target = &group;
    // An id that is neither a loaded folder nor Unassigned, such as a folder removed during the
    // drag, takes nothing.
    if (!target && sectionId != kUnassignedId)
        return {};
    QList<GpsVehicle> moving;
    for (const GpsVehicle& vehicle : m_vehicles) {
        const QString key = gpsVehicleKey(vehicle);
        if (!keys.contains(key) || m_pendingKeys.contains(key))
            continue;
        // Into a folder: those not in it yet; to Unassigned: those in some folder.
        const bool inSome = std::ranges::any_of(*groups, [&](const GpsFolderWithVehicles& g) { return gpsVehicleInFolder(vehicle, g); });
        if (target ? !gpsVehicleInFolder(vehicle, *target) : inSome)
            moving.append(vehicle);
    }
    return moving;
}

void GpsVehicleFolderPanel::dropOn(const QString& sectionId, const QStringList& keys)
{
    // Asked again at the drop because a move may have started or the groups changed since the last
    // hover.
    const QList<GpsVehicle> moving = vehiclesToDrop(sectionId, keys);
    if (moving.isEmpty())
        return;
    std::optional<QString> targetId;
    if (sectionId != kUnassignedId)
        targetId = sectionId;
    moveVehiclesWithFeedback(moving, folderName(targetId), targetId);
}

void GpsVehicleFolderPanel::showDropTarget(const std::optional<QString>& sectionId, int draggedCount)
{
    // DragMove arrives repeatedly over the same section; without this check each one would restyle
    // every section.
    if (m_dropTargetId == sectionId && m_dropCount == draggedCount)
        return;
    m_dropTargetId = sectionId;
    m_dropCount = draggedCount;
    const AppStrings& s = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    // One pass both lights the new section and restores the previous one. QLabel is also a QFrame,
    // so labels turn up here and are skipped for lack of a section id.
    for (QFrame* frame : m_body->findChildren<QFrame*>()) {
        const QVariant id = frame->property("sectionId");
        // Sections of an earlier build wait for their deletion without a name.
        if (!id.isValid() || frame->objectName().isEmpty())
            continue;
        const bool on = sectionId && *sectionId == id.toString();
        const QString border = on ? u"2px solid "_s + cssColor(theme.scheme.primary) : frame->property("restingBorder").toString();
        // The selector names this one frame, so the border does not spread to the frames and
        // labels inside it.
        frame->setStyleSheet(u"QFrame#"_s + frame->objectName() + u" { border: "_s + border + u"; border-radius: 8px; }"_s);
        if (QLabel* count = frame->findChild<QLabel*>(u"gpsFolderCount"_s)) {
            // The whole payload counts, also vehicles that would not move.
            const QString hover = draggedCount == 1 ? s(kMoveHere) : s(kMoveCountLead) + QString::number(draggedCount) + s(kMoveCountEnd);
            setLabelText(count, on ? hover : QString::number(count->property("listedCount").toInt()));
            count->setStyleSheet(on ? u"font-weight: 600; color: "_s + cssColor(theme.scheme.primary) + u';'
                                    : u"color: "_s + cssColor(theme.scheme.onSurfaceVariant) + u';');
        }
    }
}

void GpsVehicleFolderPanel::reorderFolderOnto(const QString& folderId, const QString& ontoId)
{
    // Only the whole list is reordered: not while a search hides folders.
    const auto* groups = loadedGroups();
    if (!groups || !m_folders || !m_search->text().isEmpty())
        return;
    QList<QString> ids;
    for (const GpsFolderWithVehicles& group : *groups)
        ids.append(group.folder.id);
    // An id missing from the loaded groups gives -1, which reorderedFolderIds refuses.
    const qsizetype from = ids.indexOf(folderId);
    const qsizetype to = ids.indexOf(ontoId);
    const std::optional<QList<QString>> order = reorderedFolderIds(ids, from, to);
    if (!order)
        return;
    // The panel may be destroyed while the write is awaited, so it is reached only through this
    // guarded pointer afterwards.
    QPointer<GpsVehicleFolderPanel> self(this);
    startOwnedTask(this, u"gpsFolderReorder"_s, [self, notifier = m_folders, ids = *order]() -> QCoro::Task<void> {
        std::exception_ptr failure;
        try {
            auto writing = notifier->reorderFolders(ids);
            co_await std::move(writing);
        } catch (...) {
            // A coroutine cannot await inside a catch block, and the message needs the panel check
            // first, so the failure is kept and reported below. Success shows nothing.
            failure = std::current_exception();
        }
        if (!failure || !self)
            co_return;
        // The folders are already shown in their order as stored.
        if (MessageHost* host = MessageHost::of(self.data()))
            host->showMessage(AppStrings::of(self.data())(kCouldNotReorder) + u": "_s + failureText(failure), MessageHost::Tone::error,
                std::chrono::seconds(4));
    });
}

std::optional<QList<QString>> reorderedFolderIds(QList<QString> ids, qsizetype from, qsizetype to)
{
    if (from < 0 || to < 0 || from >= ids.size() || to >= ids.size() || from == to)
        return std::nullopt;
    const QString moved = ids.takeAt(from);
    // The index applies to the shortened list, so the dragged id ends at exactly `to`. From A, B,
    // C, D, moving 0 to 2 gives B, C, A, D, and moving 3 to 1 gives A, D, B, C: it lands after its
    // target going down and before it going up.
    ids.insert(to, moved);
    return ids;
}

} // namespace quorvane
