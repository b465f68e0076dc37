/*
 * Shows a note's line items as a titled section with one read-only card per line, and supplies the
 * small button, unit and quantity helpers that the cards use. NoteLineItemsSection::show() throws
 * away the old cards and builds new ones from the list it is given, binding the index of each line
 * into its edit and delete callbacks. A click travels from the card through those callbacks to the
 * section's Actions. The section keeps no copy of the lines, so whoever changes them has to call
 * show() again. Each card chooses between a one-line and a two-line layout from its width, its
 * fonts and its button sizes.
 */
#include "finance/ui/notes/NoteEditorSections.h"

#include "core/format/DecimalInputFormatter.h"
#include "core/format/NumberFormat.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/PdfPageView.h"
#include "core/ui/PlainToolTip.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/TextInputFormatterValidator.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/NumberText.h"
#include "finance/editor/InvoiceEditorRules.h"
#include "finance/editor/InvoiceEditorText.h"
#include "finance/logic/FinanceSharedTexts.h"
#include "finance/notes/NoteEditorState.h"
#include "finance/notes/NoteTotals.h"
#include "finance/ui/StoredPdfTile.h"
#include "finance/ui/notes/NoteEditorSectionsParts.h"
#include "finance/ui/EditorFieldPieces.h"

#include <QBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>
#include <QToolButton>

#include <cmath>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

using noteEditorSectionsParts::secButtonGroup;
using noteEditorSectionsParts::secElidedLabel;

} // namespace

// The glyph is drawn as text in the icon font, so the tooltip is what gives the user words for the
// button.
QToolButton* noteIconButton(char16_t glyph, const QString& tip, const QString& name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(QString(QChar(glyph)));
    button->setFont(materialIconFont(20));
    button->setToolTip(tip);
    button->setAutoRaise(true);
    // The icon's own square: a tool button sized for a text would take a line's room from the
    // texts beside it.
    fixToolButtonSize(button, QSize(40, 40));
    return button;
}

BusyOverlay* makeEditorLoadingOverlay(QWidget* page)
{
    auto* overlay = new BusyOverlay(AppStrings::of(page)(secSt::loading), QString(), page);
    overlay->setObjectName(u"editorLoadingOverlay"_s);
    return overlay;
}

// An empty result means "add no unit": the card then leaves out the space as well, so a quantity
// of 2 reads "2 tonnes" for tonnes but plain "2" for count. With no default label, a compiler can
// warn when a new type is added and not handled here.
QString noteQuantityUnitLabel(InvoiceQuantityType type, Language language)
{
    switch (type) {
    case InvoiceQuantityType::tonnes: return secSt::tonnes.pick(language);
    case InvoiceQuantityType::hours: return secSt::hours.pick(language);
    case InvoiceQuantityType::litres: return secSt::litres.pick(language);
    case InvoiceQuantityType::count:
    case InvoiceQuantityType::none: break;
    }
    return QString();
}

QString noteQuantityText(double quantity)
{
    return formatDecimalTrimmed(6, quantity);
}

// The texts are taken from the line once, here; a card does not follow later changes and is
// replaced instead. Either callback may be empty, in which case its button does nothing.
// Everything starts in the single row, which is the state arrange() expects to find the first time
// it runs.
NoteLineItemCard::NoteLineItemCard(const LineItemDraft& line, const QString& currency, std::function<void()> edit,
    std::function<void()> remove, QWidget* parent)
    : QFrame(parent)
{
    setObjectName(u"noteLineItemCard"_s);
    setFrameShape(QFrame::StyledPanel);
    setProperty("card", true);
    const AppStrings& strings = AppStrings::of(parent ? static_cast<QObject*>(parent) : this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 8, 8);
    auto* row = new QHBoxLayout;
    QString quantityText = strings(commonTexts::quantity) + u": "_s + noteQuantityText(line.quantity);
    if (const QString unit = noteQuantityUnitLabel(line.quantityType, strings.language()); !unit.isEmpty())
        quantityText += u' ' + unit;
    // The stretch also marks the role of a column: 1 makes it a figure, any other value the
    // description. Exactly one entry may differ from 1, since m_description holds a single label,
    // and a new figure needs stretch 1 to be measured by arrange().
    struct Column {
        QString text;
        const char* name;
        int stretch;
    } columns[] = {
        {line.description, "noteLineDescription", 3},
        {quantityText, "noteLineQuantity", 1},
        {formatAmountSixDecimals(line.unitPrice) + u' ' + currency, "noteLinePrice", 1},
        {formatFixed(noteLineNet(line), 2) + u' ' + currency, "noteLineAmount", 1},
    };
    for (const Column& c : columns) {
        // arrange() casts the figures back to this label class to read their full text, so a plain
        // QLabel must not be put in its place.
        auto* label = new secElidedLabel(c.text, this);
        label->setObjectName(QString::fromLatin1(c.name));
        row->addWidget(label, c.stretch);
        if (c.stretch == 1)
            m_figures.append(label);
        else
            m_description = label;
    }
    QToolButton* editButton = noteIconButton(materialIcon::edit, strings(commonTexts::edit), u"noteLineEditButton"_s, this);
    QToolButton* deleteButton = noteIconButton(materialIcon::deleteBin, strings(commonTexts::deleteText), u"noteLineDeleteButton"_s, this);
    // The list is drawn anew by the action: it runs after the click has finished.
    connect(editButton, &QToolButton::clicked, this, [this, edit = std::move(edit)] {
        // The timer holds its own copy of the callback and has the parent as its context. The call
        // therefore still runs if this card is deleted in the meantime, and is dropped if the
        // parent is destroyed first.
        if (edit)
            QTimer::singleShot(0, parentWidget(), edit);
    });
    connect(deleteButton, &QToolButton::clicked, this, [this, remove = std::move(remove)] {
        if (remove)
            QTimer::singleShot(0, parentWidget(), remove);
    });
    row->addWidget(editButton);
    row->addWidget(deleteButton);
    m_buttons = {editButton, deleteButton};
    m_row = row;
    // Where the figures need the whole line the description and the buttons stand above them.
    m_head = new QHBoxLayout;
    // Added before the row so that it stands on top. It stays empty while everything fits on one
    // line.
    column->addLayout(m_head);
    column->addLayout(row);
    // A missing note and an empty one are treated alike: no label is made.
    if (line.notes && !line.notes->isEmpty()) {
        QLabel* notes = editorPlainLabel(strings(secSt::notesPrefix) + *line.notes, this, u"noteLineNotes"_s, 0, 8.5);
        notes->setWordWrap(true);
        column->addWidget(notes);
    }
}

void NoteLineItemCard::resizeEvent(QResizeEvent* event)
{
    arrange(event->size().width());
    QFrame::resizeEvent(event);
}

void NoteLineItemCard::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        arrange(width());
}

bool NoteLineItemCard::event(QEvent* event)
{
    // A button or text whose size changes later (its icon font loaded, its style applied) asks for
    // the row again: it is measured anew before it is laid out.
    if (event->type() == QEvent::LayoutRequest)
        arrange(width());
    return QFrame::event(event);
}

// Decides first whether all fits on one line, then whether the figures can be whole. Say the
// figures need 300, the buttons 92 and the sample text 120, with side margins of 20. At width 600,
// 188 is left for the description, so one line is kept. At 460 only 48 is left, so description and
// buttons move up and the figures still fit in 440. At 300 the figures lack 20 and may shrink. The
// current arrangement plays no part in the decision, so repeated calls with the same measures
// settle.
void NoteLineItemCard::arrange(int width)
{
    const QMargins margins = layout()->contentsMargins();
    const int spacing = m_row->spacing();
    int buttons = 0;
    for (const QWidget* button : m_buttons)
        buttons += button->sizeHint().width() + spacing;
    QList<int> whole;
    int figures = 0;
    for (const QLabel* figure : m_figures) {
        const auto* elided = static_cast<const secElidedLabel*>(figure);
        // Measured from the full text, because the label's current text may already be shortened;
        // measuring that would keep a once narrowed figure from getting its room back.
        whole.append(figure->fontMetrics().horizontalAdvance(elided->fullText()) + 2);
        figures += whole.last() + spacing;
    }
    const int inner = width - margins.left() - margins.right();
    // Beside the figures the description keeps more than a few letters and its ellipsis.
    const bool oneLine = inner - figures - buttons >= fontMetrics().horizontalAdvance(u"Mmmmmmmm\u2026"_s);
    // The row itself records the present state: indexOf() gives -1 when the description is in the
    // head. Widgets are moved only when the wanted state differs.
    if (oneLine != (m_row->indexOf(m_description) >= 0)) {
        QBoxLayout* to = oneLine ? m_row : m_head;
        (oneLine ? m_head : m_row)->removeWidget(m_description);
        // Position 0 puts the description back in front of the figures when it returns to the row.
        // The buttons are appended after it, so they end up last in either layout, edit before
        // delete.
        to->insertWidget(0, m_description, oneLine ? 3 : 1);
        for (QWidget* button : m_buttons) {
            (oneLine ? m_head : m_row)->removeWidget(button);
            to->addWidget(button);
        }
        // The layouts are moved between; the row lays its widgets out in their order again.
        static_cast<QBoxLayout*>(layout())->invalidate();
    }
    // The buttons count only when they share the line with the figures. In the one-line form this
    // is true already, as the earlier test asked for more room.
    const bool figuresWhole = inner - figures - (oneLine ? buttons : 0) >= 0;
    // whole was filled in the order of m_figures, so the indexes match. The fallback of 8 equals
    // the label's own starting minimum and lets it end in an ellipsis.
    for (qsizetype i = 0; i < m_figures.size(); ++i)
        m_figures[i]->setMinimumWidth(figuresWhole ? whole[i] : 8);
}

// Builds the frame of the section only; cards, or the text for an empty list, appear with the
// first show().
NoteLineItemsSection::NoteLineItemsSection(Actions actions, QWidget* parent) : QFrame(parent), m_actions(std::move(actions))
{
    setObjectName(u"noteLineItemsSection"_s);
    setFrameShape(QFrame::StyledPanel);
    setProperty("card", true);
    const AppStrings& strings = AppStrings::of(parent ? static_cast<QObject*>(parent) : this);
    auto* column = new QVBoxLayout(this);
    auto* heading = new QHBoxLayout;
    auto* title = new secElidedLabel(strings(financeSharedTexts::lineItems), this);
    QFont font = title->font();
    font.setPointSizeF(13);
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    // The title keeps its words; on a phone's width the buttons beside it wrap instead.
    title->setMinimumWidth(int(std::ceil(QFontMetricsF(font).horizontalAdvance(title->fullText()))));
    heading->addWidget(title, 1);
    auto* buttons = new secButtonGroup(this);
    m_actionGroup = buttons;
    m_loadBusy = busyBar(u"noteLoadFromInvoiceBusy"_s, buttons);
    m_loadBusy->hide();
    buttons->addWidget(m_loadBusy);
    m_load = new QPushButton(QString(QChar(materialIcon::download)) + u"  "_s, buttons);
    m_load->setObjectName(u"noteLoadFromInvoiceButton"_s);
    // The label follows the interface locale, which agrees with the strings for both languages.
    m_load->setText(strings(secSt::loadFromInvoice));
    connect(m_load, &QPushButton::clicked, this, [this] {
        if (m_actions.loadFromInvoice)
            m_actions.loadFromInvoice();
    });
    buttons->addWidget(m_load);
    auto* add = new QPushButton(strings(financeSharedTexts::addItem), buttons);
    add->setObjectName(u"noteAddItemButton"_s);
    add->setProperty("filled", true);
    // Fixed once from the callback given at construction, whereas the load button is enabled and
    // disabled by show().
    add->setEnabled(bool(m_actions.add));
    connect(add, &QPushButton::clicked, this, [this] {
        if (m_actions.add)
            m_actions.add();
    });
    buttons->addWidget(add);
    heading->addWidget(buttons);
    column->addLayout(heading);
    m_cards = new QVBoxLayout;
    m_cards->setSpacing(6);
    column->addLayout(m_cards);
}

void NoteLineItemsSection::show(const QList<LineItemDraft>& lines, const QString& currency, bool busy)
{
    m_load->setVisible(true);
    m_load->setEnabled(!busy);
    m_loadBusy->setVisible(busy);
    // The group's size hint skips hidden items, so showing or hiding the busy bar changes the
    // width it asks for.
    m_actionGroup->updateGeometry();
    // takeAt() hands over the layout item but not its widget, so the two are released separately.
    // The old card is hidden and detached at once, while its deletion waits for the event loop in
    // case one of its own events is still being handled.
    while (QLayoutItem* item = m_cards->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        delete item;
    }
    const AppStrings& strings = AppStrings::of(this);
    if (lines.isEmpty()) {
        QLabel* empty = editorPlainLabel(strings(secSt::noLines), this, u"noteNoLineItems"_s);
        empty->setAlignment(Qt::AlignCenter);
        empty->setForegroundRole(QPalette::PlaceholderText);
        m_cards->addWidget(empty);
        return;
    }
    for (qsizetype i = 0; i < lines.size(); ++i) {
        m_cards->addWidget(new NoteLineItemCard(lines[i], currency,
            [this, i] {
                if (m_actions.edit)
                    m_actions.edit(i);
            },
            [this, i] {
                if (m_actions.remove)
                    m_actions.remove(i);
            },
            this));
    }
}

} // namespace quorvane
