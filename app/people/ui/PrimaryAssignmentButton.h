#pragma once

#ifndef Q_MOC_RUN
#include "domain/catalogue/FleetRecords.h"
#include "domain/workers/Worker.h"
#endif

#include <QToolButton>

#include <optional>

namespace quorvane {

class ProviderContainer;

// The button that opens the primary truck link of a truck (driver) or a worker (truck). Full form:
// icon and label; compact form: an icon with the label as its tooltip. After a save it reloads the
// vehicle and worker lists, so every view shows the new link.
class PrimaryAssignmentButton : public QToolButton {
    Q_OBJECT
public:
    PrimaryAssignmentButton(ProviderContainer& account, std::optional<Truck> truck, std::optional<Worker> worker,
        bool compact, QWidget* parent = nullptr);

    void setSubject(std::optional<Truck> truck, std::optional<Worker> worker);

private:
    void refresh();

    ProviderContainer& m_account;
    std::optional<Truck> m_truck;
    std::optional<Worker> m_worker;
    bool m_compact;
};

} // namespace quorvane
