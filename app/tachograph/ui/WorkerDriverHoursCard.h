#pragma once

// A worker's driver hours on their details: what they drove today and have left until the break
// and of the week, from the tachograph timeline linked to them; the whole card opens the
// tachograph screen.

#include "core/shell/PageContext.h"
#ifndef Q_MOC_RUN
#include "tachograph/data/TachoDriverHours.h"
#endif

#include <QFrame>

#include <optional>

#include <qcoro/qcorotask.h>

class QVBoxLayout;

namespace quorvane {

class WorkerDriverHoursCard : public QFrame {
    Q_OBJECT
public:
    WorkerDriverHoursCard(PageContext context, QString workerId, QWidget* parent = nullptr);
    ~WorkerDriverHoursCard() override;

    QCoro::Task<void> reload();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The rows of the hours read last, in the card's language and theme.
    void render();

    PageContext m_context;
    QString m_workerId;
    QVBoxLayout* m_layout = nullptr;
    std::optional<TachoDriverHours> m_hours;
    bool m_read = false;
};

} // namespace quorvane
