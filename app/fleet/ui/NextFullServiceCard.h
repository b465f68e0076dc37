#pragma once

// A truck's card of its next full service: when and at what mileage it is due.

#ifndef Q_MOC_RUN
#include "domain/catalogue/FleetRecords.h"
#include "fleet/api/FleetExtensions.h"
#endif

#include <QDate>
#include <QFrame>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace quorvane {

class MaterialIconLabel;

// "Next Full Service": the odometer target with what is left or overdue, and the due date with
// the days overdue; a progress indicator until the maintenance data first loads, an error line
// when it fails, and the last figures while it reloads. Its Configure and Record buttons ask the
// page to open the schedules or to record a service.
class NextFullServiceCard : public QFrame {
    Q_OBJECT
public:
    enum class State { loading, failed, loaded };

    explicit NextFullServiceCard(QWidget* parent = nullptr);
    void setFigures(State state, const TruckViewModel& model, std::optional<double> liveOdometerKm, const QDate& today);

signals:
    void configureRequested();
    void recordRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    State m_state = State::loading;
    QPushButton* m_configure = nullptr;
    QPushButton* m_record = nullptr;
    std::optional<TruckViewModel> m_model;
    std::optional<double> m_live;
    QDate m_today;
    QLabel* m_title = nullptr;
    MaterialIconLabel* m_mark = nullptr;
    QVBoxLayout* m_body = nullptr;
};

} // namespace quorvane
