#pragma once

// The editor of a payslip's pay lines, with their totals.

#ifndef Q_MOC_RUN
#include "core/runtime/AsyncValue.h"
#include "domain/catalogue/PayrollRecords.h"
#include "domain/workers/Worker.h"
#endif

#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;

namespace quorvane {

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

    // Gives `lines` one label column beside their fields: 100 px, or what the widest of their
    // labels needs when a language's word is longer, so that the fields of the lines stand in line.
    static void shareLabelColumn(const QList<PayLineEditor*>& lines);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(bool sideBySide);
    void refreshTotal();
    void fitLabelColumn();

    QString m_label;
    // The labels of the lines whose column this line shares, its own among them.
    QStringList m_columnLabels;
    QLabel* m_caption = nullptr;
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
