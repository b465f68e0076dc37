#pragma once

// The party picker's field while its list loads or after it failed: a read-only field with a
// progress bar or an error and a retry.

#include "core/runtime/TextPair.h"
#include "work_orders/ui/PartyListStateField.h"

#include <QString>

namespace quorvane {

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
