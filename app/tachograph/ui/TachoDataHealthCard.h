#pragma once

// "Tachograph data health" on the tachograph page: the providers' sync lines and one card per
// tachograph identity with how current its data is.

#ifndef Q_MOC_RUN
#include "tachograph/data/TachoDataHealth.h"
#include "tachograph/data/TachoSync.h"
#include "tachograph/api/TachoSyncRunNotice.h"
#endif

#include <QFrame>

#include <qcoro/qcorotask.h>

class QGridLayout;
class QLabel;
class QToolButton;

namespace quorvane {

class ProviderContainer;

// One line of a subject's card: the muted label taking the free width, then the value in
// semibold at the end, in the error colour when highlighted.
class TachoHealthDetailRow : public QWidget {
public:
    TachoHealthDetailRow(const QString& label, const QString& value, bool highlighted, QWidget* parent = nullptr);
};

// One identity: its name and status badge, the coverage message, the coverage, source, archive,
// odometer and (vehicles) card-absent rows, and the last sync error.
class TachoSubjectHealthCard : public QFrame {
public:
    explicit TachoSubjectHealthCard(const TachoSubjectHealth& health, QWidget* parent = nullptr);
};

// The grid's columns at an available width (wide layout): 3 from 1200 px, else 2.
int tachoHealthColumns(int width);

class TachoDataHealthCard : public QFrame {
    Q_OBJECT
public:
    // `syncRunId`: the sync run a notification opened, shown above the providers' lines.
    TachoDataHealthCard(ProviderContainer* account, bool compact, QWidget* parent = nullptr,
                        std::optional<QString> syncRunId = std::nullopt);
    ~TachoDataHealthCard() override;

    void setCompact(bool compact);
    // Reads the providers' sync health and the identities' data health again.
    QCoro::Task<void> reload();

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class Load { loading, loaded, failed };
    QCoro::Task<void> loadSubjects();
    QCoro::Task<void> loadSyncHealth();
    QCoro::Task<void> loadSelectedRun();
    void rebuild();
    void rebuildSelectedRun();

    ProviderContainer* m_account = nullptr;
    bool m_compact = false;
    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    QToolButton* m_refresh = nullptr;
    QLabel* m_syncLines = nullptr;
    std::optional<QString> m_syncRunId;
    QWidget* m_selected = nullptr;
    Load m_selectedLoad = Load::loading;
    std::optional<TachoSyncRunNotice> m_selectedRun;
    quint64 m_selectedGeneration = 0;
    QWidget* m_body = nullptr;
    QGridLayout* m_grid = nullptr;
    int m_columns = 0;
    Load m_subjectsLoad = Load::loading;
    QList<TachoSubjectHealth> m_subjects;
    Load m_syncLoad = Load::loading;
    QList<TachoSyncHealthRow> m_syncRows;
    // Each load's number: only the latest started one's answer is shown.
    quint64 m_subjectsGeneration = 0;
    quint64 m_syncGeneration = 0;
};

} // namespace quorvane
