#pragma once

#include "core/runtime/Clock.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;

namespace quorvane {

class AppUpdateController;
class UpdateDialog;

// Wraps the application's pages: runs the first update check (holding the application behind a
// progress page meanwhile), replaces the application by the required update dialog when a
// release must be installed, else shows a banner above the page while a newer release is on
// offer. Checks again every 6 hours and on resume (at most every 900 s).
class UpdateBannerHost : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::hours periodicCheck{6};

    // `controller` null or `selfUpdateSupported` false: the page alone, no checks.
    UpdateBannerHost(AppUpdateController* controller, bool selfUpdateSupported, QWidget* page,
                     Clock& clock, QWidget* parent = nullptr);
    ~UpdateBannerHost() override;

    bool isStartupCheckRunning() const { return m_startupCheckRunning; }
    bool isUpdateRequired() const { return m_updateRequired; }
    bool isDialogOpen() const { return m_dialogOpen; }

    void openUpdateDialog();
    void dismissBanner();
    // The application came back to the foreground.
    void onResumed();

protected:
    void changeEvent(QEvent* event) override;

private:
    QCoro::Task<void> runStartupCheck();
    void schedulePeriodic();
    void rebuild();
    void ensureBanner();

    QPointer<AppUpdateController> m_controller;
    Clock& m_clock;
    QWidget* m_page;
    QStackedLayout* m_stack;
    QWidget* m_progressPage = nullptr;
    QWidget* m_requiredPage = nullptr;
    QWidget* m_appPage;
    QVBoxLayout* m_column;
    QWidget* m_banner = nullptr;
    QLabel* m_bannerText = nullptr;
    QPushButton* m_review = nullptr;
    QPushButton* m_later = nullptr;
    UpdateDialog* m_requiredDialog = nullptr;
    TimerHandle m_periodic;
    bool m_startupCheckRunning = false;
    bool m_updateRequired = false;
    bool m_dialogOpen = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace quorvane
