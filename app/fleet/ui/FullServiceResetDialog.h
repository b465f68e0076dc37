#pragma once

// The question after a full-service invoice was stored: which vehicles' full-service reminder
// starts again, each with the odometer at the service.

#include "fleet/maintenance/FullServiceReminders.h"

#include <QDialog>
#include <QList>
#include <QPointer>

#include <optional>

#include <qcoro/qcorotask.h>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace quorvane {

class FullServiceResetDialog : public QDialog {
    Q_OBJECT
public:
    FullServiceResetDialog(QList<FullServiceResetCandidate> candidates, Language language, QWidget* parent);

    // The selected rows with their odometers; read once accepted.
    QList<FullServiceResetChoice> choices() const { return m_choices; }

private:
    void confirm();

    struct Row {
        QPointer<QCheckBox> selected;
        QPointer<QLineEdit> odometer;
        QPointer<QLabel> error;
    };
    QList<FullServiceResetCandidate> m_candidates;
    QList<Row> m_rows;
    QList<FullServiceResetChoice> m_choices;
    Language m_language;
};

// Opened without a nested loop and awaited; none when skipped or dismissed.
QCoro::Task<std::optional<QList<FullServiceResetChoice>>> showFullServiceResetDialog(QWidget* context,
    QList<FullServiceResetCandidate> candidates);

} // namespace quorvane
