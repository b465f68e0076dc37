#pragma once

#include <QDialog>
#include <QPointer>

class QLabel;
class QProgressBar;
class QPushButton;

namespace quorvane {

class AppUpdateController;

// The update dialog: it lays out what UpdateDialogContent says for the controller's state and
// passes the buttons to the controller. The required form cannot be closed.
class UpdateDialog : public QDialog {
    Q_OBJECT
public:
    UpdateDialog(AppUpdateController& controller, bool required, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void rebuild();

    QPointer<AppUpdateController> m_controller;
    bool m_required;
    bool m_dismissible = true;
    QLabel* m_title;
    QLabel* m_firstLine;
    QLabel* m_notes;
    QProgressBar* m_progress;
    QLabel* m_progressText;
    QLabel* m_status;
    QLabel* m_advice;
    QLabel* m_failure;
    QPushButton* m_cancel;
    QPushButton* m_close;
    QPushButton* m_reopen;
    QPushButton* m_install;
    QPushButton* m_download;
};

} // namespace quorvane
