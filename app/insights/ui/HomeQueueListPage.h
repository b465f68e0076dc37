#pragma once

// The whole of one home work queue, 25 records a page with Previous and Next, a Refresh, and each
// record opened in its own editor (the dashboard's "View All").

// moc cannot read the record macros.
#ifndef Q_MOC_RUN
#include "domain/home/HomeRecords.h"
#endif

#include <QWidget>

#include <functional>

#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace quorvane {

inline constexpr qint64 kHomeQueuePageSize = 25;

// "1–25 of 40"; "0–0 of 0" for an empty page.
QString homeQueueRangeText(qint64 offset, qsizetype shown, qint64 total, Language language);

class HomeQueueListPage : public QWidget {
    Q_OBJECT
public:
    struct Dependencies {
        HomeQueueCategory category = HomeQueueCategory::drafts;
        // The page at an offset (limit 25).
        std::function<QCoro::Task<HomeQueuePage>(qint64 offset)> loadPage;
        // Refresh and Retry: every page of every queue reloads when next read.
        std::function<void()> invalidate;
        // Opens a record in its editor; a failure is shown, the row can be tapped again.
        std::function<QCoro::Task<void>(HomeRecordSummary)> open;
        // Back to the page below, when the page was pushed; no back button without it.
        std::function<void()> back;
    };

    explicit HomeQueueListPage(Dependencies dependencies, QWidget* parent = nullptr);
    qint64 offset() const { return m_offset; }
    void reload();

private:
    QCoro::Task<void> load();
    void showPage(const HomeQueuePage& page);
    void showError(const QString& text);

    Dependencies m_deps;
    qint64 m_offset = 0;
    quint64 m_generation = 0;
    QStackedWidget* m_states = nullptr;
    QLabel* m_error = nullptr;
    QVBoxLayout* m_list = nullptr;
    QLabel* m_range = nullptr;
    QPushButton* m_previous = nullptr;
    QPushButton* m_next = nullptr;
};

class ProviderContainer;

// The page's reads over the signed-in account: homeQueuePageProvider of the profile's company (no
// read, only the loading state, while there is no profile or no company), Refresh and Retry drop
// every queue page; `open` opens a record in its editor.
HomeQueueListPage::Dependencies homeQueuePageDependencies(ProviderContainer& account, HomeQueueCategory category,
    std::function<QCoro::Task<void>(HomeRecordSummary)> open);

} // namespace quorvane
