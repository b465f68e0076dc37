#pragma once

// What the fleet list shows when it has no vehicle to show.

#include <QLabel>
#include <QWidget>
#include <functional>

class QPushButton;

namespace quorvane {

// The company has no vehicle at all: a way to add the first.
class FleetEmptyState : public QWidget {
    Q_OBJECT
public:
    explicit FleetEmptyState(std::function<void()> onAdd, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    QLabel* m_title = nullptr;
    QLabel* m_text = nullptr;
    QPushButton* m_add = nullptr;
};

} // namespace quorvane
