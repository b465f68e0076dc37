#pragma once

#include <QObject>

namespace quorvane {

// Tells the screens that the import controller's state changed.
class TachoImportSignals : public QObject {
    Q_OBJECT
signals:
    void stateChanged();
};

} // namespace quorvane
