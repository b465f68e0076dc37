#pragma once

// The two small dialogs that correct one row of a shipper's order table at its source, so that
// its order is rebuilt from the corrected values: an Austroterm row (recipient, address, delivery
// text, volume and pallets) and a Baumit row (date, group, plant, client, city, truck and driver).

#ifndef Q_MOC_RUN
#include "tariffs/logic/AustrotermSourceRows.h"
#include "tariffs/logic/BaumitSourceRows.h"
#endif

#include <QDialog>

#include <optional>

#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace quorvane {

class AustrotermSourceRowEditDialog : public QDialog {
    Q_OBJECT
public:
    explicit AustrotermSourceRowEditDialog(AustrotermSourceRow row, QWidget* parent = nullptr);
    // The corrected row once Save accepted it.
    const std::optional<AustrotermSourceRow>& corrected() const { return m_corrected; }
    // The row as the fields give it: typed texts as they are, amounts parsed, the reader's issues
    // dropped, the delivery date kept.
    AustrotermSourceRow typedRow() const;
    void accept() override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    AustrotermSourceRow m_row;
    std::optional<AustrotermSourceRow> m_corrected;
    QList<QLineEdit*> m_fields;
    QPlainTextEdit* m_delivery = nullptr;
    QLabel* m_warning = nullptr;
    QList<QLabel*> m_labels;
};

class BaumitSourceRowEditDialog : public QDialog {
    Q_OBJECT
public:
    explicit BaumitSourceRowEditDialog(BaumitSourceRow row, QWidget* parent = nullptr);
    const std::optional<BaumitSourceRow>& corrected() const { return m_corrected; }
    // Checks the first five fields, showing the error under each that fails; true when none did.
    bool validate();
    void accept() override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    BaumitSourceRow m_row;
    std::optional<BaumitSourceRow> m_corrected;
    QList<QLineEdit*> m_fields;
    QList<QLabel*> m_errors;
    QList<QLabel*> m_labels;
};

// Opens the dialog over `parent` and gives the corrected row, or none when it was cancelled.
QCoro::Task<std::optional<AustrotermSourceRow>> editAustrotermSourceRow(QWidget* parent, AustrotermSourceRow row);
QCoro::Task<std::optional<BaumitSourceRow>> showBaumitSourceRowEditDialog(QWidget* parent, BaumitSourceRow row);

} // namespace quorvane
