#pragma once

// "Driver hours & availability" on the tachograph page: one tile per driver with the status, what
// is left until the break and of today's and the week's driving, and the earliest legal departure.

#ifndef Q_MOC_RUN
#include "tachograph/data/TachoDriverHours.h"
#endif

#include <QFrame>

#include <qcoro/qcorotask.h>

class QGridLayout;
class QLabel;
class QToolButton;
class QVBoxLayout;

namespace quorvane {

class ProviderContainer;

// The tiles' columns at an available width: 3 from 1200 px, 2 from 640 px, else 1.
int driverHoursColumns(int width);

class DriverHoursCard : public QFrame {
    Q_OBJECT
public:
    DriverHoursCard(ProviderContainer* account, QWidget* parent = nullptr);
    ~DriverHoursCard() override;

    QCoro::Task<void> reload();

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class Load { loading, loaded, failed };
    void rebuild();
    QWidget* tile(const TachoDriverHours& hours, QWidget* parent);

    ProviderContainer* m_account = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    QToolButton* m_refresh = nullptr;
    QWidget* m_body = nullptr;
    QGridLayout* m_grid = nullptr;
    int m_columns = 0;
    Load m_load = Load::loading;
    QList<TachoDriverHours> m_hours;
};

} // namespace quorvane
