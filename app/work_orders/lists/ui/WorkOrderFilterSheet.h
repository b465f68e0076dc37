#pragma once

// The narrow work-order list's "Filters" page over the whole window. It edits a copy of the list's
// filters (status, invoice, parties and vehicles, loading, delivery and creation dates, the other
// column filters and the sort); the list changes only when "Show results" writes the copy back in
// one go, and the close button leaves everything as it was.

#include "work_orders/views/WorkOrderFilterSheetRules.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace quorvane {

class ProviderContainer;
class ProviderSubscription;

class WorkOrderFilterSheet : public QDialog {
public:
    WorkOrderFilterSheet(ProviderContainer& account, QWidget* parent);
    ~WorkOrderFilterSheet() override;

    const WorkOrderPendingFilters& pending() const { return m_pending; }
    bool datesOpen() const { return m_datesOpen; }
    bool moreOpen() const { return m_moreOpen; }
    // Writes the pending filters into the list's search and query, clears the list's selection and
    // closes the page with true.
    void showResults();

    // The column's values picked in its popup (none: dismissed); for the column rows and tests.
    using ValuePicker = std::function<QCoro::Task<std::optional<QSet<QString>>>(
        QWidget* context, QString title, QString columnId, QSet<QString> chosen)>;
    void setValuePicker(ValuePicker picker) { m_pickValues = std::move(picker); }
    using DatePicker = std::function<QCoro::Task<std::optional<QDate>>(QWidget* context, std::optional<QDate> initial, QString title)>;
    void setDatePicker(DatePicker picker) { m_pickDate = std::move(picker); }

    QCoro::Task<void> pickColumnValues(QString column);
    // `target` is "loadingDate", "deliveryDate" or "created"; `upper` the "To" bound.
    QCoro::Task<void> pickDate(QString target, bool upper);

protected:
    void changeEvent(QEvent* event) override;

private:
    void edit(const std::function<void(WorkOrderPendingFilters&)>& change);
    void scheduleRebuild();
    void rebuild();
    void reset();
    void setDateRange(const QString& target, std::optional<QDate> lower, std::optional<QDate> higher);
    std::pair<std::optional<QDate>, std::optional<QDate>> dateBounds(const QString& target) const;
    void updateTitle();
    void recomputeOpenCards();

    QWidget* sectionHeading(const QString& text);
    QWidget* statusChips();
    QWidget* invoiceChips();
    QWidget* columnRow(const QString& column);
    QWidget* datePair(const QString& target);
    static QCoro::Task<std::optional<QDate>> askDate(QPointer<WorkOrderFilterSheet> self, bool start, QDate initial);
    QWidget* collapsibleCard(const QString& name, char16_t glyph, const QString& title, bool& open,
                             const std::function<void(QVBoxLayout*)>& fill);
    QWidget* sortEditor();

    ProviderContainer& m_account;
    std::unique_ptr<ProviderSubscription> m_keepSearch;
    std::unique_ptr<ProviderSubscription> m_keepQuery;
    WorkOrderPendingFilters m_pending;
    bool m_datesOpen = false;
    bool m_moreOpen = false;
    bool m_rebuildQueued = false;
    ValuePicker m_pickValues;
    DatePicker m_pickDate;
    QLabel* m_title = nullptr;
    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_body = nullptr;
};

// Opens the page over the window of `context`: true after "Show results", false after it was
// closed without them.
QCoro::Task<bool> openWorkOrderFilterSheet(QWidget* context, ProviderContainer& account);

} // namespace quorvane
