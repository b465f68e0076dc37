#pragma once

// One line of an invoice in its editor: description, quantity, unit, price and VAT.

#ifndef Q_MOC_RUN
#include "core/runtime/TextPair.h"
#include "domain/catalogue/FinanceRecords.h"
#endif

#include "finance/ui/InvoiceLineItemWidgets.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QGridLayout;
class QLabel;
class QLineEdit;

namespace quorvane {

class UnitPriceField;

// One line of the table: number, category, description, quantity, unit price, amount, and the
// move and remove buttons. Every edit is sent at once as the line it makes.
class InvoiceLineItemRow : public QWidget {
    Q_OBJECT
public:
    // The widths of the table's columns, shared by the heading and every row.
    static constexpr int numberWidth = 28;
    static constexpr int actionsWidth = 96;
    static constexpr int stretches[5] = {10, 36, 14, 15, 12};
    static constexpr int minimumWidths[5] = {48, 80, 56, 100, 80};
    // Narrower rows put quantity, price, amount and the actions on a second line (from a little
    // wider where a long price or quantity widens its column).
    static constexpr int twoLinesBelow = 520;

    struct Setup {
        LineItemDraft line;
        qsizetype index = 0;
        QString currency;
        PaymentType paymentType = PaymentType::debit;
        bool canMoveUp = false;
        bool canMoveDown = false;
        // The category field; none, or none made: a plain text of the stored name.
        std::function<QWidget*(std::optional<QString> current, PaymentType paymentType,
            std::function<void(const QString& itemType)> picked, QWidget* parent)>
            makeCategoryField;
    };

    explicit InvoiceLineItemRow(Setup setup, QWidget* parent = nullptr);

    // The heading row over the rows, in their columns and, where they take two lines, in two lines.
    static QWidget* makeHeading(const QStringList& titles, QWidget* parent);
    // Widens the quantity and unit price columns of the heading and of every row alike to what the
    // widest of their figures needs to be read whole, so the rows still line up with the heading.
    static void fitFigureColumns(QWidget* heading, const QList<QPointer<InvoiceLineItemRow>>& rows);

    const LineItemDraft& line() const { return m_setup.line; }
    void setCurrency(const QString& currency);
    LineDescriptionEdit* description() const { return m_description; }
    QLineEdit* quantity() const { return m_quantity; }
    UnitPriceField* unitPrice() const { return m_price; }
    QLabel* amount() const { return m_amount; }
    // The message under the quantity; empty while valid.
    QString quantityProblem() const;
    bool isTwoLines() const;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void lineChanged(qsizetype index, const LineItemDraft& line);
    // Sent after the click has returned: the table is drawn anew, not inside the click of a
    // button it replaces.
    void moveRequested(qsizetype from, qsizetype to);
    void removeRequested(qsizetype index);
    // The quantity or the unit price now shows a text of another width.
    void figureWidthsChanged();

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(bool twoLines);
    void send(const LineItemDraft& next);
    void showProblems();
    // What the quantity and the price cells need to show their figures whole.
    int quantityWidthNeeded() const;
    int priceWidthNeeded() const;

    Setup m_setup;
    QGridLayout* m_grid = nullptr;
    // Number, category, description, quantity, price, amount, actions.
    QList<QWidget*> m_cells;
    bool m_twoLines = false;
    // The least widths of the columns as the table last fitted them.
    int m_columnWidths[5] = {minimumWidths[0], minimumWidths[1], minimumWidths[2], minimumWidths[3], minimumWidths[4]};
    // The width from which the row stands in one line: more than usual where its figures need more.
    int m_oneLineFrom = twoLinesBelow;
    LineDescriptionEdit* m_description = nullptr;
    QLabel* m_descriptionMessage = nullptr;
    QLineEdit* m_quantity = nullptr;
    QLabel* m_quantityMessage = nullptr;
    UnitPriceField* m_price = nullptr;
    QLabel* m_amount = nullptr;
};

} // namespace quorvane
