#pragma once

#include <QString>
#include <QWidget>

class QProgressBar;
class QPushButton;

namespace quorvane {

// A page for one step of a short wizard: close button, title and subtitle, progress, scrolling
// content, and Back and forward buttons; busy disables both and shows a spinner.
class StepPage : public QWidget {
    Q_OBJECT
public:
    StepPage(const QString& title, const QString& subtitle, QWidget* content, int currentStep, int totalSteps,
             const QString& backLabel, const QString& forwardLabel, QWidget* parent = nullptr);
    void setBusy(bool busy);
    void setCanGoForward(bool canGoForward);
    QPushButton* backButton() const { return m_back; }
    QPushButton* forwardButton() const { return m_forward; }

signals:
    void backRequested();
    void forwardRequested();
    void closeRequested();

private:
    void refresh();
    QPushButton* m_back;
    QPushButton* m_forward;
    QProgressBar* m_spinner;
    QString m_forwardLabel;
    bool m_busy = false;
    bool m_canGoForward = true;
};

} // namespace quorvane
