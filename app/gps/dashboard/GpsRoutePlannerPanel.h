#pragma once

// The quick route planner card of the GPS dashboard: from the selected vehicle's position (or a
// typed origin) over any stops to a destination. Every field edits the account's planner; the
// route is calculated 450 ms after the last change of a stop once every stop has a position, or
// at once by "Calculate". Stops take coordinates typed as text ("42.6977, 23.3219") and, with the
// address input registered, a chosen address.

#ifndef Q_MOC_RUN
#include "domain/catalogue/FleetRecords.h"
#include "work_orders/api/GpsPlaceSearch.h"
#include "gps/planner/GpsRoutePlanner.h"
#endif

#include "core/runtime/Clock.h"
#include "core/runtime/TextPair.h"

#include <QFrame>
#include <QHash>

#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace quorvane {

class AppBottomSheet;

class GpsRoutePlannerPanel : public QFrame {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kCalculationDelay{450};

    GpsRoutePlannerPanel(GpsRoutePlannerController& planner, Clock& clock, QWidget* parent = nullptr);
    ~GpsRoutePlannerPanel() override;

    // The fleet truck whose profile the route takes; none: the default truck profile.
    void setTruck(std::optional<Truck> truck);
    // Stops found by address as well (the address input of `fields` over the account's places);
    // without it they take typed coordinates only.
    void setPlaceSearch(ProviderContainer& account, std::shared_ptr<GpsPlaceSearchFields> fields);

signals:
    void closeRequested();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void onState();
    void scheduleCalculation();
    void calculateNow();
    void rebuild();
    // The card's parts, top to bottom, each added to `body`: the title with reverse, clear and
    // close; the choice of origin while the truck's place is known; a row per stop; add and calculate,
    // the default profile's note and the error line.
    void buildHeaderRow(QVBoxLayout* body);
    void buildOriginChoice(QVBoxLayout* body);
    void buildStopRows(QVBoxLayout* body);
    void buildActions(QVBoxLayout* body);
    // A row of `label`, `field` and its `controls` (none: the field alone).
    void addLabelledRow(QVBoxLayout* body, const QString& label, QWidget* field, QWidget* controls = nullptr);
    void refreshTexts();
    QWidget* stopField(const GpsRoutePlannerStop& stop, const QString& key, QWidget* parent);
    void stopEdited(const QString& stopId, GpsRouteStopRole role, const QString& text);
    void setStop(const QString& stopId, GpsRouteStopRole role, const GpsPlaceChoice& place);
    QString structureKey() const;
    // The origins as two side-by-side choices (wide card) or a "From" list.
    bool originAsSegments() const;
    // The language and theme colours the card was made in.
    QString lookKey() const;

    GpsRoutePlannerController& m_planner;
    Clock& m_clock;
    ProviderContainer* m_account = nullptr;
    std::shared_ptr<GpsPlaceSearchFields> m_places;
    int m_listener = 0;
    std::optional<Truck> m_truck;
    std::optional<QString> m_signature;
    QString m_structure;
    QString m_look;
    bool m_firstFrameDone = false;
    bool m_building = false;
    TimerHandle m_pending;

    QVBoxLayout* m_column = nullptr;
    QWidget* m_body = nullptr;
    QHash<QString, QLineEdit*> m_fields;
    QToolButton* m_reverse = nullptr;
    QToolButton* m_clear = nullptr;
    QPushButton* m_calculate = nullptr;
    QLabel* m_error = nullptr;
    QVBoxLayout* m_resultSlot = nullptr;
    QWidget* m_result = nullptr;
    QString m_resultKey;
};

// The account's planner in a modal sheet over the window of `context`, for `truck` (none: the
// default truck profile): it opens at 0.72 of the window's height, is dragged between 0.42 and
// 0.92, and the planner's close ends it. Stops are found by address where the work orders offer
// their address input. The sheet deletes itself when it ends.
AppBottomSheet* openRoutePlannerSheet(QWidget* context, ProviderContainer& account, std::optional<Truck> truck);

} // namespace quorvane
