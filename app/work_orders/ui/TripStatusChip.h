#pragma once

// The status of a work order as a small tinted chip: its label in the interface language, in the
// status's colour. The status comes as the stored text and is read with tripStatusFromText.

#include <QLabel>
#include <QString>

namespace quorvane {

class TripStatusChip : public QLabel {
    Q_OBJECT
public:
    explicit TripStatusChip(const QString& statusText, QWidget* parent = nullptr);
    void setStatusText(const QString& statusText);
    // The status's name ("draft", "active", "inProgress", "completed", "cancelled").
    QString statusName() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    QString m_statusText;
    bool m_refreshing = false;
};

} // namespace quorvane
