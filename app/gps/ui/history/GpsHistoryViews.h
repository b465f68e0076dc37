#pragma once

// The views of the GPS history screen (plain widgets without signals of their own: every choice
// goes back to the screen through its actions interfaces): the search bar (a row on wide screens,
// one summary card on narrow ones), the workspace that shows loading, error, prompt, no-data or the
// map beside the driving ranges, the narrow layout's details sheet with its toggle, the ranges
// panel by day, and the date-range sheet. They keep view state only.

#include "core/enums/StartupEnums.h"
#include "core/runtime/AsyncGuard.h"
#include "core/runtime/Instant.h"
#include "domain/catalogue/GpsEnums.h"
#include "domain/catalogue/GpsProviderRecords.h"
#include "gps/history/screen/GpsHistoryMapContent.h"
#include "gps/history/screen/GpsDrivingRanges.h"
#include "gps/history/screen/GpsHistoryController.h"
#include "gps/history/screen/GpsHistoryRules.h"
#include "gps/history/screen/GpsHistoryScreenState.h"
#include "gps/history/screen/GpsHistoryStops.h"
#include "gps/planner/HistoryTolls.h"

#include <QDialog>
#include <QHash>
#include <QSet>
#include <QFrame>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QCalendarWidget;
class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVariantAnimation;
class QVBoxLayout;

namespace quorvane {

class Clock;

class GpsHistoryMap;
class GpsHistoryWorkspaceActions;
class MapTileSource;
class MaterialIconLabel;
class SheetToggleHandle;

// What the search bar's controls ask of the screen.
class GpsHistorySearchActions {
public:
    virtual ~GpsHistorySearchActions() = default;
    virtual void selectVehicle(const QString& vehicleKey) = 0;
    virtual void selectPreset(DateRange preset) = 0;
    virtual void openRangePicker() = 0;
    // Back to the live map.
    virtual void liveLocation() = 0;
};

// The bar across the top of the history screen.
class GpsHistorySearchBar : public QFrame {
public:
    static constexpr int kWideFrom = 1200;

    explicit GpsHistorySearchBar(GpsHistorySearchActions& actions, QWidget* parent = nullptr);

    void setInputs(QList<GpsVehicle> historyVehicles, const GpsHistorySelection& selection);
    bool isCompact() const { return m_compact; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void relayout();
    void refresh();

    GpsHistorySearchActions& m_actions;
    QList<GpsVehicle> m_vehicles;
    GpsHistorySelection m_selection;
    bool m_compact = false;
    bool m_refreshing = false;
    QWidget* m_wide = nullptr;
    QFrame* m_card = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_warning = nullptr;
    QComboBox* m_vehicleBox = nullptr;
    QComboBox* m_presetBox = nullptr;
    QPushButton* m_rangeButton = nullptr;
    QPushButton* m_live = nullptr;
    QLabel* m_cardVehicle = nullptr;
    QLabel* m_cardPeriod = nullptr;
};

// The sheet over the map in the narrow layout: its height a fraction of the workspace (0.16 to
// 0.86, starting at 0.32), toggled between the two ends by the strip at its top.
class GpsHistoryDetailsSheet : public QFrame {
public:
    static constexpr double kInitial = 0.32;
    static constexpr double kMinimum = 0.16;
    static constexpr double kMaximum = 0.86;
    static constexpr double kExpandedFrom = 0.6;
    // Where a drag released between sizes settles: the nearest of these.
    static constexpr double kSnapSizes[] = {0.16, 0.48, 0.86};

    explicit GpsHistoryDetailsSheet(QWidget* content, QWidget* parent);

    double fraction() const { return m_fraction; }
    void setFraction(double fraction);
    bool isSheetExpanded() const { return isVisible() && m_fraction >= kExpandedFrom; }
    // Animates to the other end over 260 ms; nothing before the sheet is laid out.
    void toggle();
    SheetToggleHandle* handle() const { return m_handle; }
    // Places the sheet along the bottom of its parent.
    void place();

protected:
    void changeEvent(QEvent* event) override;
    // A drag on the strip resizes the sheet and settles on a snap size; a press without a drag
    // stays a tap.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SheetToggleHandle* m_handle = nullptr;
    std::optional<double> m_dragStartY;
    double m_dragStartFraction = kInitial;
    bool m_dragging = false;
    QVariantAnimation* m_animation = nullptr;
    double m_fraction = kInitial;
};

// The toll card at the top of the details: the total and the planned API calls against 250, the
// running calculation and its result by country. It only presents the toll controller's state.
class GpsHistoryTollPanel : public QFrame {
public:
    // Calculate and Clear go to `actions`' tolls; none: they do nothing.
    explicit GpsHistoryTollPanel(GpsHistoryWorkspaceActions* actions, QWidget* parent = nullptr);

    void setInputs(const HistoryTollPanelState& state, bool canCalculate);

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();

    GpsHistoryWorkspaceActions* m_actions = nullptr;
    HistoryTollPanelState m_state;
    bool m_canCalculate = false;
    bool m_detailsExpanded = false;
    bool m_rebuilding = false;
    QLabel* m_summary = nullptr;
    QToolButton* m_details = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_calculate = nullptr;
    QWidget* m_body = nullptr;
    QVBoxLayout* m_bodyColumn = nullptr;
};

// The place names of positions the history panel shows, asked once per position: an answer
// (also none) is kept for the panel's life, and whoever asked is told when it arrives.
class GpsHistoryPlaceNames {
public:
    using Lookup = std::function<QCoro::Task<std::optional<QString>>(double latitude, double longitude)>;
    explicit GpsHistoryPlaceNames(Lookup lookup);
    ~GpsHistoryPlaceNames();
    GpsHistoryPlaceNames(const GpsHistoryPlaceNames&) = delete;
    GpsHistoryPlaceNames& operator=(const GpsHistoryPlaceNames&) = delete;

    // The name known for the position (blank when it has none); none while it is asked for, and
    // `answered` runs once the answer is kept.
    std::optional<QString> placeName(LatLng position, std::function<void()> answered);

private:
    QCoro::Task<void> ask(QString key, LatLng position, AsyncGuard::Ticket ticket);

    Lookup m_lookup;
    QHash<QString, QString> m_names;
    QHash<QString, QList<std::function<void()>>> m_waiting;
    AsyncGuard m_guard;
};

// Where a point or stop is: the address (known, else the place name looked up) above the
// coordinates, each with a copy button; a long address opens in full on request.
class GpsLocationLines : public QWidget {
public:
    static constexpr int kLongAddress = 50;
    // `toggleExpanded` absent: always as `expanded` says, without the expand button.
    GpsLocationLines(LatLng position, std::optional<QString> knownAddress, GpsHistoryPlaceNames* placeNames,
        bool expanded, std::function<void()> toggleExpanded, QWidget* parent);

private:
    void rebuild();

    LatLng m_position;
    std::optional<QString> m_known;
    GpsHistoryPlaceNames* m_placeNames = nullptr;
    bool m_expanded = false;
    std::function<void()> m_toggle;
};

// The Stops tab: the observed stopped time with the notes on how stops are found, then a section
// per Sofia day with a card per stop; a tap selects the stop on the map, and the selected card
// shows its place and is scrolled into view.
class GpsStopsByDayList : public QWidget {
public:
    GpsStopsByDayList(const HistoryStopScan& analysis, const std::optional<HistoryStop>& selected, bool longRange,
        std::function<void(const HistoryStop&)> selectStop, GpsHistoryPlaceNames* placeNames, QWidget* parent);
    // Scrolls `scroll` so that the selected card sits 20 % below the top of its view, after the
    // next layout; nothing without a selected card or when the list is gone by then.
    void revealSelected(QScrollArea* scroll);

private:
    QPointer<QWidget> m_selectedCard;
};

// The details column: header, toll card, summary, Movement with the driving ranges by day or
// Stops with the stops by day.
class GpsHistoryRangesPanel : public QWidget {
public:
    // `tollActions`: what the toll card's buttons go to; none: they do nothing.
    GpsHistoryRangesPanel(std::function<void(std::optional<GpsDrivingRange>)> selectRange,
        GpsHistoryWorkspaceActions* tollActions, QWidget* parent = nullptr);
    ~GpsHistoryRangesPanel() override;

    // `stacked`: in the narrow layout's sheet, where the cards put their blocks one under another.
    // `selectedPointTime`: the point picked on the map; the range holding it is tinted.
    void setInputs(const QList<GpsHistoryPoint>& points, const std::optional<GpsDrivingRange>& viewingRange,
        bool stacked = false, std::optional<Instant> selectedPointTime = std::nullopt);
    void setTolls(const HistoryTollPanelState& state, bool canCalculate);
    // The stops for the Stops tab; selecting another stop than before opens the tab.
    void setStops(const HistoryStopScan& analysis, const std::optional<HistoryStop>& selected, bool longRange);
    void setStopActions(std::function<void(const HistoryStop&)> selectStop, GpsHistoryPlaceNames::Lookup placeLookup);

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    void fillColumn();
    void schedulePinnedHeaderUpdate();
    void scheduleRowBuild();
    void updatePinnedHeader();

    void addStops(QWidget* body);
    // Builds the range rows whose places come into the list's view (and a screen below it); the
    // others wait as empty places of a row's height.
    void buildRowsInView();
    void layOutContent();
    QWidget* rangeRow(const GpsDrivingRange& range, QWidget* parent);
    QWidget* rangeCard(const GpsRangeFigures& figures, bool withDate, const QString& firstKey, const QString& lastKey,
        QWidget* parent);
    void toggleExpanded(const QString& key);

    std::function<void(std::optional<GpsDrivingRange>)> m_selectRange;
    std::function<void(const HistoryStop&)> m_selectStop;
    std::unique_ptr<GpsHistoryPlaceNames> m_placeNames;
    HistoryStopScan m_stops;
    std::optional<HistoryStop> m_selectedStop;
    bool m_longRange = false;
    bool m_showStops = false;
    bool m_summaryExpanded = false;
    bool m_stacked = false;
    std::optional<Instant> m_selectedPointTime;
    QSet<QString> m_expandedKeys;
    QScrollArea* m_scroll = nullptr;
    QLabel* m_header = nullptr;
    GpsHistoryTollPanel* m_tolls = nullptr;
    QList<GpsHistoryPoint> m_points;
    GpsHistoryMapSync m_pointsSync;
    QList<GpsDrivingRange> m_ranges;
    std::optional<GpsDrivingRange> m_viewing;
    QVBoxLayout* m_column = nullptr;
    bool m_rebuilding = false;
    // The Movement list's inline day headers by day, and the header held at the top of the
    // scrolled list once a day's own header has reached the top edge.
    QList<std::pair<QString, QPointer<QLabel>>> m_dayHeaders;
    QHash<QString, QString> m_dayHeaderTexts;
    QLabel* m_pinned = nullptr;
    std::optional<PinnedDayHeader> m_pinnedState;
    bool m_pinnedUpdateScheduled = false;
    // The places of range rows not built yet, in list order, and the height a built row takes.
    struct PendingRow {
        QPointer<QWidget> place;
        GpsDrivingRange range;
    };
    QList<PendingRow> m_pendingRows;
    int m_rowHeight = 0;
    bool m_rowBuildScheduled = false;
};

// What the workspace's controls ask of the screen.
class GpsHistoryWorkspaceActions {
public:
    virtual ~GpsHistoryWorkspaceActions() = default;
    // A new load of the whole period.
    virtual void retryHistory() = 0;
    virtual void clearViewingRange() = 0;
    virtual void selectRange(std::optional<GpsDrivingRange> range) = 0;
    virtual void calculateTolls() = 0;
    virtual void clearTolls() = 0;
    // A stop picked in the list or on the map; `focus` brings it into the map's view.
    virtual void selectStop(const HistoryStop& stop, bool focus) = 0;
    virtual void selectPoint(const GpsHistoryPoint& point) = 0;
    // The place name of a position, or none.
    virtual QCoro::Task<std::optional<QString>> lookUpPlaceName(double latitude, double longitude) = 0;
};

// The body of the history screen.
class GpsHistoryWorkspace : public QWidget {
public:
    struct Inputs {
        const GpsHistoryState* history = nullptr;
        bool wideLayout = true;
        std::optional<QString> vehicleKey;
        std::optional<Instant> from;
        std::optional<Instant> to;
        std::optional<GpsDrivingRange> viewingRange;
        QString vehicleLabel;
        HistoryTollPanelState tolls;
        bool canCalculateTolls = false;
        HistoryStopScan stops;
        std::optional<HistoryStop> selectedStop;
        // The time of the point picked on the map.
        std::optional<Instant> selectedPointTime;
        // Grows when the selected stop is to be brought into the map's view again.
        int stopFocus = 0;
        // The period spans more than 6 whole days: the stops' days start folded.
        bool longRange = false;
        // For the viewing range's "ago" texts.
        Instant now;
    };

    GpsHistoryWorkspace(MapTileSource& tiles, GpsHistoryWorkspaceActions& actions, QWidget* parent = nullptr);

    void setInputs(const Inputs& inputs);
    GpsHistoryDetailsSheet* sheet() const { return m_sheet; }
    GpsHistoryMap* historyMap() const { return m_map; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void placeContent();

    GpsHistoryWorkspaceActions& m_actions;
    Inputs m_inputs;
    GpsHistoryState m_shown;
    GpsHistoryView m_view = GpsHistoryView::prompt;
    QStackedWidget* m_stack = nullptr;
    QWidget* m_statusPage = nullptr;
    QWidget* m_content = nullptr;
    GpsHistoryMap* m_map = nullptr;
    GpsHistoryRangesPanel* m_panel = nullptr;
    QFrame* m_divider = nullptr;
    QWidget* m_panelHolder = nullptr;
    GpsHistoryDetailsSheet* m_sheet = nullptr;
    QFrame* m_banner = nullptr;
    QLabel* m_bannerText = nullptr;
    QPushButton* m_bannerRetry = nullptr;
    QFrame* m_chip = nullptr;
    QLabel* m_chipText = nullptr;
    MaterialIconLabel* m_chipIcon = nullptr;
};

// The centred "Date range too large" card the screen shows instead of the workspace.
QWidget* makeGpsHistoryRangeTooLargeView(int days, QWidget* parent);

// The date-range sheet: vehicle, preset, calendar days, From and To times; Apply checks and closes
// with the choice.
class GpsDateRangeSheet : public QDialog {
public:
    struct Inputs {
        Instant initialFrom;
        Instant initialTo;
        QDate firstDate;
        QDate lastDate;
        QList<GpsVehicle> vehicles; // the history vehicles
        std::optional<QString> vehicleKey;
        std::optional<DateRange> preset;
        // What the presets count back from.
        const Clock* clock = nullptr;
    };
    GpsDateRangeSheet(Inputs inputs, QWidget* parent);

    const std::optional<GpsHistoryScreenState::RangeChoice>& choice() const { return m_choice; }
    QString errorText() const;
    // What the buttons do, for the keyboard and the tests alike.
    void selectPreset(DateRange preset);
    void pickDay(QDate day);
    void clear();
    void apply();

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    Inputs m_inputs;
    std::optional<QString> m_vehicleKey;
    DateRange m_preset = DateRange::rangeFromCalendar;
    std::optional<QDate> m_start;
    std::optional<QDate> m_end;
    std::optional<TextPair> m_error;
    std::optional<QString> m_errorText;
    std::optional<GpsHistoryScreenState::RangeChoice> m_choice;
    bool m_refreshing = false;
    QComboBox* m_vehicleBox = nullptr;
    QComboBox* m_presetBox = nullptr;
    QLabel* m_summary = nullptr;
    QCalendarWidget* m_calendar = nullptr;
    QLineEdit* m_fromText = nullptr;
    QLineEdit* m_toText = nullptr;
    QLabel* m_errorLabel = nullptr;
};

} // namespace quorvane
