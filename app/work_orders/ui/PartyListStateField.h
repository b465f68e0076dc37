#pragma once

// The party picker's read-only field that stands in for the list while it cannot be chosen from.

#include "core/runtime/TextPair.h"

#include <QLineEdit>
#include <QString>
#include <optional>

namespace quorvane {

// The disabled field that stands where a party's search field goes while the customers load
// (a small spinner in front) or after loading failed (an error mark in front).
class PartyListStateField : public QLineEdit {
    Q_OBJECT
public:
    enum class State { loading, failed };
    PartyListStateField(State state, const QString& plural, Language language, QWidget* parent = nullptr);
    State state() const { return m_state; }

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void restyle();
    std::optional<bool> m_styledDark;
    State m_state;
    int m_spinTimer = 0;
    int m_angle = 0;
};

} // namespace quorvane
