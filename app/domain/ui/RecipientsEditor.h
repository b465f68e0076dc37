#pragma once

// The editor of a list of alert e-mail addresses that the geofence screens and the work order's
// arrival notifications share, and the one rule its "Add recipient" applies.

#include "core/runtime/TextPair.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;

namespace quorvane {

// Whether the trimmed text is one address: no blank or second at-sign, and a dot after the at-sign.
bool isValidEmailAddress(const QString& text);

// What "Add recipient" does with the typed text: the new list (the address trimmed and
// lower-cased, appended), a message for an invalid or repeated address, or nothing for an empty
// input.
struct RecipientAddition {
    std::optional<QList<QString>> recipients;
    std::optional<TextPair> message;
};
RecipientAddition addNotificationRecipient(const QList<QString>& recipients, const QString& input);

// The block "Recipient emails": one removable chip per address, an input and "Add recipient".
class RecipientsEditor : public QWidget {
public:
    RecipientsEditor(QList<QString> recipients, std::function<void(const QList<QString>&)> onChanged,
        std::function<void(const QString&)> onMessage, const QColor& fill, QWidget* parent = nullptr);
    QLineEdit* input() const { return m_input; }
    void add();

private:
    QList<QString> m_recipients;
    std::function<void(const QList<QString>&)> m_onChanged;
    std::function<void(const QString&)> m_onMessage;
    QLineEdit* m_input = nullptr;
};

} // namespace quorvane
