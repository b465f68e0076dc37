/*
 * Declares a dialog that keeps a provider subscription for as long as it lives and switches
 * between progress, retry and the list of locations.
 */
#pragma once

// The dialog of the drivers' last known locations on a map, and how a page opens it.

#ifndef Q_MOC_RUN
#include "core/shell/PageContext.h"
#include "people/data/DriverLiveLocations.h"
#endif

#include "people/ui/DriverLocationsViews.h"

#include <QDialog>
#include <QWidget>
#include <memory>

class QScrollArea;

namespace quorvane {

class ProviderSubscription;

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
    // Owned here, so the listener goes away together with the dialog.
    std::unique_ptr<ProviderSubscription> m_subscription;
    // These four widgets stay null until build() has run; Qt's parent chain owns them, not these
    // pointers.
    QWidget* m_spinner = nullptr;
    QWidget* m_retry = nullptr;
    QScrollArea* m_scroll = nullptr;
    DriverLocationsView* m_view = nullptr;
    bool m_buildPending = false;
};

void openDriverLocationsDialog(QWidget* context, const PageContext& people);

} // namespace quorvane
