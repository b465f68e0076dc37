#pragma once

// The fleet page's switch between the card grid and the table.

#ifndef Q_MOC_RUN
#include "core/runtime/Instant.h"
#include "domain/catalogue/FleetRecords.h"
#endif

#include <QScrollArea>
#include <memory>

class QPushButton;

namespace quorvane {

class ProviderContainer;
class ProviderSubscription;

// "Table View" and "Grid View" as one choice, following and setting the shared layout.
class FleetLayoutSwitch : public QWidget {
    Q_OBJECT
public:
    explicit FleetLayoutSwitch(ProviderContainer* account, QWidget* parent = nullptr);
    ~FleetLayoutSwitch() override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    ProviderContainer* m_account;
    std::unique_ptr<ProviderSubscription> m_subscription;
    QPushButton* m_table;
    QPushButton* m_grid;
};

} // namespace quorvane
