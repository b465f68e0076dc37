#pragma once

// The tachograph page: its title, the import of a download, the drivers' hours, the review of
// the compliance findings (a notification's finding first) and the company's saved imports, kept current. A
// saved import opens its own page.

#ifndef Q_MOC_RUN
#include "core/enums/StartupEnums.h"
#include "domain/common/RouteArguments.h"
#include "tachograph/data/TachoRangeFiles.h"
#include "tachograph/data/TachoRepository.h"
#include "tachograph/live/SavedImportsFilter.h"
#endif
#include "tachograph/data/TachoSync.h"
#include "tachograph/ui/DddImportButton.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QToolButton;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace quorvane {

class ComplianceReviewCard;
class TachoDataHealthCard;
class TachoImportsLive;
class TachoSyncButton;
struct Truck;
struct Worker;

// Where the overview's Excel export goes: the documents folder (empty when there is none) and
// the hand-over of the saved file to the system, which throws when it cannot start.
struct TachoExportTarget {
    std::function<QString()> documentsFolder;
    std::function<void(const QString& path)> openFile;
};

class TachoScreen : public QWidget {
    Q_OBJECT
public:
    // `opened`: the finding or sync run a notification opened, brought into view. `back`: the
    // narrow layout's back arrow (none without it).
    explicit TachoScreen(const PageContext& context, QWidget* parent = nullptr, TachoRouteArguments opened = {},
                         TachoExportTarget exportTarget = {}, std::function<void()> back = {});

    // The overview's export of its range: the workbook saved and opened, or why not.
    QCoro::Task<void> exportRange();
    ~TachoScreen() override;

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    // The parts of the rebuilt screen: the loading or failed state before the imports are read;
    // the overview of the period; the summaries and the linked workers' and trucks' lists asked
    // for once; the search, chips and count; the cards of the imports shown.
    void showImportsNotLoaded();
    // Asks the live list for the kind and search shown.
    void askImports();
    void addOverview(const TachoImportCounts& counts);
    void askSummaries(const QList<TachoImportRecord>& imports);
    void followLinkedLists(const QList<TachoImportRecord>& imports);
    void refreshFilterBar(const TachoImportCounts& list, bool filtered, bool wide);
    void addImportCards(const QList<TachoImportRecord>& shown, const QList<Worker>& workers, const QList<Truck>& vehicles,
        bool wide);
    // The narrow or wide forms of the title bar and the cards.
    void applyWidth();
    // The list's count badge in the colours of the current theme.
    void styleCountBadge();
    // Scrolls the notification's card to 5 % below the top of the view.
    void reveal();
    QWidget* buildSectionHead(QWidget* parent);
    QWidget* loadingPlaceholders(QWidget* parent) const;
    // The card of a company without saved imports, with its own import button.
    QWidget* emptyCard(QWidget* parent);
    // The summaries of the listed imports not asked for yet; an import's content never changes,
    // so each is read once.
    QCoro::Task<void> loadSummaries(QStringList importIds);
    QCoro::Task<void> confirmAndDeleteImport(TachoImportRecord record);
    // The overview's sums over all saved days and over the picked range, for the list and range
    // the basis names.
    QCoro::Task<void> loadRangeSummary(QString basis, std::optional<TachoDayRange> picked);
    // The sums over all saved days, once read.
    std::optional<TachoRangeSummary> allTimeSummary() const;
    std::optional<TachoDayRange> effectiveRange() const;

    PageContext m_context;
    QLabel* m_title = nullptr;
    DddImportButton* m_import = nullptr;
    TachoSyncButton* m_sync = nullptr;
    QWidget* m_back = nullptr;
    QScrollArea* m_scroll = nullptr;
    // The card a notification opened; kept in view while the cards above it load, until the
    // user scrolls.
    QPointer<QWidget> m_revealed;
    bool m_revealPinned = false;
    bool m_revealing = false;
    // Where a rebuild found the list, put back as the rebuilt list grows to it: the new cards are
    // shown only once the event loop runs, so the first layout after a rebuild finds the page short
    // and would leave it at its top. A scroll of the user's own, or a second, ends the wait.
    std::optional<int> m_keptScroll;
    int m_keptScrollSerial = 0;
    void keepScrollPosition();
    QWidget* m_issueBanner = nullptr;
    QLabel* m_issue = nullptr;
    QPushButton* m_issueRetry = nullptr;
    TachoDataHealthCard* m_dataHealth = nullptr;
    ComplianceReviewCard* m_review = nullptr;
    QHash<QString, TachoImportSummary> m_summaries;
    QSet<QString> m_summariesAsked;
    QSet<QString> m_summariesFailed;
    QSet<QString> m_summariesPending;
    bool m_watchingWorkers = false;
    bool m_watchingTrucks = false;
    QVBoxLayout* m_overview = nullptr;
    // The list's search, kind chips and count, kept while the page lives.
    QLineEdit* m_search = nullptr;
    QToolButton* m_searchClear = nullptr;
    QList<QPushButton*> m_filterChips;
    QPushButton* m_filterClear = nullptr;
    QLabel* m_sectionTitle = nullptr;
    QLabel* m_count = nullptr;
    TachoImportFilter m_filter = TachoImportFilter::all;
    int m_columns = 0;
    // Whether the overview was built with its period panels stacked (compact).
    bool m_overviewCompact = false;
    bool m_gridRebuildQueued = false;
    QVBoxLayout* m_rows = nullptr;
    QWidget* m_rowsHost = nullptr;
    // The overview's sums and the list and range they were asked for.
    std::optional<TachoRangeSummary> m_allTime;
    std::optional<TachoRangeSummary> m_rangeSummary;
    QString m_rangeBasis;
    // The overview's range: all days while the preset is all time, else the days picked.
    DateRangePreset m_preset = DateRangePreset::allTime;
    std::optional<TachoDayRange> m_pickedRange;
    TachoExportTarget m_exportTarget;
    bool m_exporting = false;
    TachoImportsLive* m_live = nullptr;
    std::unique_ptr<QObject> m_relay;
};

} // namespace quorvane
