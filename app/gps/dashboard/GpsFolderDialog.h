#pragma once

// The vehicle panel's dialog that creates a GPS folder or changes one's name and colour.

#ifndef Q_MOC_RUN
#include "domain/gps/GpsFolders.h"
#endif

#include <qcoro/qcorotask.h>
#include <QDialog>
#include <QList>
#include <QString>

#include <optional>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace quorvane {

class GpsFolderGroupsNotifier;

// "New Folder" / "Edit Folder": the name and one of the colour swatches, saved through the folder
// state; a failure keeps the dialog open with "Error: " and its text.
class GpsFolderDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kColors[] = {"#EF4444", "#F97316", "#EAB308", "#22C55E", "#14B8A6", "#0EA5E9",
        "#3B82F6", "#8B5CF6", "#EC4899", "#6B7280"};
    GpsFolderDialog(GpsFolderGroupsNotifier& folders, std::optional<GpsFolder> folder, QWidget* parent);

protected:
    void changeEvent(QEvent* event) override;

private:
    void pickColor(std::optional<QString> color);
    void recolour();
    void save();
    QCoro::Task<void> saveBody(QString name);

    GpsFolderGroupsNotifier& m_folders;
    std::optional<GpsFolder> m_folder;
    std::optional<QString> m_color;
    QLineEdit* m_name = nullptr;
    QAction* m_nameIcon = nullptr;
    QLabel* m_error = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_cancel = nullptr;
    QList<QToolButton*> m_swatches;
};

} // namespace quorvane
