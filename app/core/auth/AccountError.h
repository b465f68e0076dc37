#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace quorvane {

// A plain failure of the account context that carries only its message ("User not
// authenticated"). Its text form is "Exception: " followed by the message, as screens print a
// plain failure; message() is the bare sentence.
class AccountError : public std::exception {
public:
    explicit AccountError(QString message)
        : m_message(std::move(message)), m_text(("Exception: " + m_message).toUtf8())
    {
    }
    const QString& message() const { return m_message; }
    QString textForm() const { return QString::fromUtf8(m_text); }
    const char* what() const noexcept override { return m_text.constData(); }

private:
    QString m_message;
    QByteArray m_text;
};

} // namespace quorvane
