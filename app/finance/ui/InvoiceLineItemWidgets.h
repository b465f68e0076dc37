#pragma once

// The invoice editor's line table pieces: the settings bar above the table (one quantity unit for
// every line, the document currency) and one row per line. Neither keeps the lines: every edit
// goes back to the editor, which draws the table again from its list. A row and its description
// are named after the line's place and identity, so a line that moved or gained an id gets fresh
// entries and an entry never shows the text of the line that used to stand there.

// moc cannot read the record macros.

#ifndef Q_MOC_RUN
#include "core/runtime/TextPair.h"
#include "domain/catalogue/FinanceRecords.h"
#endif

#include <QFrame>
#include <QList>
#include <QPlainTextEdit>
#include <QString>
#include <QWidget>
#include <functional>

class QBoxLayout;
class QComboBox;
class QVBoxLayout;
class QRegularExpression;

namespace quorvane {

// The whole text a quantity entry may hold: digits, at most one "." or "," and ten decimals.
const QRegularExpression& lineQuantityPattern();
// A whole quantity without decimals (5.0 is "5"), else up to ten decimals without trailing zeros.
QString lineQuantityText(double quantity);
// "Required" for an empty text; "Invalid" unless the trimmed text fits the pattern and reads as
// more than zero; empty when the text is valid.
QString lineQuantityProblem(const QString& text, Language language);

// "<index>_<trip id>", else "<index>_<id>", else "<index>_new": the tail of the row's name
// ("row_…") and of its description entry's ("desc_…").
QString lineItemIdentity(qsizetype index, const LineItemDraft& line);

// The units the settings bar offers, in order: none, tonnes, hours, litres.
const QList<InvoiceQuantityType>& lineItemSettingsUnits();
// The first line's unit, count shown as none; none without lines.
InvoiceQuantityType lineItemSettingsUnit(const QList<LineItemDraft>& lines);

// The rounded box above the table: its heading, then the unit and currency selectors, in one row
// from 640 px on and stacked below that.
class LineItemSettingsBar : public QFrame {
    Q_OBJECT
public:
    static constexpr int rowFrom = 640;

    // `homeCurrency`: the company's own, offered with the document's ahead of the fixed list.
    LineItemSettingsBar(InvoiceQuantityType unit, const QString& currency, const QString& homeCurrency,
        std::function<void(InvoiceQuantityType)> unitChosen, std::function<void(const QString&)> currencyChosen,
        QWidget* parent = nullptr);

    // The selector follows a currency chosen elsewhere; a code it does not offer selects nothing.
    void setCurrency(const QString& code);
    bool isStacked() const { return m_stacked; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(bool stacked);

    QBoxLayout* m_row = nullptr;
    QWidget* m_unitBlock = nullptr;
    QWidget* m_currencyBlock = nullptr;
    QComboBox* m_unit = nullptr;
    QComboBox* m_currency = nullptr;
    QList<QString> m_currencies;
    bool m_stacked = false;
};

// The line table: the heading and the rows one under another without gaps, the heading on a tint
// and every cell framed in thin lines, in one line or in two as each row stands. A heading or row
// is a widget whose grid places its cells.
class InvoiceLineTable : public QWidget {
public:
    explicit InvoiceLineTable(QWidget* parent = nullptr);
    // The heading first, then the rows in their order.
    void addRow(QWidget* row);
    // The lines round the cells: the outline at 30 %; the heading's ground.
    QColor lineColor() const;
    QColor headingTint() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* m_rows = nullptr;
};

// A multi-line entry as tall as its text.
class LineDescriptionEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit LineDescriptionEdit(const QString& text, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fit();
};

} // namespace quorvane
