#pragma once

// What the narrow list's order count opens: the totals of the loaded work orders while nothing is
// selected, otherwise the totals of the whole selection (also of work orders not loaded), read
// asynchronously with a retry when they could not be read.

#include "core/runtime/ProviderContainer.h"
#ifndef Q_MOC_RUN
#include "domain/catalogue/WorkOrderRecords.h"
#endif

#include <QList>
#include <QWidget>

#include <memory>
#include <vector>

class QLabel;

namespace quorvane {

class WorkOrderTotalsBar;

class LoadedOrdersSummaryPanel : public QWidget {
    Q_OBJECT
public:
    LoadedOrdersSummaryPanel(ProviderContainer& account, QList<Trip> loaded, QWidget* parent = nullptr);
    ~LoadedOrdersSummaryPanel() override;

    void redraw();

protected:
    // Made before the sheet holds it: its texts follow the language of where it is shown.
    void showEvent(QShowEvent* event) override;

private:
    ProviderContainer& m_account;
    QList<Trip> m_loaded;
    std::vector<std::unique_ptr<ProviderSubscription>> m_keep;
    QLabel* m_title = nullptr;
    WorkOrderTotalsBar* m_totals = nullptr;
};

// Opens the panel in a bottom sheet over the window of `from`; the panel while the sheet is open.
LoadedOrdersSummaryPanel* openLoadedOrdersSummary(QWidget* from, ProviderContainer& account, QList<Trip> loaded);

} // namespace quorvane
