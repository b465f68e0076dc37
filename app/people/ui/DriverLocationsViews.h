#pragma once

// The drivers' shared phone locations for dispatchers: the app-bar button, the dialog, and the view
// of a small map with one marker per located driver beside one card per driver.

#ifndef Q_MOC_RUN
#include "core/shell/PageContext.h"
#include "people/data/DriverLiveLocations.h"
#endif

#include <QDialog>
#include <QToolButton>
#include <QWidget>

#include <memory>

class QScrollArea;
class QVBoxLayout;

namespace quorvane {

class ProviderSubscription;
class TileMapWidget;

inline constexpr double kDriverLocationsInitialZoom = 12;
inline constexpr double kDriverLocationSelectedZoom = 13;

class DriverLocationsButton : public QToolButton {
    Q_OBJECT
public:
    DriverLocationsButton(PageContext context, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    PageContext m_context;
};

// The map and the cards of one list; the selection and the camera are kept while it lives.
class DriverLocationsView : public QWidget {
    Q_OBJECT
public:
    DriverLocationsView(PageContext context, QWidget* parent = nullptr);

    // Rebuilds the cards and markers for `rows`; "now" is read once per call.
    void setRows(QList<DriverLiveLocation> rows);
    void selectDriverLocation(const DriverLiveLocation& row);
    QString selectedWorkerId() const { return m_selected; }
    TileMapWidget* map() const { return m_map; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();

    PageContext m_context;
    QList<DriverLiveLocation> m_rows;
    QString m_selected;
    bool m_cameraPlaced = false;
    TileMapWidget* m_map;
    QVBoxLayout* m_cards;
    QWidget* m_mapFrame;
    bool m_rebuildPending = false;
};

class DriverLocationsDialog : public QDialog {
    Q_OBJECT
public:
    DriverLocationsDialog(PageContext context, QWidget* parent = nullptr);
    ~DriverLocationsDialog() override;

    DriverLocationsView* view() const { return m_view; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void build();
    void showState();

    PageContext m_context;
    std::unique_ptr<ProviderSubscription> m_subscription;
    QWidget* m_spinner = nullptr;
    QWidget* m_retry = nullptr;
    QScrollArea* m_scroll = nullptr;
    DriverLocationsView* m_view = nullptr;
    bool m_buildPending = false;
};

void openDriverLocationsDialog(QWidget* context, const PageContext& people);

} // namespace quorvane
