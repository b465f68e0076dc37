#pragma once

#include <QByteArray>
#include <QString>
#include <stdexcept>

namespace quorvane {

// An operation met a state it cannot go on from (a store that did not delete a key, a copy that
// did not read back). The message is a fixed sentence.
class StateError : public std::runtime_error {
public:
    explicit StateError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

} // namespace quorvane
