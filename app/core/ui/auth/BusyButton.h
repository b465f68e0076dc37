#pragma once

#include <QIcon>
#include <QPushButton>
#include <QString>

class QTimer;

namespace quorvane {

// A button that can show an indeterminate 18 px progress circle and a busy label instead of its
// text and icon, disabled meanwhile. Its icon is held aside while it is busy and given back after.
class BusyButton : public QPushButton {
    Q_OBJECT
public:
    explicit BusyButton(QWidget* parent = nullptr);
    void setBusy(bool busy, const QString& busyLabel = {});
    bool isBusy() const { return m_busy; }
    QString busyLabel() const { return m_busyLabel; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_busy = false;
    QString m_busyLabel;
    QString m_idleText;
    QIcon m_idleIcon;
    int m_angle = 0;
    QTimer* m_spin;
};

} // namespace quorvane
