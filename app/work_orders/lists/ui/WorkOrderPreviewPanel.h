#pragma once

// The table's side panel while the opened work order loads: its number and status, customer,
// truck and route from the table row, then the loading line or, after a failure, the error with
// Retry.

#ifndef Q_MOC_RUN
#include "work_orders/api/TripTableRow.h"
#endif

#include <QFrame>

class QLabel;
class QPushButton;
class QToolButton;

#include <exception>
#include <functional>

namespace quorvane {

// One fact: a muted icon, the label above the value.
class PreviewFactRow : public QWidget {
    Q_OBJECT
public:
    PreviewFactRow(char16_t icon, const QString& label, const QString& value, QWidget* parent = nullptr);
    void setLabel(const QString& label);

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyColours();

    char16_t m_icon;
    QLabel* m_mark;
    QLabel* m_label;
};

class WorkOrderPreviewPanel : public QFrame {
    Q_OBJECT
public:
    // `error`: none while the work order loads.
    WorkOrderPreviewPanel(TripTableRow row, std::exception_ptr error, std::function<void()> onClose, std::function<void()> onRetry,
        QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyTexts();
    void applyColours();

    QToolButton* m_close = nullptr;
    PreviewFactRow* m_customer = nullptr;
    PreviewFactRow* m_truck = nullptr;
    PreviewFactRow* m_route = nullptr;
    QLabel* m_stateText = nullptr;
    QLabel* m_errorMark = nullptr;  // none while it loads
    QPushButton* m_retry = nullptr; // none while it loads
};

} // namespace quorvane
