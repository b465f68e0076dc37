#pragma once

#include <QWidget>

#include <functional>

namespace quorvane {

// Shows the wide form of a fleet page from 600 px on and the compact one below, making the other
// afresh whenever the width crosses the line.
class FleetWidthSwitch : public QWidget {
    Q_OBJECT
public:
    using Make = std::function<QWidget*(bool compact, QWidget* parent)>;
    FleetWidthSwitch(const QString& objectName, Make make, QWidget* parent = nullptr);
    QWidget* current() const { return m_current; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place(bool compact);

    Make m_make;
    QWidget* m_current = nullptr;
    bool m_compact = false;
};

} // namespace quorvane
