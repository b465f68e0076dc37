#pragma once

// The editor's work-order number: its text, whether an existing work order is edited (then the
// number is required) and whether a number was typed into a new one. The field shows and edits
// it; the save reads it.

#include "core/runtime/TextPair.h"

#include <QObject>
#include <QString>

#include <optional>

namespace quorvane {

class WorkOrderNumberEntry : public QObject {
    Q_OBJECT
public:
    explicit WorkOrderNumberEntry(bool isEditing = false, QObject* parent = nullptr);

    const QString& text() const { return m_text; }
    void setText(const QString& text);
    bool isEditing() const { return m_isEditing; }
    // Set by typing a number into a new work order; only a form reset clears it.
    bool enteredManually() const { return m_enteredManually; }
    void resetForm();

    // The field's hint; the required message for an empty number of an edited work order.
    TextPair hint() const;
    std::optional<TextPair> validationMessage() const;

signals:
    void textChanged(const QString& text);

private:
    QString m_text;
    bool m_isEditing = false;
    bool m_enteredManually = false;
};

} // namespace quorvane
