#pragma once

// An invoice's relations as panels of its action dialog: the work orders it bills and its notes.

#ifndef Q_MOC_RUN
#include "domain/catalogue/WorkOrderRecords.h"
#include "finance/lists/RelatedDocuments.h"
#endif

#include <functional>
#include <qcoro/qcorotask.h>

class QVBoxLayout;

namespace quorvane {

// The invoice's linked work orders: loading, then one tile per work order (number, route);
// nothing when none could be read.
class LinkedWorkOrdersPanel : public QWidget {
    Q_OBJECT
public:
    LinkedWorkOrdersPanel(std::function<QCoro::Task<QList<Trip>>()> load, std::function<void(QString)> tapped,
        QWidget* parent = nullptr);
    bool isLoading() const { return m_loading; }

private:
    QCoro::Task<void> run();

    std::function<QCoro::Task<QList<Trip>>()> m_load;
    std::function<void(QString)> m_tapped;
    QVBoxLayout* m_layout = nullptr;
    bool m_loading = true;
};

// The notes issued against an invoice: loading, the list, "none", or, when the read failed, a
// message with Retry, so that nobody takes a failed read for an invoice without notes.
class RelatedNotesPanel : public QWidget {
    Q_OBJECT
public:
    enum class State { loading, loaded, failed };
    RelatedNotesPanel(std::function<QCoro::Task<RelatedNotes>()> load, QWidget* parent = nullptr);
    State state() const { return m_state; }
    void reload();

private:
    QCoro::Task<void> run();
    void showNotes(const RelatedNotes& notes);
    void clear();

    std::function<QCoro::Task<RelatedNotes>()> m_load;
    QVBoxLayout* m_layout = nullptr;
    State m_state = State::loading;
    quint64 m_generation = 0;
};

} // namespace quorvane
