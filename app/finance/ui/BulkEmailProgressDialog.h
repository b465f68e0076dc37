#pragma once

// The progress of a bulk e-mail: how many documents are sent, and the cancel.

#ifndef Q_MOC_RUN
#include "finance/documents/BulkEmailRun.h"
#endif

#include <QDialog>
#include <qcoro/qcorotask.h>

class QLabel;
class QProgressBar;
class QPushButton;

namespace quorvane {

class BulkEmailProgressDialog : public QDialog {
    Q_OBJECT
public:
    BulkEmailProgressDialog(Language language, QWidget* parent);
    void setProgress(const BulkEmailProgress& progress);
    bool stopRequested() const { return m_stop; }

protected:
    void reject() override {}

private:
    Language m_language;
    QLabel* m_phase = nullptr;
    QProgressBar* m_bar = nullptr;
    QLabel* m_message = nullptr;
    QLabel* m_current = nullptr;
    QLabel* m_counts = nullptr;
    QPushButton* m_stopButton = nullptr;
    bool m_stop = false;
};

} // namespace quorvane
