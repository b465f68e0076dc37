#pragma once

// The choice of an appointment's time type: fixed, a window, date only or a deadline, each with
// its example. Select gives the chosen type; Cancel gives nothing.

#include "domain/catalogue/WorkOrderEnums.h"

#include <QDialog>

#include <optional>

#include <qcoro/qcorotask.h>

class QButtonGroup;

namespace quorvane {

class TimeTypeChooserDialog : public QDialog {
public:
    explicit TimeTypeChooserDialog(std::optional<ActivityTimeType> initialType, QWidget* parent = nullptr);

    ActivityTimeType selection() const { return m_selection; }
    // The type after Select; none after Cancel or while open.
    const std::optional<ActivityTimeType>& result() const { return m_result; }

private:
    ActivityTimeType m_selection;
    std::optional<ActivityTimeType> m_result;
    QButtonGroup* m_group = nullptr;
};

// Opens the chooser over `context` with `current` selected; the chosen type, or none on Cancel.
QCoro::Task<std::optional<ActivityTimeType>> showTimeTypePicker(QWidget* context, std::optional<ActivityTimeType> current);

} // namespace quorvane
