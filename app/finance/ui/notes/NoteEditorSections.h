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

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace quorvane {

class BusyOverlay;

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

protected:
    // The figures (quantity, unit price, amount) are read whole wherever the card is wide enough
    // for them: the description gives way first, onto a line of its own above them (with the
    // buttons) when beside them it would keep only a few letters.
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void arrange(int width);

    QLabel* m_description = nullptr;
    QList<QLabel*> m_figures;
    QList<QWidget*> m_buttons;
    QBoxLayout* m_row = nullptr;
    QBoxLayout* m_head = nullptr;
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
    QWidget* m_actionGroup = nullptr;
};

} // namespace quorvane
