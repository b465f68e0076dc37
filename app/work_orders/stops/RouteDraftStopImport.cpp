/*
 * Turns planned stops into draft rows and lets a background validation fill in or mark those that
 * still need checking. An import raises the generation, replaces the screen texts and then the
 * rows, and only after that starts the validation, whose answers find their rows by index. The
 * import and its views share one state object, so a view held by a running coroutine still has its
 * memory after the import is destroyed, and its ticket decides whether the draft may be reached.
 */
#include "work_orders/stops/RouteDraftStopImport.h"

#include "partners/api/StopAddressValidator.h"
#include "work_orders/api/RouteDraftController.h"

namespace quorvane {

ActivityFormRow importedStopRow(const ImportedStopRowPlan& plan)
{
    ActivityFormRow row;
    row.stopId = newStopId();
    row.activity = plan.activity;
    row.driverDocumentRequirement = defaultDocumentRequirement(row.activity);
    row.dateTime = plan.dateTime;
    row.timeType = plan.timeType;
    row.slotEnd = plan.slotEnd;
    row.address = plan.address;
    row.companyName = plan.companyName;
    row.comment = plan.comment;
    row.reference = plan.reference;
    row.placeId = plan.placeId;
    row.location = plan.location;
    row.addressResolutionState = plan.state;
    row.addressResolutionIssue = plan.issue;
    return normalizedActivityFormRow(std::move(row));
}

// The draft is not owned here, and keeping this object alive does not keep the draft alive. The
// views therefore test their ticket before following the pointer.
struct RouteDraftStopImport::Shared {
    RouteDraftController* draft = nullptr;
    ImportedStopScreen screen;
    qint64 generation = 0;
};

// The draft as one import's validation sees it. It lives in the validation's coroutine frames,
// so that they never reach a draft whose import owner is gone: once the ticket lapses it shows
// no rows and writes nothing.
class RouteDraftStopImport::DraftView final : public ImportedStopEditor {
public:
    DraftView(std::shared_ptr<Shared> shared, AsyncGuard::Ticket ticket)
        : m_shared(std::move(shared)), m_ticket(std::move(ticket))
    {
    }

    // The views are listed in the order of the draft's rows, so a position in this list is also
    // the index the editing methods take.
    QList<RowView> rows() const override
    {
        QList<RowView> views;
        if (!m_ticket)
            return views;
        for (const ActivityFormRow& row : m_shared->draft->rows())
            views.append(RowView{row.address, row.addressRevision, row.location});
        return views;
    }
    // Generations count up from 1 with the first apply(), so -1 matches no import and a lapsed
    // view looks like a superseded one.
    qint64 currentImportGeneration() const override { return m_ticket ? m_shared->generation : -1; }
    bool isShown() const override { return m_ticket && m_shared->screen.isShown(); }

    // Address, country, place id and position are replaced together, so that the row never mixes
    // two places. The change is made on a copy and reaches the draft through updateRow().
    void applyResolvedPlace(qint64 index, const PlaceFound& place) override
    {
        std::optional<ActivityFormRow> row = rowAt(index);
        if (!row)
            return;
        row->address = place.address;
        row->countryCode = place.countryCode;
        row->placeId = place.placeId;
        row->location = place.position;
        row->addressResolutionState = ActivityAddressResolutionState::resolved;
        row->addressResolutionIssue.reset();
        m_shared->draft->updateRow(int(index), *row, false);
    }

    // Removes the place id, position and country along with setting the mark, so that
    // canRouteRows() no longer counts the row as located.
    void markForReview(qint64 index, const QString& issue) override
    {
        std::optional<ActivityFormRow> row = rowAt(index);
        if (!row)
            return;
        row->placeId.reset();
        row->location.reset();
        row->countryCode.reset();
        row->addressResolutionState = ActivityAddressResolutionState::reviewRequired;
        row->addressResolutionIssue = issue;
        RouteDraftController& draft = *m_shared->draft;
        draft.updateRow(int(index), *row, false);
        // Dropping a place is a location change, after which the draft judges the row by its
        // position alone ("unresolved", no issue); the review mark and its reason must stay.
        ActivityFormRow marked = draft.rows()[index];
        // The place is already gone from the stored row, so this second update is no location
        // change and the mark holds. It starts from the stored row in order to keep whatever else
        // the first update changed there.
        if (marked.addressResolutionState != row->addressResolutionState || marked.addressResolutionIssue != issue) {
            marked.addressResolutionState = ActivityAddressResolutionState::reviewRequired;
            marked.addressResolutionIssue = issue;
            draft.updateRow(int(index), marked, false);
        }
    }

    void setAddressFieldText(qint64 index, const QString& text) override
    {
        if (m_ticket)
            m_shared->screen.setAddressFieldText(index, text);
    }
    void showAddressNotValidated(const QString& address) override
    {
        if (m_ticket)
            m_shared->screen.showAddressNotValidated(address);
    }
    void calculateRouteFromFirstLeg() override
    {
        if (m_ticket)
            m_shared->draft->calculateRoute(0);
    }

private:
    // Gives a copy of the row, or none when the ticket has lapsed or the index is outside the
    // present rows. The ticket is tested first because the draft pointer may be followed only
    // while it holds.
    std::optional<ActivityFormRow> rowAt(qint64 index) const
    {
        if (!m_ticket || index < 0 || index >= m_shared->draft->rows().size())
            return std::nullopt;
        return m_shared->draft->rows()[index];
    }

    std::shared_ptr<Shared> m_shared;
    AsyncGuard::Ticket m_ticket;
};

RouteDraftStopImport::RouteDraftStopImport(RouteDraftController& draft, ImportedStopScreen screen)
    : m_shared(std::make_shared<Shared>())
{
    m_shared->draft = &draft;
    m_shared->screen = std::move(screen);
}

// The guard goes with the import, which ends the tickets of views that running validations still
// hold.
RouteDraftStopImport::~RouteDraftStopImport() = default;

qint64 RouteDraftStopImport::generation() const
{
    return m_shared->generation;
}

// The lists are taken by value because the coroutine needs them after its caller has moved on. The
// validator is a reference and has to outlive the whole validation.
QCoro::Task<void> RouteDraftStopImport::apply(QList<ImportedStop> stops, QList<StopPlanIssue> issues,
    StopAddressValidator& validator, QList<Address> addressBook)
{
    // Raised before anything is replaced, so that answers to an earlier import are already
    // outdated when the new rows appear.
    const qint64 generation = ++m_shared->generation;
    const QList<ImportedStopRowPlan> plans = planImportedStops(stops);
    QList<ActivityFormRow> rows;
    QList<PendingStopValidation> jobs;
    QStringList addresses;
    QStringList companyNames;
    for (const ImportedStopRowPlan& plan : plans) {
        const ActivityFormRow row = importedStopRow(plan);
        if (plan.needsValidation) {
            PendingStopValidation job;
            job.address = plan.address;
            // Revision and generation are recorded as of now, to be compared with what the view
            // reports when the answer arrives.
            job.addressRevision = row.addressRevision;
            job.generation = generation;
            // The row is appended further down, so the present size is its index: with two rows
            // collected, this one becomes row 2.
            job.index = rows.size();
            job.resolvedByCandidate = plan.fromAddressBook;
            jobs.append(std::move(job));
        }
        rows.append(row);
        // Every row adds one entry to both lists, an empty one for a missing company name, so that
        // the texts line up with the rows.
        addresses.append(plan.address);
        companyNames.append(plan.companyName.value_or(QString()));
    }
    m_shared->screen.replaceStopTexts(addresses, companyNames);
    RouteDraftController& draft = *m_shared->draft;
    if (jobs.isEmpty()) {
        draft.replaceRows(std::move(rows), std::move(issues));
        co_return;
    }
    draft.replaceRowsForReview(std::move(rows), std::move(issues));
    // This frame keeps the view alive while the validation uses it by reference. From here on no
    // member of the import is touched, since the import may be destroyed during the wait.
    const auto view = std::make_shared<DraftView>(m_shared, m_guard.ticket());
    auto validation = finishImportedStopValidation(std::move(jobs), validator, std::move(addressBook), *view);
    co_await std::move(validation);
}

} // namespace quorvane
