#pragma once

// The editor's work-order number input. It shows the entry's text and writes what is typed back
// into it; a new entry (the editor replaced its number) takes over at once and the old one no
// longer reaches the field. Leaving the field empty calls the callback with false.

#include <QPointer>
#include <QWidget>

#include <functional>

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
    bool m_validated = false;
};

} // namespace quorvane
