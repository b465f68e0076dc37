/*
 * Supplies the parts a stop card is made of: a header with its controls, an address status line, a
 * painted timeline strip, and helpers for restyling and for swapping rebuilt content. The parts
 * are given their state by setState() or setRow(), and the header reports user actions as signals.
 * In the header, retranslate() renews texts and placeControls() spreads the controls over one or
 * two rows according to the width. Resizing triggers the placement on a later turn of the event
 * loop.
 */
#include "work_orders/ui/StopCardParts.h"

#include "core/shell/CommonTexts.h"
#include "core/ui/ScreenState.h"
#include "work_orders/ui/EditorFrameBlocks.h"
#include "work_orders/views/WorkOrderSharedTexts.h"

#include "core/enums/EnumSupport.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/ui/CompactBlocks.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "work_orders/api/StopsSectionContent.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLayoutItem>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvane {

namespace {

constexpr TextPair kAddNote{"Add note", "Добави бележка"};
constexpr TextPair kMarkComplete{"Mark Complete", "Маркирай като завършено"};

bool isThemeOrLanguage(QEvent* event)
{
    return event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange
        || event->type() == QEvent::StyleChange;
}

} // namespace

// Applies a style sheet if it differs from the current one. Setting an equal one would still make
// Qt style the widget and its children again.
void restyle(QWidget* widget, const QString& styleSheet)
{
    if (widget->styleSheet() != styleSheet)
        widget->setStyleSheet(styleSheet);
}

// Replaces the content held in `slot` by a new empty column. The caller fills the column while
// this object lives, and the destructor shows it.
RebuiltContent::RebuiltContent(QPointer<QWidget>& slot, QWidget* owner, QBoxLayout* into, int spacing)
{
    if (slot) {
        // The old content may contain the widget whose signal led to this rebuild, so it is
        // deleted later; hiding it first keeps old and new from showing together.
        slot->hide();
        slot->deleteLater();
    }
    m_widget = new QWidget(owner);
    slot = m_widget;
    m_column = new QVBoxLayout(m_widget);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(spacing);
    into->addWidget(m_widget);
}

RebuiltContent::~RebuiltContent()
{
    // Shown at the end of the scope, so that what the caller added appears in one go.
    m_widget->show();
}

QWidget* labelledField(const QString& label, const QString& description, QWidget* field, const QString& objectName,
    QWidget* parent)
{
    return editorFieldBlock(label, description, field, parent, objectName);
}

// --- header ----------------------------------------------------------------------------------------

StopCardHeader::StopCardHeader(QWidget* dragHandle, Controls controls, QWidget* parent)
    : QWidget(parent), m_controls(controls)
{
    setObjectName(u"activity-card-header"_qs);
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(4);
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    rows->addLayout(row);
    m_firstRow = row;
    // The second row sits in a widget of its own so that it can be hidden as a whole.
    m_secondRowBox = new QWidget(this);
    m_secondRowBox->setObjectName(u"activity-card-header-second-row"_qs);
    m_secondRow = new QHBoxLayout(m_secondRowBox);
    m_secondRow->setContentsMargins(0, 0, 0, 0);
    m_secondRow->setSpacing(8);
    rows->addWidget(m_secondRowBox);
    m_secondRowBox->hide();
    // The handle comes from the caller and may be null, which the code below and rowWidth() allow
    // for.
    m_dragHandle = dragHandle;
    m_title = plainTextLabel(this);
    m_title->setObjectName(u"activity-title"_qs);
    QFont bold = m_title->font();
    bold.setWeight(QFont::DemiBold);
    m_title->setFont(bold);
    row->addWidget(m_title);
    m_number = new QLabel(this);
    m_number->setMinimumSize(28, 28);
    m_number->setAlignment(Qt::AlignCenter);
    m_number->setTextFormat(Qt::PlainText);
    QFont numberFont = m_number->font();
    numberFont.setWeight(QFont::DemiBold);
    m_number->setFont(numberFont);
    m_number->hide();
    row->addWidget(m_number);
    m_type = new QComboBox(this);
    m_type->setObjectName(u"activity-type"_qs);
    // The custom type is not offered for choice. The items start without text, which retranslate()
    // fills in from the type stored as item data.
    for (ActivityType type : {ActivityType::loading, ActivityType::unloading, ActivityType::midpoint})
        m_type->addItem(QString(), int(type));
    // `activated` fires for a user's choice, not for the setCurrentIndex() in setState(). Choosing
    // the current type again is ignored, while a stop without a type accepts any choice.
    // m_activity itself changes when setState() is called.
    connect(m_type, &QComboBox::activated, this, [this](int i) {
        const auto type = static_cast<ActivityType>(m_type->itemData(i).toInt());
        if (type != m_activity)
            Q_EMIT typeChanged(type);
    });
    row->addWidget(m_type);
    row->addStretch(1);
    m_addNote = new QPushButton(this);
    m_addNote->setObjectName(u"activity-add-note"_qs);
    m_addNote->setProperty("variant", u"text"_qs);
    m_addNote->setCursor(Qt::PointingHandCursor);
    connect(m_addNote, &QPushButton::clicked, this, &StopCardHeader::addNoteRequested);
    row->addWidget(m_addNote);
    m_completed = new QCheckBox(this);
    m_completed->setObjectName(u"activity-completed"_qs);
    connect(m_completed, &QCheckBox::clicked, this, &StopCardHeader::completedChanged);
    row->addWidget(m_completed);
    if (dragHandle)
        row->addWidget(dragHandle);
    m_remove = iconToolButton(u"activity-remove"_qs, materialIcon::deleteOutline, themeOf(this).scheme.error,
        QString(), this);
    connect(m_remove, &QToolButton::clicked, this, &StopCardHeader::removeRequested);
    row->addWidget(m_remove);
    retranslate();
}

// Picks the mode for the current width and moves the note button, check box, drag handle and
// delete button to their rows. Title, number and type menu stay in the first row.
void StopCardHeader::placeControls()
{
    const QWidget* top = window();
    const bool compactScreen = top && top->width() < 600;
    // The user's text scale: the body font against the theme's 14 px.
    const double textScale = std::max(1.0, QFontInfo(font()).pixelSize() / 14.0);
    StopCardHeaderMode mode = stopCardHeaderMode(width(), compactScreen, textScale);
    // Long labels (Bulgarian's) can make a row too short for its controls above the breakpoint too.
    if (width() < rowWidth({m_title, m_number, m_type, m_addNote, m_completed, m_dragHandle, m_remove}))
        mode.narrow = true;
    // Most pixel steps of a resize keep the mode, so the rows are left alone then.
    if (m_placedMode && *m_placedMode == mode)
        return;
    m_placedMode = mode;
    QList<QWidget*> trailing{m_completed};
    if (m_dragHandle)
        trailing.append(m_dragHandle);
    trailing.append(m_remove);
    // Each control is taken out of both rows, since either may hold it after the last placement;
    // removing it from a layout it is not in does nothing.
    for (QWidget* w : QList<QWidget*>{m_addNote} + trailing) {
        m_firstRow->removeWidget(w);
        m_secondRow->removeWidget(w);
    }
    // What remains is the old stretch. Without this, each placement would leave another one
    // behind.
    while (QLayoutItem* item = m_secondRow->takeAt(0))
        delete item;
    // The first row holds the type menu and its stretch; what follows it moves by width.
    if (mode.veryNarrow) {
        m_secondRow->addWidget(m_addNote);
        m_secondRow->addStretch(1);
        for (QWidget* w : trailing)
            m_secondRow->addWidget(w);
    } else {
        // A narrow header sends just the note button below; a very narrow one, handled above,
        // sends all the movable controls there.
        if (!mode.narrow)
            m_firstRow->addWidget(m_addNote);
        for (QWidget* w : trailing)
            m_firstRow->addWidget(w);
        if (mode.narrow) {
            m_secondRow->addWidget(m_addNote);
            m_secondRow->addStretch(1);
        }
    }
    updateSecondRow();
}

// Adds up the least widths of the present controls and the gaps between them: 50, 60 and 70 with a
// spacing of 8 give 180 + 16 = 196. Null and hidden controls count neither as width nor as gap.
// isHidden() also works before the card is on screen, when isVisible() would be false for all of
// them.
int StopCardHeader::rowWidth(const QList<QWidget*>& controls) const
{
    int width = 0;
    int shown = 0;
    for (QWidget* control : controls) {
        if (!control || control->isHidden())
            continue;
        width += QWidgetItem(control).minimumSize().width();
        ++shown;
    }
    return width + std::max(0, shown - 1) * m_firstRow->spacing();
}

// The note button is left out of the sum because it can move to the second row. Counting it would
// keep the header from shrinking to the width at which placeControls() moves it.
QSize StopCardHeader::minimumSizeHint() const
{
    QSize least = QWidget::minimumSizeHint();
    least.setWidth(std::min(least.width(), rowWidth({m_title, m_number, m_type, m_completed, m_dragHandle, m_remove})));
    return least;
}

void StopCardHeader::updateSecondRow()
{
    // Before the first placement there is no mode to judge by, and the row stays hidden as built.
    if (!m_placedMode)
        return;
    // In a narrow header the second row holds the note button alone, so without that button it
    // would be an empty strip.
    const bool noteBelow = m_placedMode->narrow && !m_addNote->isHidden();
    m_secondRowBox->setVisible(m_placedMode->veryNarrow || noteBelow);
}

// Takes over the stop's state. The fields are stored before retranslate() reads them, and
// updateSecondRow() follows the note button's visibility because it depends on it.
void StopCardHeader::setState(int index, const std::optional<ActivityType>& type, bool completed,
    bool hasSavedWorkOrder, bool canRemove, bool noteEmpty)
{
    m_index = index;
    m_activity = type;
    // A missing or custom type gives index -1, which selects nothing and lets the placeholder
    // show.
    const int at = type && *type != ActivityType::custom ? m_type->findData(int(*type)) : -1;
    m_type->setCurrentIndex(at);
    m_completed->setVisible(hasSavedWorkOrder && m_controls.completion);
    // setChecked() does not raise `clicked`, so taking over the state does not emit
    // completedChanged.
    m_completed->setChecked(completed);
    m_isCompleted = completed;
    m_remove->setEnabled(canRemove);
    m_addNote->setVisible(noteEmpty && m_controls.addNote);
    updateSecondRow();
    retranslate();
}

// Besides the texts this sets the number badge's colours and visibility, which is why setState()
// and resizeEvent() call it too.
void StopCardHeader::retranslate()
{
    const AppStrings& strings = AppStrings::of(this);
    m_title->setText(strings(workOrderSharedTexts::activity) + QString::number(m_index + 1));
    // The object name counts from 0 and the shown number from 1: the first stop is
    // "activity-header-number-0" and reads "1".
    m_number->setObjectName(u"activity-header-number-"_qs + QString::number(m_index));
    m_number->setText(QString::number(m_index + 1));
    m_number->setAccessibleName(strings(workOrderSharedTexts::activity) + QString::number(m_index + 1));
    const AppTheme& theme = themeOf(this);
    m_number->setStyleSheet(u"border-radius: 8px; padding: 0 6px; background: %1; color: %2;"_qs.arg(
        cssColor(m_isCompleted ? theme.scheme.primary : theme.scheme.surfaceVariant),
        cssColor(m_isCompleted ? theme.scheme.onPrimary : theme.scheme.onSurface)));
    const QWidget* top = window();
    m_number->setVisible(top && top->width() < 600);
    for (int i = 0; i < m_type->count(); ++i)
        m_type->setItemText(i, enumLabel(static_cast<ActivityType>(m_type->itemData(i).toInt()), strings.language()));
    m_type->setPlaceholderText(activityTypeText(ActivityType::custom, strings.language()));
    m_addNote->setText(strings(kAddNote));
    // The state's word is the tooltip; beside the box only on wide headers.
    const QString state = strings(m_isCompleted ? commonTexts::completed : kMarkComplete);
    m_completed->setToolTip(state);
    m_completed->setText(showsCompletionWord(state) ? state : QString());
    m_remove->setToolTip(strings(commonTexts::deleteText));
    m_remove->setAccessibleName(strings(commonTexts::deleteText));
}

bool StopCardHeader::showsCompletionWord(const QString& word) const
{
    // The `wide` flag depends on the width alone, so the other two arguments are placeholders.
    if (!stopCardHeaderMode(width(), false, 1.0).wide)
        return false;
    // Only while the row still holds every control with it: a long word (Bulgarian's) would
    // otherwise push Delete out of the card and the form sideways.
    const QFontMetrics metrics(m_completed->font());
    const int shown = m_completed->text().isEmpty() ? 0 : metrics.horizontalAdvance(m_completed->text());
    // Subtracting the word already shown gives the same base whether or not it is there. A row of
    // 600 with a word of 90 has a base of 510; a new word of 120 plus 8 spare makes 638 and fits a
    // header of 640.
    const int withoutWord = m_firstRow->sizeHint().width() - shown;
    return withoutWord + metrics.horizontalAdvance(word) + 8 <= width();
}

// Maps a header width to its layout flags. On a compact screen with text scale 1.5 the very narrow
// limit is 450, so a width of 400 is both narrow and very narrow; at scale 1 it is narrow only.
StopCardHeaderMode stopCardHeaderMode(int width, bool compactScreen, double textScale)
{
    return StopCardHeaderMode{
        .narrow = width < 480, .veryNarrow = compactScreen && width < 300.0 * textScale, .wide = width >= 640};
}

void StopCardHeader::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool word = showsCompletionWord(AppStrings::of(this)(m_isCompleted ? commonTexts::completed : kMarkComplete));
    const QWidget* top = window();
    const bool compactScreen = top && top->width() < 600;
    // Texts are renewed just when the completion word or the number badge has to appear or
    // disappear, not on each resize step.
    if (word != !m_completed->text().isEmpty() || compactScreen != m_number->isVisibleTo(this))
        retranslate();
    // Not inside the layout's own pass, which is what sent this event.
    runOnceNextTurn(this, m_placePending, [this] { placeControls(); });
}

void StopCardHeader::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    // The icon is drawn in the theme's error colour, so it has to be made anew for another
    // palette.
    if (event->type() == QEvent::PaletteChange)
        m_remove->setIcon(materialIconOf(materialIcon::deleteOutline, themeOf(this).scheme.error, 20));
    QWidget::changeEvent(event);
}

// --- address status -------------------------------------------------------------------------------

AddressStatusLine::AddressStatusLine(QWidget* parent) : QWidget(parent)
{
    setObjectName(u"activity-address-status"_qs);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    m_icon = plainTextLabel(QString(QChar(materialIcon::locationOff)), this);
    m_icon->setFont(QFont(materialIconFamily(), 12));
    m_icon->setFixedSize(16, 16);
    m_icon->setAlignment(Qt::AlignCenter);
    row->addWidget(m_icon, 0, Qt::AlignTop);
    m_text = new QLabel(this);
    m_text->setObjectName(u"activity-address-status-text"_qs);
    m_text->setWordWrap(true);
    m_text->setTextFormat(Qt::PlainText);
    // Room for two lines: with a line spacing of 17 that is 36 pixels.
    m_text->setMaximumHeight(m_text->fontMetrics().lineSpacing() * 2 + 2);
    row->addWidget(m_text, 1);
    // Keeps the height of one line even while there is no text, so a status that appears does not
    // push the fields below it down.
    setMinimumHeight(fontMetrics().height() + 4);
    m_icon->hide();
}

void AddressStatusLine::setRow(const ActivityFormRow& row)
{
    // m_row starts empty and so differs from the first row, which is therefore shown; an equal row
    // later costs no restyling.
    if (m_row == row)
        return;
    m_row = row;
    refresh();
}

void AddressStatusLine::refresh()
{
    // A language or palette change can arrive before the first row, when there is nothing to show.
    if (!m_row)
        return;
    const AddressStatusContent content = addressStatusLine(*m_row, AppStrings::of(this).language());
    m_icon->setVisible(!content.blank);
    m_text->setText(content.text);
    setToolTip(content.tooltip);
    setAccessibleName(content.accessibleText);
    const AppTheme& theme = themeOf(this);
    const QString color = cssColor(content.error ? theme.scheme.error : theme.scheme.onSurfaceVariant);
    restyle(m_text, u"color: %1;"_qs.arg(color));
    restyle(m_icon, u"color: %1;"_qs.arg(color));
}

void AddressStatusLine::changeEvent(QEvent* event)
{
    // Style changes are filtered out, leaving the two events that alter what refresh() reads:
    // language and colours.
    if (isThemeOrLanguage(event) && event->type() != QEvent::StyleChange)
        refresh();
    QWidget::changeEvent(event);
}

// --- note tile --------------------------------------------------------------------------------------

// --- timeline ----------------------------------------------------------------------------------------

StopTimeline::StopTimeline(QWidget* parent) : QWidget(parent)
{
    setObjectName(u"activity-timeline"_qs);
    // Fits the badge painted below: a radius of 14 makes 28, with 4 pixels free on either side.
    setFixedWidth(36);
}

void StopTimeline::setState(int index, bool isLast, bool completed)
{
    m_index = index;
    m_isLast = isLast;
    m_completed = completed;
    setAccessibleName(AppStrings::of(this)(workOrderSharedTexts::activity) + QString::number(index + 1));
    update();
}

void StopTimeline::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppTheme& theme = themeOf(this);
    const QColor border = subtleBorderColor(this);
    const double cx = width() / 2.0;
    const double cy = 26;
    const double r = 14;
    // The line joins the badges of consecutive cards: it runs through the card's whole height,
    // from the first badge down to the last one.
    if (m_index > 0 || !m_isLast) {
        painter.setPen(QPen(border, 2));
        // The first of several cards draws from its badge centre at 26 to the bottom, a middle one
        // over the full height, the last from the top to 26; a single card draws no line. The
        // badge is painted afterwards, on top of the line.
        painter.drawLine(QPointF(cx, m_index > 0 ? 0 : cy), QPointF(cx, m_isLast ? cy : height()));
    }
    painter.setPen(QPen(m_completed ? theme.scheme.primary : border, 1));
    painter.setBrush(m_completed ? theme.scheme.primary : cardFillColor(this));
    painter.drawEllipse(QPointF(cx, cy), r, r);
    if (m_completed) {
        painter.setPen(theme.scheme.onPrimary);
        painter.setFont(QFont(materialIconFamily(), 14));
        painter.drawText(QRectF(cx - r, cy - r, 2 * r, 2 * r), Qt::AlignCenter, QString(QChar(materialIcon::check)));
    } else {
        QFont f = font();
        f.setWeight(QFont::DemiBold);
        painter.setFont(f);
        painter.setPen(theme.scheme.onSurface);
        painter.drawText(QRectF(cx - r, cy - r, 2 * r, 2 * r), Qt::AlignCenter, QString::number(m_index + 1));
    }
}

void StopTimeline::changeEvent(QEvent* event)
{
    // Passing the same state again renews the accessible name, the one text here that depends on
    // the language.
    if (event->type() == QEvent::LanguageChange)
        setState(m_index, m_isLast, m_completed);
    QWidget::changeEvent(event);
}

} // namespace quorvane
