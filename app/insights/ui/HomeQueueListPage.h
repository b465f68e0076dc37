#pragma once

// The whole of one home work queue, 25 records a page with Previous and Next, a Refresh, and each
// record opened in its own editor (the dashboard's "View All").

// moc cannot read the record macros.
#ifndef Q_MOC_RUN
#include "domain/home/HomeRecords.h"
#endif

#include <QWidget>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace quorvane {

inline constexpr qint64 kHomeQueuePageSize = 25;

// "1–25 of 40"; "0–0 of 0" for an empty page.
QString homeQueueRangeText(qint64 offset, qsizetype shown, qint64 total, Language language);

// What the queue page reads and does.
class HomeQueueSource {
public:
    virtual ~HomeQueueSource() = default;
    // The page at an offset (limit 25).
    virtual QCoro::Task<HomeQueuePage> loadPage(qint64 offset) = 0;
    // Refresh and Retry: every page of every queue reloads when next read.
    virtual void invalidate() = 0;
    // Opens a record in its editor; a failure is shown, the row can be tapped again.
    virtual QCoro::Task<void> open(HomeRecordSummary record) = 0;
};

class HomeQueueListPage : public QWidget {
    Q_OBJECT
public:
    struct Dependencies {
        HomeQueueCategory category = HomeQueueCategory::drafts;
        std::shared_ptr<HomeQueueSource> source;
        // The page was pushed: its back button asks for the page below (backRequested).
        bool canGoBack = false;
    };

    explicit HomeQueueListPage(Dependencies dependencies, QWidget* parent = nullptr);
    qint64 offset() const { return m_offset; }
    void reload();

signals:
    void backRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    QCoro::Task<void> load();
    void showPage(const HomeQueuePage& page);
    void showError(const QString& text);
    void retranslate();
    void applyThemeColors();

    Dependencies m_deps;
    qint64 m_offset = 0;
    quint64 m_generation = 0;
    QStackedWidget* m_states = nullptr;
    QToolButton* m_back = nullptr;
    QToolButton* m_refresh = nullptr;
    QLabel* m_error = nullptr;
    QVBoxLayout* m_list = nullptr;
    QLabel* m_range = nullptr;
    QPushButton* m_previous = nullptr;
    QPushButton* m_next = nullptr;
    QLabel* m_title = nullptr;
    QPushButton* m_retry = nullptr;
    // The page last shown, drawn again in a new language.
    std::optional<HomeQueuePage> m_shownPage;
};

class ProviderContainer;

// The page's reads over the signed-in account: homeQueuePageProvider of the profile's company (no
// read, only the loading state, while there is no profile or no company), Refresh and Retry drop
// every queue page; `open` opens a record in its editor.
HomeQueueListPage::Dependencies homeQueuePageDependencies(ProviderContainer& account, HomeQueueCategory category,
    std::function<QCoro::Task<void>(HomeRecordSummary)> open);

} // namespace quorvane
