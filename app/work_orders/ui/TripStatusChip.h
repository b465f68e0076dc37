#pragma once

#ifndef Q_MOC_RUN
#include "domain/catalogue/WorkOrderEnums.h"
#endif

#include <QWidget>

class QLabel;

namespace quorvane {

// A work order's status as a 6 px dot and its label in the status colour, as wide as it needs;
// a long label wraps once and is then cut.
class TripStatusChip : public QWidget {
    Q_OBJECT
public:
    explicit TripStatusChip(TripStatus status, QWidget* parent = nullptr);
    TripStatus status() const { return m_status; }
    void setStatus(TripStatus status);
    QString text() const;
    QSize sizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    TripStatus m_status;
    QLabel* m_label;
    QString m_full;
};

} // namespace quorvane
