#pragma once

#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class QPainter;

namespace quorvane {

struct AppTheme;

// The "INV" mark beside a work order's number once a customer invoice holds the order, with the
// invoice's number as its tooltip. It takes no space while the numbers are unknown (still read,
// or not readable) and for an order no invoice holds, so the number beside it does not shift.
// All marks of an account share the one read of the company's invoices, and every mark follows
// when those numbers are read again.
class WorkOrderInvoiceBadge : public QWidget {
    Q_OBJECT
public:
    WorkOrderInvoiceBadge(ProviderContainer& account, QString workOrderId, QWidget* parent = nullptr);
    ~WorkOrderInvoiceBadge() override;

    // What the mark shows for loaded numbers: the chip when `numbers` has this order, else nothing.
    void buildChip(const QHash<QString, QString>& numbers);
    // The numbers are not known (being read, or the read failed): nothing, without a message.
    void clearChip();

    const QString& workOrderId() const { return m_workOrderId; }
    // The invoice number the chip shows; empty when no chip is shown.
    const QString& invoiceNumber() const { return m_number; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The chip as the work-order table paints it in its number cell: one look for both.
    static QSize chipSize(const QFont& base);
    static void paintChip(QPainter* painter, const QRect& chip, const QFont& base, const AppTheme& theme);
    static QString tooltipText(const QString& invoiceNumber, Language language);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void read();
    void refresh();

    ProviderContainer& m_account;
    QString m_workOrderId;
    QString m_number;
    std::unique_ptr<ProviderSubscription> m_watch;
    int m_reads = 0;
};

} // namespace quorvane
