#pragma once

// The pieces the payroll screen and its creation dialog are built from. Each is made from its
// inputs alone and rebuilt by its owner on a change; none reads the backend.

#ifndef Q_MOC_RUN
#include "core/runtime/AsyncValue.h"
#include "domain/catalogue/PayrollRecords.h"
#include "domain/workers/Worker.h"
#endif

#include <QFrame>
#include <QWidget>

#include <functional>
#include <optional>

class QBoxLayout;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quorvane {

// Slate for drafts and approved payslips (the approved darker), green for paid ones.
QColor payslipStatusColor(const QWidget* context, PayrollStatus status);

// The worker and status filters, with chips of the active ones and Clear Filters.
class PayrollFilterBar : public QWidget {
    Q_OBJECT
public:
    PayrollFilterBar(const AsyncValue<QList<Worker>>& workers, std::optional<QString> workerId,
        std::optional<PayrollStatus> status, std::function<void(std::optional<QString>)> onWorker,
        std::function<void(std::optional<PayrollStatus>)> onStatus, std::function<void()> onClear, QWidget* parent = nullptr);

    bool sideBySide() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QBoxLayout* m_dropdowns = nullptr;
};

// One payslip of the list: header, dates, statistics, amounts and its actions.
class PayslipCard : public QFrame {
    Q_OBJECT
public:
    // The action buttons the card shows.
    struct Buttons {
        bool approve = false;
        bool markPaid = false;
        bool openPdf = false;
    };
    PayslipCard(const PayrollPeriod& payslip, std::optional<QString> workerName, bool busy, Buttons buttons,
        QWidget* parent = nullptr);

Q_SIGNALS:
    void tapped();
    void approveClicked();
    void markPaidClicked();
    void openPdfClicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QBoxLayout* m_header = nullptr;
    QBoxLayout* m_amounts = nullptr;
};

// Quantity × rate = line total, for the days, kilometres and drop-offs of the creation dialog.
class PayLineEditor : public QWidget {
    Q_OBJECT
public:
    PayLineEditor(const QString& label, QString quantity, QString rate, bool quantityDecimals, QString objectNamePrefix,
        std::function<void(const QString& quantity, const QString& rate)> onChanged, QWidget* parent = nullptr);

    QLineEdit* quantityField() const { return m_quantity; }
    QLineEdit* rateField() const { return m_rate; }
    QString totalText() const;
    bool sideBySide() const { return m_sideBySide; }
    void setInputEnabled(bool enabled);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(bool sideBySide);
    void refreshTotal();

    QString m_label;
    QLineEdit* m_quantity = nullptr;
    QLineEdit* m_rate = nullptr;
    QLabel* m_total = nullptr;
    QWidget* m_body = nullptr;
    bool m_sideBySide = true;
    bool m_arranged = false;
};

// The line total of a pay line: quantity × rate exact to the cent, 0 for text that is no finite number.
double payLineTotal(const QString& quantity, const QString& rate);

// A label and an EUR amount at the two ends of a row.
QWidget* paySummaryRow(const QString& label, double amount, QWidget* parent);

} // namespace quorvane
