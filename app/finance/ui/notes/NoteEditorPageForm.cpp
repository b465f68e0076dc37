// The note editor page's header and form: the close button, the title and the wide credit page's
// actions; the basic information, the original invoice, the client, the lines, the totals, the
// notes and the stored PDF.

#include "finance/ui/notes/NoteEditorPage.h"

#include "core/shell/CommonTexts.h"
#include "core/ui/ElidedLabel.h"
#include "core/ui/EntryWidth.h"
#include "finance/editor/DocumentNumberSuggestions.h"
#include "finance/logic/FinanceSharedTexts.h"
#include "finance/ui/EditorFieldPieces.h"
#include "finance/ui/notes/NoteEditorPageParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

// Returns the frame and hands its layout back through column. The title is already the first item,
// so whatever the caller adds lands beneath it. The frame belongs to parent.
QFrame* nepCard(const QString& title, const QString& name, QWidget* parent, QVBoxLayout*& column)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setProperty("nepCard", true);
    column = new QVBoxLayout(frame);
    column->addWidget(editorPlainLabel(title, frame, {}, 600, 13));
    return frame;
}

// Ties a multi-line entry to its text in both directions. Each connection names the other object
// as its context, so Qt drops it when either one is destroyed.
QPlainTextEdit* nepBoundArea(InvoiceEditorText& text, const QString& name, int lines, QWidget* parent)
{
    auto* area = new QPlainTextEdit(text.text(), parent);
    area->setObjectName(name);
    area->setTabChangesFocus(true);
    // Tall enough for the given number of text lines plus 14 pixels: with a line spacing of 16 and
    // three lines, 16 * 3 + 14 = 62.
    area->setFixedHeight(area->fontMetrics().lineSpacing() * lines + 14);
    QObject::connect(area, &QPlainTextEdit::textChanged, &text, [&text, area] { text.setText(area->toPlainText()); });
    QObject::connect(&text, &InvoiceEditorText::changed, area, [area](const QString& value) {
        // Typing comes back here with equal text. Setting it again would put the cursor at the
        // start and clear the undo history, so only a differing value is written.
        if (area->toPlainText() != value)
            area->setPlainText(value);
    });
    return area;
}

// Gives every widget the same stretch. The row has no parent yet; the caller must add it to a
// layout, which then owns it.
QHBoxLayout* nepSide(std::initializer_list<QWidget*> widgets)
{
    auto* row = new QHBoxLayout;
    for (QWidget* w : widgets)
        row->addWidget(w, 1);
    return row;
}

// A read-only date that opens its picker on a click anywhere on it.
class nepDateBox : public QLineEdit {
public:
    // open may be empty; clicks and keys then do only what a plain line edit does with them.
    nepDateBox(const QString& text, std::function<void()> open, const QString& name, QWidget* parent)
        : QLineEdit(text, parent), m_open(std::move(open))
    {
        setObjectName(name);
        setReadOnly(true);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        QLineEdit::mousePressEvent(event);
        // The picker opens from the event loop, after the mouse press has been fully handled. With
        // the box as the timer's context, the call is dropped if the box is destroyed first.
        if (m_open)
            QTimer::singleShot(0, this, m_open);
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        // The keyboard's way to the picker. These keys stop here, while the others, such as those
        // for moving and copying, keep their usual effect.
        if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_open) {
            m_open();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }

private:
    std::function<void()> m_open;
};

// The debit note's first line: its number, issue date and due date, a third of the line each. A
// third of a phone's width is narrower than a ten-digit number; there the number takes the room
// its text needs (at most half the line) and the dates share the rest, rather than the number
// losing its first digits. The fields' own size hints are left out: the shares alone decide.
class nepNumberLine : public QWidget {
public:
    // The first box must be the one that holds numberEdit, because share() sizes item 0 by that
    // entry; the list therefore must not be empty. suggestions may be null, and then only the text
    // and resizes trigger a new share.
    nepNumberLine(QLineEdit* numberEdit, DocumentNumberSuggestions* suggestions, std::initializer_list<QWidget*> boxes,
        QWidget* parent)
        : QWidget(parent), m_edit(numberEdit)
    {
        m_row = new QHBoxLayout(this);
        m_row->setContentsMargins(0, 0, 0, 0);
        for (QWidget* box : boxes) {
            QSizePolicy policy = box->sizePolicy();
            // Ignored makes the layout disregard the box's size hint, so the stretch factors set
            // in share() act as the widths.
            policy.setHorizontalPolicy(QSizePolicy::Ignored);
            box->setSizePolicy(policy);
            // Equal shares hold until the first resize brings share() in.
            m_row->addWidget(box, 1);
        }
        m_number = m_row->itemAt(0)->widget();
        // The number's box holds more than the entry ("(Auto)", Retry): what it needs follows the
        // entry's width and text.
        m_edit->installEventFilter(this);
        connect(m_edit, &QLineEdit::textChanged, this, [this] { share(); });
        // A hint that arrives or changes once the line is laid out resizes nothing by itself. The
        // field, connected first, has shown it by the time the line asks for its width.
        if (suggestions)
            connect(suggestions, &DocumentNumberSuggestions::changed, this, [this] { share(); });
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        share();
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The entry can change width while the line does not, for instance when something beside
        // it in its box appears. The event is only observed and still reaches the entry.
        if (watched == m_edit && event->type() == QEvent::Resize)
            share();
        return QWidget::eventFilter(watched, event);
    }

private:
    // Splits the width between the number and the other boxes. With 330 pixels of room the number
    // may take 110 to 165. If it needs 130 it gets 130, and two dates get (330 - 130) / 2 = 100
    // each; if it needs 200 it stops at 165 and the dates get 82 each.
    void share()
    {
        const int room = contentsRect().width() - m_row->spacing() * (m_row->count() - 1);
        // Before the first layout the width can be smaller than the spacing. A negative room would
        // also put the lower bound of the clamp above the upper one, which std::clamp does not
        // allow.
        if (room <= 0)
            return;
        // An empty entry shows its placeholder, so that is the text that has to fit.
        const QString shown = m_edit->text().isEmpty() ? m_edit->placeholderText() : m_edit->text();
        // Box width less entry width is what the rest of the box takes up; the entry's need for
        // its text is added to it. A box of 110 with an entry of 80 whose text needs 100 comes to
        // 130.
        const int needs = m_number->width() - m_edit->width() + entryWidthFor(m_edit, shown);
        const int number = std::clamp(needs, room / 3, room / 2);
        const int others = m_row->count() - 1;
        // Shares in pixels; set only when they change, since each change lays the line out anew
        // and so resizes the entry that brought us here.
        const auto setShare = [this](int index, int share) {
            if (m_row->stretch(index) != share)
                m_row->setStretch(index, share);
        };
        setShare(0, number);
        // With no other boxes the loop never runs, so the division by others is not reached with
        // zero.
        for (int i = 1; i <= others; ++i)
            setShare(i, (room - number) / others);
    }

    QLineEdit* m_edit;
    QHBoxLayout* m_row = nullptr;
    QWidget* m_number = nullptr;
};

// Keeps the entries of a line of labelled fields level while the number's box holds "(Auto)" under
// its entry: the other boxes leave as much room under theirs.
class nepLevelEntries : public QObject {
public:
    // Every box must already have a layout, and level() replaces that layout's margins on all
    // sides. The parent owns this object, so the caller need not keep it.
    nepLevelEntries(QWidget* mark, int spacing, QList<QWidget*> boxes, QObject* parent)
        : QObject(parent), m_mark(mark), m_spacing(spacing), m_boxes(std::move(boxes))
    {
        m_mark->installEventFilter(this);
        // The mark may already be shown or hidden by now, and no event would report that.
        level();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // These two events come when the mark itself is shown or hidden, even while the page
        // around it is not on screen. Plain Show and Hide would miss a change made before the page
        // is visible.
        if (watched == m_mark && (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent))
            level();
        return QObject::eventFilter(watched, event);
    }

private:
    void level()
    {
        // isVisibleTo tells whether the mark would show once its parent does, so it also holds
        // while the form is being built. The size hint is used since the mark may not be laid out
        // yet. A mark 12 high with a spacing of 4 leaves 16 below; a hidden one leaves 0.
        const int below = m_mark->isVisibleTo(m_mark->parentWidget()) ? m_mark->sizeHint().height() + m_spacing : 0;
        for (QWidget* box : m_boxes)
            box->layout()->setContentsMargins(0, 0, 0, below);
    }

    QWidget* m_mark;
    int m_spacing;
    QList<QWidget*> m_boxes;
};

// `label` above `field` as editorLabelled lays them out, the label wrapping where its line is
// narrower than its words.
QWidget* nepWrappingLabelled(const QString& label, QWidget* field, QWidget* parent)
{
    QWidget* box = editorLabelled(label, field, parent);
    // Only direct children are searched, so labels inside the field itself keep their own
    // wrapping.
    for (QLabel* caption : box->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        caption->setWordWrap(true);
    return box;
}

} // namespace

// Builds the strip above the form. Only the wide credit page gets its actions here; the other
// pages get them from the action bar that buildForm adds, so the two conditions must stay
// opposites.
QWidget* NoteEditorPage::buildHeader(QWidget* parent)
{
    const AppStrings& strings = AppStrings::of(this);
    auto* bar = new QFrame(parent);
    bar->setObjectName(m_kind == NoteKind::credit ? u"creditNoteAppBar"_s : u"debitNoteEditorHeader"_s);
    bar->setFrameShape(QFrame::NoFrame);
    auto* strip = new QVBoxLayout(bar);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->setSpacing(0);
    auto* row = new QHBoxLayout;
    strip->addLayout(row);
    if (m_kind == NoteKind::debit) {
        // The debit header is set off from the content by a thin line.
        auto* border = new QFrame(bar);
        border->setFrameShape(QFrame::HLine);
        border->setFrameShadow(QFrame::Plain);
        border->setForegroundRole(QPalette::Mid);
        strip->addWidget(border);
    }
    row->setContentsMargins(8, 6, 12, 6);
    QToolButton* close = noteIconButton(materialIcon::close, m_kind == NoteKind::debit ? strings(commonTexts::cancel) : QString(),
        u"noteCloseButton"_s, bar);
    connect(close, &QToolButton::clicked, this, [this] { requestClose(); });
    m_closeButton = close;
    row->addWidget(close);
    // On one line: where the strip is narrower than the title, it ends in an ellipsis and the
    // whole title stands in its tooltip.
    auto* title = new ElidedLabel(noteEditorTitle(m_kind, m_hasId, strings.language()), 1, bar);
    title->setObjectName(u"noteEditorTitle"_s);
    QFont titleFont = title->font();
    titleFont.setWeight(QFont::DemiBold);
    titleFont.setPointSizeF(14);
    title->setFont(titleFont);
    // A small minimum lets the title give way before the buttons beside it do.
    title->setMinimumWidth(40);
    row->addWidget(title, 1);
    if (m_kind == NoteKind::credit && m_wide) {
        QToolButton* email = noteIconButton(materialIcon::email, strings(financeSharedTexts::emailCreditNote), u"noteAppBarEmailButton"_s, bar);
        connect(email, &QToolButton::clicked, this, [this] { sendByEmail(); });
        m_appBarPrint = noteIconButton(materialIcon::print, strings(financeSharedTexts::print), u"noteAppBarPrintButton"_s, bar);
        connect(m_appBarPrint, &QToolButton::clicked, this, [this] { print(); });
        m_appBarPrintBusy = busyBar(u"noteAppBarPrintBusy"_s, bar);
        auto* save = new QPushButton(strings(commonTexts::save), bar);
        save->setObjectName(u"noteAppBarSaveButton"_s);
        save->setFlat(true);
        // this-> is needed: inside this block the plain name save is the button declared above,
        // not the page's method.
        connect(save, &QPushButton::clicked, this, [this] { run("noteSave", [this] { return this->save(); }); });
        // Qt reads a single ampersand in a button's text as the mark of a shortcut letter.
        // Doubled, it is shown as it stands: "A & B" is passed as "A && B".
        auto* savePdf = new QPushButton(strings(financeSharedTexts::savePdf).replace(QStringLiteral("&"), QStringLiteral("&&")), bar);
        savePdf->setObjectName(u"noteAppBarSavePdfButton"_s);
        savePdf->setProperty("filled", true);
        savePdf->setDefault(true);
        connect(savePdf, &QPushButton::clicked, this, [this] { saveAndGeneratePdf(); });
        // The order here is the order on screen. The casts and data() calls give the list one
        // element type, and the print button's busy bar joins m_appBarActions along with the
        // buttons.
        for (QWidget* w : {static_cast<QWidget*>(email), static_cast<QWidget*>(m_appBarPrint.data()),
                 m_appBarPrintBusy.data(), static_cast<QWidget*>(save), static_cast<QWidget*>(savePdf)}) {
            row->addWidget(w);
            m_appBarActions.append(w);
        }
    }
    return bar;
}

// Builds the whole form from the present fields, kind and width, and returns the scroll area that
// owns it. Several members are pointed at the new widgets on the way, so code that uses those
// members works on the form built last.
QWidget* NoteEditorPage::buildForm(QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setObjectName(u"noteFormPane"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* sheet = new QWidget(scroll);
    sheet->setObjectName(u"noteFormSheet"_s);
    // Sends the debit sheet's events through the page's own eventFilter first.
    if (m_kind == NoteKind::debit)
        sheet->installEventFilter(this);
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(12);
    if (m_kind == NoteKind::credit)
        column->addWidget(buildCompanyNotice(sheet));
    column->addWidget(buildBasicCard(sheet));
    column->addWidget(buildDetailsCard(sheet));
    column->addWidget(buildClientCard(sheet));

    // The section only reports what was asked for. The page's methods do the work, and editLine
    // and removeLine check the index they are given.
    m_lines = new NoteLineItemsSection({.add = [this] { addLine(); },
                                           .loadFromInvoice = [this] { m_lookupController->loadLinesFromInvoice(); },
                                           .edit = [this](qsizetype i) { editLine(i); },
                                           .remove = [this](qsizetype i) { removeLine(i); }},
        sheet);
    column->addWidget(m_lines);

    // The new text is not used. For a debit note a change here also has to schedule the preview;
    // the state is refreshed for both kinds.
    m_totals = new NoteTotalsCard(fields(), [this](const QString&) {
        if (m_kind == NoteKind::debit)
            schedulePreviewRefresh();
        refreshState();
    }, sheet);
    if (m_kind == NoteKind::debit && m_wide) {
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        // Three tenths of the window's width, but at least 260: a window of 1200 gives 360, one of
        // 800 would give 240 and so gets 260. The width is fixed when the form is built and does
        // not follow a later resize by itself.
        m_totals->setFixedWidth(std::max(260, int(window()->width() * 0.3)));
        row->addWidget(m_totals);
        column->addLayout(row);
    } else {
        column->addWidget(m_totals);
    }
    column->addWidget(buildNotesCard(sheet));
    // The file's address and the number are handed over as they are at this moment.
    column->addWidget(new NotePdfAttachmentSection(m_fileUrl, fields().number.text(),
        m_kind == NoteKind::credit ? u"Credit Note PDF"_s : u"Debit Note PDF"_s,
        [this](const QString& url) {
            // url is copied into the task because the reference is good only during the call,
            // while the task may run on after it.
            run("noteOpenPdf", [this, url]() -> QCoro::Task<void> {
                auto opening = openStoredPdf(url, u"finance-note"_s);
                co_await std::move(opening);
            });
        },
        sheet));
    // The exact opposite of the condition in buildHeader. On the wide credit page m_actionBar is
    // not assigned here.
    if (m_kind == NoteKind::debit || !m_wide) {
        // The debit bar withholds e-mail while a save runs; it comes back when the form is redrawn.
        m_actionBar = new NoteEditorActionBar(!(m_kind == NoteKind::debit && m_state->isSaving), sheet);
        connect(m_actionBar, &NoteEditorActionBar::emailRequested, this, [this] { sendByEmail(); });
        connect(m_actionBar, &NoteEditorActionBar::printRequested, this, [this] { print(); });
        connect(m_actionBar, &NoteEditorActionBar::saveRequested, this, [this] { run("noteSave", [this] { return save(); }); });
        connect(m_actionBar, &NoteEditorActionBar::saveAndGeneratePdfRequested, this, [this] { saveAndGeneratePdf(); });
        column->addWidget(m_actionBar);
    }
    // Takes up spare height, so the cards stay together at the top when the pane is taller than
    // they are.
    column->addStretch(1);
    scroll->setWidget(sheet);
    return scroll;
}

// The text starts out empty, and this method neither fills it nor decides whether the banner is
// shown. Only the frame is kept as a member.
QWidget* NoteEditorPage::buildCompanyNotice(QWidget* parent)
{
    auto* notice = new QFrame(parent);
    notice->setObjectName(u"companyDetailsWarningBanner"_s);
    notice->setFrameShape(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(notice);
    auto* icon = editorPlainLabel(QString(QChar(materialIcon::warning)), notice);
    icon->setFont(materialIconFont(20));
    row->addWidget(icon);
    QLabel* text = editorPlainLabel(QString(), notice, u"companyDetailsWarningText"_s);
    text->setWordWrap(true);
    row->addWidget(text, 1);
    m_companyNotice = notice;
    return notice;
}

// Creates all the entries first and arranges them at the end, since kind and width change which of
// them share a line. Initial values are set before the signals are connected, so building the card
// does not write back to the state.
QWidget* NoteEditorPage::buildBasicCard(QWidget* parent)
{
    const AppStrings& strings = AppStrings::of(this);
    NoteEditorFields& f = fields();
    QVBoxLayout* column = nullptr;
    QFrame* box = nepCard(strings(commonTexts::basicInformation), u"noteBasicInformationCard"_s, parent, column);
    // The issue day goes in with the number, and the flag after it is true only for a note that
    // has no id yet.
    m_number = new DocumentNumberField(f.number,
        strings(m_kind == NoteKind::credit ? nepPt::creditNumber : nepPt::debitNumber), sofiaCalendarDay(f.issueDate), !m_hasId,
        m_services.numberSuggestions, box);
    m_number->setObjectName(u"noteNumberField"_s);
    auto* numberBox = new QWidget(box);
    auto* numberColumn = new QVBoxLayout(numberBox);
    numberColumn->setContentsMargins(0, 0, 0, 0);
    numberColumn->addWidget(m_number);
    m_numberMessage = editorPlainLabel(strings(commonTexts::required), numberBox, u"noteNumberMessage"_s, 0, 8.5);
    // Starts hidden, so a newly built form does not open with the message showing.
    m_numberMessage->hide();
    numberColumn->addWidget(m_numberMessage);

    // The text is formatted once, here. pickDate rebuilds the form after a choice for this reason.
    auto* issue = new nepDateBox(formatDateOrDash(sofiaCalendarDay(f.issueDate)), [this] { pickIssueDate(); },
        u"noteIssueDateField"_s, box);
    // A note without a due date shows a dash, and the box still opens the picker.
    auto* due = new nepDateBox(f.dueDate ? formatDateOrDash(sofiaCalendarDay(*f.dueDate)) : u"-"_s, [this] { pickDueDate(); },
        u"noteDueDateField"_s, box);
    // Both functions have the same signature, so one can stand for the other. The debit note puts
    // three boxes on a line, where a caption may be wider than its box.
    const auto labelled = m_kind == NoteKind::debit ? nepWrappingLabelled : editorLabelled;
    QWidget* issueBox = labelled(strings(financeSharedTexts::issueDate), issue, box);
    QWidget* dueBox = labelled(strings(financeSharedTexts::dueDate), due, box);

    auto* currency = new QComboBox(box);
    currency->setObjectName(u"noteCurrencyField"_s);
    QList<QString> codes{u"EUR"_s, u"USD"_s, u"GBP"_s};
    // A note may hold a currency outside the three. Without adding it, setCurrentText would find
    // no match and the box would go on showing EUR. A note in CHF gets the list EUR, USD, GBP,
    // CHF.
    if (!codes.contains(f.currency))
        codes.append(f.currency);
    currency->addItems(codes);
    currency->setCurrentText(f.currency);
    // textActivated comes only from the user's choice, so setting the box from code does not call
    // setCurrency.
    connect(currency, &QComboBox::textActivated, this, [this](const QString& code) { setCurrency(code); });
    auto* currencyBox = new QWidget(box);
    auto* currencyColumn = new QVBoxLayout(currencyBox);
    currencyColumn->setContentsMargins(0, 0, 0, 0);
    currencyColumn->setSpacing(2);
    // The caption says that the currency comes from the invoice once one has been found. The label
    // is a member so that it can be reached after the build.
    m_currencyLabel = editorPlainLabel(strings(m_foundInvoice ? nepPt::currencyFromInvoice : commonTexts::currency), currencyBox,
        u"noteCurrencyLabel"_s);
    currencyColumn->addWidget(m_currencyLabel);
    currencyColumn->addWidget(currency);

    auto* statusBox = new QComboBox(box);
    statusBox->setObjectName(u"noteStatusField"_s);
    for (DocumentStatus s : {DocumentStatus::draft, DocumentStatus::sent, DocumentStatus::received, DocumentStatus::paid,
             DocumentStatus::overdue, DocumentStatus::cancelled})
        statusBox->addItem(noteStatusLabel(s, strings.language()).toUpper(), QVariant::fromValue(int(s)));
    // The item is found by its stored value, not its place, so the order of the list above can
    // change freely. A status missing from that list would give -1 and leave the box without a
    // selection.
    statusBox->setCurrentIndex(statusBox->findData(int(f.status)));
    connect(statusBox, &QComboBox::activated, this, [this, statusBox](int index) {
        m_state->setStatus(DocumentStatus(statusBox->itemData(index).toInt()));
    });

    auto* copyBox = new QCheckBox(strings(commonTexts::copy), box);
    copyBox->setObjectName(u"noteCopyField"_s);
    // Set before toggled is connected; otherwise a note that is a copy would call setIsCopy while
    // the form is being built.
    copyBox->setChecked(f.isCopy);
    connect(copyBox, &QCheckBox::toggled, this, [this](bool on) { m_state->setIsCopy(on); });

    if (!m_wide) {
        // A phone's width holds a long suggested number whole only without "(Auto)" beside it.
        m_number->placeAutoMarkBelow();
        // Only boxes on the number's own line need levelling. For a credit note that is the issue
        // date alone, as its due date stands on the next line.
        QList<QWidget*> beside{issueBox};
        if (m_kind == NoteKind::debit)
            beside.append(dueBox);
        // Not kept in a variable: box is its parent and deletes it together with the card.
        new nepLevelEntries(m_number->autoMark(), m_number->layout()->spacing(), beside, box);
    }
    if (m_kind == NoteKind::credit) {
        // Two lines of two for the credit note, while the debit note has the number and both dates
        // on one line and the currency below.
        column->addLayout(nepSide({numberBox, issueBox}));
        column->addLayout(nepSide({dueBox, currencyBox}));
    } else {
        if (!m_wide) {
            // On a phone's width the number and both dates fit one line whole only with less
            // padding than a field's usual beside its text.
            for (QLineEdit* field : {m_number->edit(), static_cast<QLineEdit*>(issue), static_cast<QLineEdit*>(due)})
                field->setStyleSheet(u"QLineEdit { padding-left: 4px; padding-right: 4px; }"_s);
        }
        // numberBox has to come first, as the line treats its first box as the number's.
        column->addWidget(new nepNumberLine(m_number->edit(), m_services.numberSuggestions, {numberBox, issueBox, dueBox}, box));
        column->addWidget(currencyBox);
    }
    column->addWidget(editorLabelled(strings(commonTexts::status), statusBox, box));
    column->addWidget(copyBox);
    return box;
}

QWidget* NoteEditorPage::buildDetailsCard(QWidget* parent)
{
    const AppStrings& strings = AppStrings::of(this);
    NoteEditorFields& f = fields();
    QVBoxLayout* column = nullptr;
    QFrame* box = nepCard(strings(m_kind == NoteKind::credit ? nepPt::creditDetails : nepPt::debitDetails),
        u"noteDetailsCard"_s, parent, column);
    auto* row = new QHBoxLayout;
    // The entry is bound to the field, which is where lookUpOriginalInvoice reads the number from,
    // so the button's handler need not know this widget.
    QLineEdit* number = editorBoundEdit(f.originalInvoiceNumber, u"noteOriginalInvoiceField"_s, box);
    number->setPlaceholderText(strings(nepPt::originalHint));
    row->addWidget(number, 1);
    // The button and the busy bar next to it are members, so both can be reached while a look-up
    // runs.
    m_lookupButton = noteIconButton(materialIcon::search, strings(nepPt::lookUp), u"noteLookUpInvoiceButton"_s, box);
    connect(m_lookupButton, &QToolButton::clicked, this, [this] { lookUpOriginalInvoice(); });
    row->addWidget(m_lookupButton);
    m_lookupBusy = busyBar(u"noteLookUpInvoiceBusy"_s, box);
    row->addWidget(m_lookupBusy);
    auto* numberBox = new QWidget(box);
    auto* numberColumn = new QVBoxLayout(numberBox);
    numberColumn->setContentsMargins(0, 0, 0, 0);
    numberColumn->setSpacing(2);
    numberColumn->addWidget(editorPlainLabel(strings(nepPt::originalNumber), numberBox));
    numberColumn->addLayout(row);
    column->addWidget(numberBox);

    auto* type = new QComboBox(box);
    type->setObjectName(u"noteOriginalTypeField"_s);
    for (const PaymentType kind : {PaymentType::debit, PaymentType::credit})
        type->addItem(paymentTypeLabel(kind, strings.language()).toUpper(), int(kind));
    // The index relies on the order in the loop above: debit is 0, credit is 1, and any value
    // other than credit selects debit.
    type->setCurrentIndex(f.paymentType == PaymentType::credit ? 1 : 0);
    // The choice is read back from the item's stored value. It goes through the page's
    // setPaymentType, unlike the status, which is set directly on the state.
    connect(type, &QComboBox::activated, this,
        [this, type](int index) { setPaymentType(PaymentType(type->itemData(index).toInt())); });
    column->addWidget(editorLabelled(strings(nepPt::originalType), type, box));
    QLabel* help = editorPlainLabel(strings(nepPt::originalTypeHelp), box, u"noteOriginalTypeHelp"_s, 0, 8.5);
    help->setWordWrap(true);
    help->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(help);
    return box;
}

// None of these entries is kept as a member. Each is bound to its own text in the fields, and that
// is where the rest of the page finds what was typed.
QWidget* NoteEditorPage::buildClientCard(QWidget* parent)
{
    const AppStrings& strings = AppStrings::of(this);
    NoteEditorFields& f = fields();
    QVBoxLayout* column = nullptr;
    QFrame* box = nepCard(strings(financeSharedTexts::companyInformation), u"noteClientCard"_s, parent, column);
    QWidget* name = editorBoundEdit(f.clientName, u"noteClientNameField"_s, box);
    column->addWidget(editorLabelled(strings(financeSharedTexts::clientName), name, box));
    QLineEdit* email = editorBoundEdit(f.clientEmail, u"noteClientEmailField"_s, box);
    // Such hints only guide the input method, for instance which on-screen keyboard opens. They do
    // not check the text, so anything can still be typed or pasted.
    email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    QLineEdit* phone = editorBoundEdit(f.clientPhoneNumber, u"noteClientPhoneField"_s, box);
    phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    column->addLayout(nepSide({editorLabelled(strings(commonTexts::email), email, box), editorLabelled(strings(commonTexts::phoneNumber), phone, box)}));
    // The address is the only client entry with more than one line, so it uses the two-way binding
    // of nepBoundArea at a height of two lines.
    column->addWidget(editorLabelled(strings(commonTexts::address), nepBoundArea(f.clientAddress, u"noteClientAddressField"_s, 2, box), box));
    column->addWidget(editorLabelled(strings(commonTexts::vatNumber), editorBoundEdit(f.clientVatNumber, u"noteClientVatField"_s, box), box));
    column->addLayout(nepSide({editorLabelled(strings(financeSharedTexts::eik), editorBoundEdit(f.clientEik, u"noteClientEikField"_s, box), box),
        editorLabelled(strings(commonTexts::mol), editorBoundEdit(f.clientMol, u"noteClientMolField"_s, box), box)}));
    column->addWidget(editorLabelled(strings(commonTexts::iban), editorBoundEdit(f.iban, u"noteClientIbanField"_s, box), box));
    return box;
}

// The payment terms are a single line and the notes an area three lines high. As on the client
// card, both are bound to the fields and no widget is kept.
QWidget* NoteEditorPage::buildNotesCard(QWidget* parent)
{
    const AppStrings& strings = AppStrings::of(this);
    NoteEditorFields& f = fields();
    QVBoxLayout* column = nullptr;
    QFrame* box = nepCard(strings(commonTexts::notes), u"noteNotesCard"_s, parent, column);
    column->addWidget(editorLabelled(strings(commonTexts::paymentTerms), editorBoundEdit(f.paymentTerms, u"notePaymentTermsField"_s, box), box));
    column->addWidget(editorLabelled(strings(commonTexts::notes), nepBoundArea(f.notes, u"noteNotesField"_s, 3, box), box));
    return box;
}

} // namespace quorvane
