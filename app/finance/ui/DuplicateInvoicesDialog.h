#pragma once

// Asks for the dates of duplicated invoices and, optionally, another truck for their lines. The
// dates are DateDisplayFields: read-only, "dd MMM yyyy", a tap opens the date picker.

// moc cannot read the record macros.
#ifndef Q_MOC_RUN
#include "finance/editor/DuplicateInvoices.h"
#endif

#include <QDate>
#include <QDialog>
#include <QList>
#include <QPushButton>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;

namespace quorvane {

using DatePicker = std::function<QCoro::Task<std::optional<QDate>>(QWidget* context, QDate initial, QDate first, QDate last)>;

// An outlined, read-only date with its label and a calendar icon; a tap runs `tapped`.
class DateDisplayField : public QPushButton {
    Q_OBJECT
public:
    DateDisplayField(const QString& label, QDate date, const QString& key, QWidget* parent = nullptr);
    void setDate(QDate date);

private:
    QString m_label;
};

class DuplicateInvoicesDialog : public QDialog {
    Q_OBJECT
public:
    DuplicateInvoicesDialog(int count, QDate issueDate, QDate dueDate, QList<QString> plates, DatePicker pick,
        QWidget* parent);
    DuplicateInvoicesRequest request() const { return m_form.request(); }

private:
    void follow();
    QCoro::Task<void> pickDate(bool issue);

    int m_count = 1;
    DuplicateInvoicesForm m_form;
    QList<QString> m_plates;
    DatePicker m_pick;
    DateDisplayField* m_issue = nullptr;
    DateDisplayField* m_due = nullptr;
    QLabel* m_dateError = nullptr;
    QCheckBox* m_truck = nullptr;
    QLabel* m_truckSubtitle = nullptr;
    QWidget* m_plateBox = nullptr;
    QLineEdit* m_plate = nullptr;
    QLabel* m_plateMessage = nullptr;
    QListWidget* m_suggestions = nullptr;
    QPushButton* m_confirm = nullptr;
};

QCoro::Task<std::optional<DuplicateInvoicesRequest>> showDuplicateInvoicesDialog(QWidget* context, int count,
    QDate today, QList<QString> plates, DatePicker pick);

} // namespace quorvane
