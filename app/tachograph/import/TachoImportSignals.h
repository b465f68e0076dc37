#pragma once

#include <QObject>

namespace quorvane {

// Tells the screens that the import controller's state changed; the saved imports list also
// tells its refresh tick (every 300 s in the foreground), which the tachograph cards that follow
// the tick reload on.
class TachoImportSignals : public QObject {
    Q_OBJECT
signals:
    void stateChanged();
    void ticked();
};

} // namespace quorvane
