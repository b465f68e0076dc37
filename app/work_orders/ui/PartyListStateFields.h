#pragma once

// The party picker's field while its list loads or after it failed: a read-only field with a
// progress bar or an error and a retry.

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

class PartyListLoadingField : public PartyListStateField {
    Q_OBJECT
public:
    PartyListLoadingField(const QString& plural, Language language, QWidget* parent = nullptr)
        : PartyListStateField(State::loading, plural, language, parent)
    {
    }
};

class PartyListErrorField : public PartyListStateField {
    Q_OBJECT
public:
    PartyListErrorField(const QString& plural, Language language, QWidget* parent = nullptr)
        : PartyListStateField(State::failed, plural, language, parent)
    {
    }
};

} // namespace quorvane
