#pragma once

// An extracted document's stops entering the editor's route draft: the rows are rebuilt from
// the import, and those without a position are validated in the background under the import's
// generation, so that an answer reaches a row only while the user has not changed it since and
// no newer import replaced the rows. The editor screen takes part through ImportedStopScreen.

#include "core/runtime/AsyncGuard.h"
#include "partners/api/ImportedStopValidation.h"
#include "work_orders/api/RouteDraftState.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

namespace quorvane {

class RouteDraftController;
class StopAddressValidator;

// The editor row of one planned imported stop (a new stop id, the document's appointment).
ActivityFormRow importedStopRow(const ImportedStopRowPlan& plan);

// What the import needs of the editor screen; each default does nothing.
struct ImportedStopScreen {
    // The screen is still shown (the failure message is shown only then).
    std::function<bool()> isShown = [] { return false; };
    // The stops' address and company-name inputs are replaced by these texts, one per row.
    std::function<void(const QStringList& addresses, const QStringList& companyNames)> replaceStopTexts =
        [](const QStringList&, const QStringList&) {};
    // The address input of the row shows `text`, nothing selected.
    std::function<void(qint64 index, const QString& text)> setAddressFieldText = [](qint64, const QString&) {};
    // The orange four-second message of importedStopFailureMessage for this address.
    std::function<void(const QString& address)> showAddressNotValidated = [](const QString&) {};
};

class RouteDraftStopImport {
public:
    RouteDraftStopImport(RouteDraftController& draft, ImportedStopScreen screen);
    ~RouteDraftStopImport();
    RouteDraftStopImport(const RouteDraftStopImport&) = delete;
    RouteDraftStopImport& operator=(const RouteDraftStopImport&) = delete;

    // Raised by every apply(); answers of an earlier one are dropped.
    qint64 generation() const;

    // Rebuilds the draft's rows from the imported stops. When every stop is placed already the
    // draft schedules its route itself; otherwise the rows wait for review while each unplaced
    // stop is validated, and the route starts from the first leg once all validations ended with
    // more than one placed row. Ends when the validations ended (or at once after the owner went).
    QCoro::Task<void> apply(QList<ImportedStop> stops, QList<StopPlanIssue> issues, StopAddressValidator& validator,
        QList<Address> addressBook);

private:
    struct Shared;
    class DraftView;
    std::shared_ptr<Shared> m_shared;
    AsyncGuard m_guard;
};

} // namespace quorvane
