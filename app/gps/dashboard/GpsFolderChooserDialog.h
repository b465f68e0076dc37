#pragma once

// The folder chooser of a vehicle panel's move.

#ifndef Q_MOC_RUN
#include "domain/gps/GpsFolders.h"
#endif

#include <QDialog>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

class QPushButton;

namespace quorvane {

// The folder chooser of a move: a button per destination ("gpsMoveTarget-unassigned",
// "gpsMoveTarget-<folder id>"); `chosen` gives "" for Unassigned or the folder id.
class GpsFolderChooserDialog : public QDialog {
    Q_OBJECT
public:
    GpsFolderChooserDialog(const QString& title, bool offerUnassigned, const QList<GpsFolderWithVehicles>& folders,
        QWidget* parent);
    std::optional<QString> chosen() const { return m_chosen; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void recolour();

    std::optional<QString> m_chosen;
    QList<std::pair<QPushButton*, char16_t>> m_icons;
};

} // namespace quorvane
