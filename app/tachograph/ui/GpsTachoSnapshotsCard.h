#pragma once

// "Saved GPS tachograph snapshots" on the tachograph page: the providers' counters archived once
// a day, of a chosen period (the last 90 days at first), newest first, each row opening to its
// counters.

#ifndef Q_MOC_RUN
#include "core/enums/StartupEnums.h"
#include "core/runtime/Json.h"
#endif

#include <QDate>
#include <QFrame>

#include <qcoro/qcorotask.h>

class QLabel;
class QVBoxLayout;

namespace quorvane {

class DateRangePresetChip;
class ProviderContainer;

class GpsTachoSnapshotsCard : public QFrame {
    Q_OBJECT
public:
    explicit GpsTachoSnapshotsCard(ProviderContainer* account, QWidget* parent = nullptr);
    ~GpsTachoSnapshotsCard() override;

    // Reads the current period again.
    QCoro::Task<void> reload();
    QDate firstDay() const { return m_first; }
    QDate lastDay() const { return m_last; }

protected:
    void changeEvent(QEvent* event) override;

private:
    enum class Load { loading, loaded, failed };
    void rebuild();
    void paintNote();

    ProviderContainer* m_account = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_note = nullptr;
    DateRangePresetChip* m_period = nullptr;
    QVBoxLayout* m_rows = nullptr;
    QWidget* m_rowsHost = nullptr;
    QDate m_first;
    QDate m_last;
    DateRangePreset m_preset = DateRangePreset::last90Days;
    Load m_load = Load::loading;
    Json m_snapshots = Json::array();
    quint64 m_generation = 0;
};

} // namespace quorvane
