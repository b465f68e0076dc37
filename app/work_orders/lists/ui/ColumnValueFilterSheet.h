#pragma once

// The values of one work-order column to keep in the list: every distinct cell text of the column
// over the work orders the current search selects (other column filters do not narrow it), with
// the values chosen before always listed, a search over them, and Apply. A failed load still lets
// the chosen values be cleared and applied, and offers a retry.

#include "work_orders/api/WorkOrderListQuery.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class QLabel;
class QProgressBar;
class QPushButton;

namespace quorvane {

class MultiValueChecklist;
class ProviderContainer;
class ProviderSubscription;

class ColumnValueFilterSheet : public QWidget {
public:
    struct Inputs {
        QString title;
        QString columnId;
        QSet<QString> initialSelection;
    };
    // `query` is the list's query; only its search part chooses the values.
    ColumnValueFilterSheet(ProviderContainer& account, const WorkOrderListQuery& query, Inputs inputs, QWidget* parent = nullptr);
    ~ColumnValueFilterSheet() override;

    const QSet<QString>& selected() const;
    // The values listed now (after the search).
    const QStringList& offered() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void showSelection();
    void showEmpty();
    QString applyText() const;

    ProviderContainer& m_account;
    WorkOrderListQuery m_valuesQuery;
    Inputs m_inputs;
    std::unique_ptr<ProviderSubscription> m_keep;
    QPushButton* m_clear = nullptr;
    MultiValueChecklist* m_values = nullptr;
    QProgressBar* m_progress = nullptr;
    QWidget* m_failure = nullptr;
    QLabel* m_empty = nullptr;
    QPushButton* m_apply = nullptr;
};

// Opens the values of `columnId` over the window of `context` as a sheet of nearly its height; the
// set chosen with Apply (possibly empty), none when it was dismissed any other way.
QCoro::Task<std::optional<QSet<QString>>> showColumnValueFilterSheet(QWidget* context, ProviderContainer& account,
                                                                     WorkOrderListQuery query, QString title,
                                                                     QString columnId, QSet<QString> initialSelection);

} // namespace quorvane
