#pragma once

// The editor's question whether to save although some stops are partly filled ("Save anyway"
// gives true; Cancel or closing gives false).

#include "work_orders/editor/TripEditorValidator.h"

#include <QDialog>
#include <QList>

#include <functional>

#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace quorvane {

class IncompleteActivitiesDialog : public QDialog {
public:
    IncompleteActivitiesDialog(QList<IncompleteActivity> incomplete, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    QList<IncompleteActivity> m_incomplete;
    QLabel* m_title = nullptr;
    QLabel* m_intro = nullptr;
    QLabel* m_question = nullptr;
    QList<std::pair<QLabel*, QLabel*>> m_rows;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_save = nullptr;
};

// Asks about the partly filled stops over `context`; what TripEditorActionScreen's
// confirmIncompleteActivities takes.
QCoro::Task<bool> askSaveWithIncompleteActivities(QWidget* context, QList<IncompleteActivity> incomplete);

} // namespace quorvane
