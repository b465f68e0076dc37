#pragma once

#include <QObject>

namespace quorvane {

// The mouse wheel scrolls a form, never the choice of a combo box or the value of a spin box the
// pointer happens to pass over: such a field changes by the wheel only once the user has given it
// the focus (a click or Tab). Over an unfocused one the wheel goes on to the scroll area around
// it. Watches the whole application while it lives; the application's root owns one.
class FormWheelGuard : public QObject {
    Q_OBJECT
public:
    explicit FormWheelGuard(QObject* parent = nullptr);
    ~FormWheelGuard() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace quorvane
