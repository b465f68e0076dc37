#pragma once

// The pieces of the note editor pages below the form cards: the loading cover, the list of line
// cards, the totals card with its two amount overrides, the stored-PDF section and the dialog that
// shows a PDF someone already rendered. They show the editor's values and call back; the editor
// owns the values and every action.

// moc cannot read the record macros.
#ifndef Q_MOC_RUN
#include "core/runtime/TextPair.h"
#include "domain/catalogue/FinanceRecords.h"
#endif

#include <QByteArray>
#include <QDialog>
#include <QFrame>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace quorvane {

class BusyOverlay;
class PdfPageView;
class InvoiceEditorText;
class NoteEditorFields;

// A plain-text label of the note pages, optionally named, weighted and sized.
QLabel* notePlainLabel(const QString& text, QWidget* parent, const QString& name = {}, int weight = 0, double points = 0);
// A flat icon button with its tooltip.
QToolButton* noteIconButton(char16_t glyph, const QString& tip, const QString& name, QWidget* parent);

// The dimmed cover over a whole note page while it opens: "Loading, please wait...".
BusyOverlay* makeEditorLoadingOverlay(QWidget* page);

// "tonnes", "hours", "litres" (the Bulgarian forms alike); nothing for count and none.
QString noteQuantityUnitLabel(InvoiceQuantityType type, Language language);
// "2", "1.5", "0.333333": whole numbers without a point, else up to six decimals.
QString noteQuantityText(double quantity);

// One read-only line of a note: description, quantity with its unit, price, amount, and the
// edit and delete buttons; its notes below when it has any.
class NoteLineItemCard : public QFrame {
    Q_OBJECT
public:
    NoteLineItemCard(const LineItemDraft& line, const QString& currency, std::function<void()> edit,
        std::function<void()> remove, QWidget* parent = nullptr);
};

class NoteLineItemsSection : public QFrame {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> add;
        std::function<void()> loadFromInvoice;
        std::function<void(qsizetype)> edit;
        std::function<void(qsizetype)> remove;
    };
    NoteLineItemsSection(Actions actions, QWidget* parent = nullptr);
    // Draws the cards anew; `busy` while the original invoice is looked up.
    void show(const QList<LineItemDraft>& lines, const QString& currency, bool busy);

private:
    Actions m_actions;
    QVBoxLayout* m_cards = nullptr;
    QPushButton* m_load = nullptr;
    QWidget* m_loadBusy = nullptr;
};

// An amount the user may type over a calculated one: an empty override means "calculate". While
// nothing is typed the field shows the calculated amount (also as its hint); what the user types
// becomes the override, and the reset button returns to the calculated amount. At most two
// decimals can be typed; negative amounts are accepted.
class AmountOverrideField : public QWidget {
    Q_OBJECT
public:
    struct Texts {
        TextPair label;
        TextPair helper;
        TextPair resetTip;
        TextPair invalid;
    };
    AmountOverrideField(InvoiceEditorText& text, Texts texts, const char* objectName, std::function<void()> changed,
        QWidget* parent = nullptr);
    void setCalculated(double value, const QString& currency);
    // The form's check before a save: a typed text that is not a number shows the message.
    bool validate();
    QLineEdit* edit() const { return m_edit; }
    QLabel* message() const { return m_message; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();
    void display(const QString& text);
    QString calculatedText() const;
    InvoiceEditorText& m_text;
    Texts m_texts;
    std::optional<double> m_calculated;
    // Set while the field itself writes the override, whose change it then does not display.
    bool m_updating = false;
    QLineEdit* m_edit = nullptr;
    QToolButton* m_reset = nullptr;
    QLabel* m_suffix = nullptr;
    QLabel* m_message = nullptr;
    bool m_invalidShown = false;
};

// "VAT amount" over the lines' VAT.
class VatAmountField : public AmountOverrideField {
    Q_OBJECT
public:
    VatAmountField(InvoiceEditorText& text, std::function<void()> changed, QWidget* parent = nullptr);
};

// "Final amount" over VAT plus net.
class FinalAmountField : public AmountOverrideField {
    Q_OBJECT
public:
    FinalAmountField(InvoiceEditorText& text, std::function<void()> changed, QWidget* parent = nullptr);
};

// "Totals": subtotal, the rate or the lines' own VAT, the two overrides, the imported-total
// comparison, the adjustment and the total, worked out again on every change of its texts.
class NoteTotalsCard : public QFrame {
    Q_OBJECT
public:
    // `changed` hears the tax-rate text after every change made in the card.
    NoteTotalsCard(NoteEditorFields& fields, std::function<void(const QString&)> changed, QWidget* parent = nullptr);
    // After the lines or the currency changed.
    void refresh();
    bool validate();

private:
    void announce();
    NoteEditorFields& m_fields;
    std::function<void(const QString&)> m_changed;
    QLabel* m_subtotal = nullptr;
    QWidget* m_rateRow = nullptr;
    QLineEdit* m_rate = nullptr;
    QLabel* m_rateMessage = nullptr;
    QWidget* m_linesVatRow = nullptr;
    QLabel* m_linesVat = nullptr;
    VatAmountField* m_vatField = nullptr;
    FinalAmountField* m_finalField = nullptr;
    QFrame* m_comparison = nullptr;
    QLabel* m_comparisonText = nullptr;
    QPushButton* m_usePdf = nullptr;
    QPushButton* m_useCalculated = nullptr;
    QString m_pdfTotalText;
    QWidget* m_adjustmentRow = nullptr;
    QLabel* m_adjustment = nullptr;
    QLabel* m_total = nullptr;
};

// "Attachments" with the note's stored PDF as a tile that opens it; no space at all without one.
class NotePdfAttachmentSection : public QWidget {
    Q_OBJECT
public:
    NotePdfAttachmentSection(const std::optional<QString>& fileUrl, const QString& number, const QString& title,
        std::function<void(const QString& fileUrl)> open, QWidget* parent = nullptr);
};

// "Preview saved PDF": the pages of bytes the caller rendered, with nothing to print or share.
class SavedPdfPreviewDialog : public QDialog {
    Q_OBJECT
public:
    SavedPdfPreviewDialog(const QByteArray& pdf, QWidget* parent);
    int pageCount() const;

private:
    PdfPageView* m_view = nullptr;
};

} // namespace quorvane
