#pragma once

#include <QWidget>

#include <functional>

namespace quorvane {

// The wide workers layout's right-hand panel while no worker is selected, with the add action.
class WorkerSelectionPlaceholder : public QWidget {
    Q_OBJECT
public:
    explicit WorkerSelectionPlaceholder(std::function<void()> onAdd, QWidget* parent = nullptr);
};

} // namespace quorvane
