#pragma once

// A work order's tachograph actuals: what the driver's tachograph recorded on the work order's
// days (driving, other work, distance), the days covered and the sources.

#ifndef Q_MOC_RUN
#include "domain/catalogue/WorkOrderRecords.h"
#include "tachograph/data/WorkOrderTachoSummary.h"
#endif

#include <QFrame>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class ProviderContainer;

class WorkOrderTachoCard : public QFrame {
    Q_OBJECT
public:
    WorkOrderTachoCard(ProviderContainer& account, Trip workOrder, QWidget* parent = nullptr);

    // Reads the figures again.
    QCoro::Task<void> reload();
    // The figures' texts: the coverage line and the note under it.
    static QString coverageText(const WorkOrderTachoSummary& summary, bool english);
    static QString noteText(const WorkOrderTachoSummary& summary, bool english);

protected:
    void changeEvent(QEvent* event) override;

private:
    enum class Load { loading, failed, loaded };
    void rebuild();

    ProviderContainer& m_account;
    Trip m_workOrder;
    Load m_load = Load::loading;
    std::optional<WorkOrderTachoSummary> m_summary;
    QWidget* m_content = nullptr;
};

} // namespace quorvane
