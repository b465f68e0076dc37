#pragma once

// The folder chooser of a vehicle panel's move.

#ifndef Q_MOC_RUN
#include "domain/gps/GpsFolders.h"
#endif

#include <QDialog>
#include <QList>
#include <QString>

#include <optional>

namespace quorvane {

// The folder chooser of a move: a button per destination ("gpsMoveTarget-unassigned",
// "gpsMoveTarget-<folder id>"); `chosen` gives "" for Unassigned or the folder id.
class GpsFolderChooserDialog : public QDialog {
    Q_OBJECT
public:
    GpsFolderChooserDialog(const QString& title, bool offerUnassigned, const QList<GpsFolderWithVehicles>& folders,
        QWidget* parent);
    std::optional<QString> chosen() const { return m_chosen; }

private:
    std::optional<QString> m_chosen;
};

} // namespace quorvane
