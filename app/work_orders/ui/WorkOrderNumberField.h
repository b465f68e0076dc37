#pragma once

// The editor's work-order number input. It shows the entry's text and writes what is typed back
// into it; a new entry (the editor replaced its number) takes over at once and the old one no
// longer reaches the field. Leaving the field empty calls the callback with false.

#include "core/runtime/TextPair.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;

namespace quorvane {

class WorkOrderNumberEntry;

class WorkOrderNumberField : public QWidget {
    Q_OBJECT
public:
    explicit WorkOrderNumberField(WorkOrderNumberEntry* entry, std::function<void(bool)> onFocusLeft = {},
        QWidget* parent = nullptr);

    void setEntry(WorkOrderNumberEntry* entry);
    // The hint a new work order's empty number shows in place of the entry's own; an edited
    // work order keeps the entry's hint, since its number is required.
    void setNewOrderHint(std::optional<TextPair> hint);
    // Shows the required message when the number is missing; false then.
    bool validate();

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showEntryText();
    void retranslate();

    QPointer<WorkOrderNumberEntry> m_entry;
    QMetaObject::Connection m_listener;
    std::function<void(bool)> m_onFocusLeft;
    QLineEdit* m_input = nullptr;
    QLabel* m_error = nullptr;
    std::optional<TextPair> m_newOrderHint;
    bool m_validated = false;
};

} // namespace quorvane
