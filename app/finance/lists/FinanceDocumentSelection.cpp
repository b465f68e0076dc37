/*
 * Holds the selected row ids with a select-all flag, and the choice between table and cards with
 * its stored preference. A user's selection clears the flag, while select-all's own updates leave
 * it set so the run can go on. The view mode is read in the background at construction, and a
 * choice made before that read ends wins over the stored value.
 */
#include "finance/lists/FinanceDocumentSelection.h"

#include "core/runtime/BackgroundTask.h"

#include <typeinfo>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

constexpr auto kViewModeKey = "invoice_view_mode";

} // namespace

void FinanceDocumentSelection::setSelection(QSet<QString> ids)
{
    m_ids = std::move(ids);
    m_selectAll = false;
    emit changed();
}

void FinanceDocumentSelection::setSelectAllInProgress(bool running)
{
    // Signals only on a real change of the flag, unlike the two setters of ids, which signal on
    // each call.
    if (m_selectAll == running)
        return;
    m_selectAll = running;
    emit changed();
}

void FinanceDocumentSelection::replaceFromSelectAll(QSet<QString> ids)
{
    m_ids = std::move(ids);
    emit changed();
}

InvoiceViewModeController::InvoiceViewModeController(PreferenceStoreFactory preferences, bool load, QObject* parent)
    : QObject(parent), m_preferences(std::move(preferences)), m_load(load)
{
    if (m_load)
        startOwnedTask(m_guard.ticket(), u"invoiceViewMode"_s, [this] { return read(); });
    else
        *m_readDone = true;
}

QCoro::Task<void> InvoiceViewModeController::read()
{
    // The ticket and the shared flag are held locally because the controller may be gone when the
    // wait ends; setting `done` then touches no member.
    const auto ticket = m_guard.ticket();
    const auto done = m_readDone;
    std::optional<QString> stored;
    try {
        const auto store = co_await m_preferences();
        stored = store->readString(QString::fromLatin1(kViewModeKey));
    } catch (const std::exception&) {
        // A store that cannot be read keeps the table.
    }
    *done = true;
    // The ticket is tested first, before any member is read.
    if (!ticket || m_userChanged || !stored)
        co_return;
    bool ok = false;
    const int index = stored->toInt(&ok);
    // Text that is not a number, or an index such as 2, leaves the current mode as it is.
    if (!ok || index < 0 || index > 1)
        co_return;
    const auto mode = index == 0 ? InvoiceViewMode::grid : InvoiceViewMode::table;
    if (mode != m_mode) {
        m_mode = mode;
        emit changed();
    }
}

void InvoiceViewModeController::setMode(InvoiceViewMode mode)
{
    // Set even when the mode stays the same, so a read still under way cannot undo the user's
    // pick.
    m_userChanged = true;
    if (mode != m_mode) {
        m_mode = mode;
        emit changed();
    }
    if (!m_load)
        return;
    // The task works on copies of the factory and the mode, so it needs nothing from the
    // controller.
    startOwnedTask(m_guard.ticket(), u"invoiceViewModeSave"_s, [preferences = m_preferences, mode]() -> QCoro::Task<void> {
        try {
            const auto store = co_await preferences();
            store->writeString(QString::fromLatin1(kViewModeKey), QString::number(mode == InvoiceViewMode::grid ? 0 : 1));
        } catch (const std::exception&) {
            // The choice is kept for this session; the next start shows the table.
        }
    });
}

} // namespace quorvane
