#pragma once

// The geofence workspace as a card: a header with the title and a close button, the "Create" and
// "Manage" tabs, the chosen tab's content, and on the Create tab a footer with Cancel and "Create
// Geofence". It keeps no draft: the owning screen passes the tab and whether a geofence can be
// created, and answers the signals (a tab chosen switches nothing until the owner passes it in).

#ifndef Q_MOC_RUN
#include "domain/catalogue/GpsEnums.h"
#endif

#include <QFrame>

class QLabel;
class QPushButton;
class QStackedWidget;
class QWidget;

namespace quorvane {

struct GeofenceWorkspacePanelOptions {
    // Inside a sheet or page: no shadow; floating: elevation 3.
    bool embedded = false;
    bool showHeader = true;
    // The footer is shown on the Create tab only.
    bool showFooter = true;
};

class GeofenceWorkspacePanel : public QFrame {
    Q_OBJECT
public:
    // The panel takes both contents as its children.
    GeofenceWorkspacePanel(QWidget* createContent, QWidget* manageContent, GeofenceWorkspacePanelOptions options,
        QWidget* parent = nullptr);

    void setTab(GeofenceWorkspaceTab tab);
    GeofenceWorkspaceTab tab() const { return m_tab; }
    void setCanCreate(bool can);

signals:
    void tabChosen(quorvane::GeofenceWorkspaceTab tab);
    void closeRequested();
    void cancelRequested();
    void createRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    GeofenceWorkspacePanelOptions m_options;
    GeofenceWorkspaceTab m_tab = GeofenceWorkspaceTab::create;
    QWidget* m_header = nullptr;
    QLabel* m_icon = nullptr;
    QLabel* m_title = nullptr;
    QPushButton* m_close = nullptr;
    QPushButton* m_createTab = nullptr;
    QPushButton* m_manageTab = nullptr;
    QStackedWidget* m_pages = nullptr;
    QWidget* m_footer = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_create = nullptr;
};

} // namespace quorvane
