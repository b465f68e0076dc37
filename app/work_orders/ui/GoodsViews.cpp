/*
 * Builds the goods widgets of a work order by throwing their contents away and making them anew
 * from the account's goods list and the draft's rows. The goods section rebuilds itself through
 * two listeners, while the stop panel redraws when it is told to or when language or palette
 * changes. Edits leave through free functions such as addGoodsLine and assignGoodsToStop, and the
 * widgets do not patch their own content afterwards. Dialogs open without blocking, so whatever
 * runs after them must find its stop again or check that its widget still exists. Colours and
 * texts are fixed when a widget is built, which is why theme and language changes also lead to a
 * rebuild.
 */
#include "work_orders/ui/GoodsViews.h"

#include "core/shell/CommonTexts.h"
#include "core/shell/CountText.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/ui/CompactBlocks.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "work_orders/editor/TripEditorForm.h"
#include "work_orders/goods/GoodsEditing.h"
#include "work_orders/api/RouteDraftController.h"
#include "work_orders/ui/GoodsDialog.h"
#include "work_orders/ui/StopCardParts.h"
#include "core/ui/FontSizes.h"
#include "work_orders/views/WorkOrderSharedTexts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

namespace {

constexpr TextPair kNoCargo{"No cargo added yet", "Все още няма добавен товар"};
constexpr TextPair kAddAnother{"Add Another Item", "Добави още един артикул"};
constexpr TextPair kCapacity{"Capacity", "Капацитет"};
constexpr TextPair kTip{"Tip: keep each line focused on one cargo type so assignments stay clear in route activities.",
    "Съвет: пазете всеки ред за един вид товар, за да са ясни разпределенията в дейностите по маршрута."};
constexpr TextPair kOneItem{" item", " артикул"};
constexpr TextPair kItems{" items", " артикула"};
constexpr TextPair kDeleteTitle{"Delete goods", "Изтриване на стоки"};
constexpr TextPair kDeleteQuestion{"Are you sure you want to delete this goods entry?",
    "Сигурни ли сте, че искате да изтриете този запис за стоки?"};
constexpr TextPair kAssignedGoods{"Assigned Goods", "Assigned Goods"};
constexpr TextPair kAddMore{"Add More Goods", "Add More Goods"};
constexpr TextPair kAssignFirst{"Assign Goods to this Activity", "Разпредели стоки към тази дейност"};
constexpr TextPair kAllAssigned{"All goods are already assigned to this activity",
    "Всички стоки вече са разпределени към тази дейност"};
constexpr TextPair kAssignTitle{"Assign goods to activity", "Разпределяне на стоки към дейност"};
constexpr TextPair kAssignPrompt{"Select goods to assign to this activity:",
    "Изберете стоки за разпределяне към тази дейност:"};

// Fixed notation with the given number of decimals, so 2.5 with two decimals reads "2.50".
// QString::number ignores the locale, so the decimal sign is a point in both languages.
QString decimal(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

// With a quantity of 4 and the separator "×" the title is "4×" and the label; without a quantity
// the separator goes too and the label stands alone. A quantity that is present but zero is still
// printed.
QString lineTitle(const Goods& line, Language language, const QString& separator)
{
    const QString label = goodsSubTypeLabel(line.subType).pick(language);
    return line.quantity ? QString::number(*line.quantity) + separator + label : label;
}

// Keeps the unit the line was entered with, unlike the section's total, which is labelled in
// kilograms.
QString weightText(const Goods& line, Language language)
{
    return decimal(line.weight, 1) + u' ' + weightUnitLabel(line.weightUnit, language);
}

// Plain text keeps markup in a value from being rendered. The theme's colours are written into the
// style sheet here, so an existing chip does not follow a later theme change; it has to be built
// again.
QLabel* chip(const QString& text, const QString& name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setProperty("chip", true);
    label->setTextFormat(Qt::PlainText);
    const AppTheme& theme = themeOf(parent);
    label->setStyleSheet(u"QLabel { background: %1; color: %2; border-radius: 10px; padding: 3px 10px; }"_qs.arg(
        cssColor(theme.scheme.secondaryContainer), cssColor(theme.scheme.onSecondaryContainer)));
    return label;
}

// The glyph is one character that shows as a symbol in the icon font, so the font has to be set on
// the label itself.
QLabel* iconLabel(char16_t glyph, int size, const QColor& color, QWidget* parent)
{
    auto* label = plainTextLabel(QString(QChar(glyph)), parent);
    label->setFont(QFont(materialIconFamily(), size));
    label->setStyleSheet(u"color: %1;"_qs.arg(cssColor(color)));
    return label;
}

// The height is chosen once, from the width the window has now: 600 or more gives 38, anything
// narrower the taller 48. The parent must not be null, since its window is asked for that width.
QPushButton* addButton(const QString& name, const QString& text, const char* variant, QWidget* parent)
{
    QPushButton* button = variantButton(name, u"+  "_qs + text, variant, parent);
    button->setMinimumHeight(parent->window()->width() >= 600 ? 38 : 48);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// Returns a layout without a parent, which the caller must hand to a column with addLayout. The
// row does not wrap, and callers end it with a stretch so that its items stay at their natural
// width on the left.
QHBoxLayout* flowRow()
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    return row;
}

void clearLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        } else if (QLayout* inner = item->layout()) {
            clearLayout(inner);
        }
        delete item;
    }
}

} // namespace

// There is no default case, so compilers can warn when a new goods type is not handled. The type
// other, and a value outside the enum, reach the category symbol after the switch.
char16_t goodsTypeIcon(GoodsType type)
{
    switch (type) {
    case GoodsType::palletized:
        return materialIcon::inventory;
    case GoodsType::looseCargo:
        return materialIcon::allInbox;
    case GoodsType::bigBags:
        return materialIcon::shoppingBag;
    case GoodsType::dangerousGoods:
        return materialIcon::warning;
    case GoodsType::other:
        break;
    }
    return materialIcon::category;
}

// --- goods step ---------------------------------------------------------------------------------

TripGoodsSection::TripGoodsSection(ProviderContainer& account, RouteDraftController& draft, QWidget* parent)
    : QWidget(parent), m_account(account), m_draft(draft)
{
    setObjectName(u"trip-goods-section"_qs);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_goods = account.listen(editorGoodsProvider, [this] { rebuild(); });
    // The stop counts of the lines follow the stops.
    m_listener = draft.addListener([this] { rebuild(); });
    // Builds the first content at once instead of waiting for the goods or the stops to change.
    rebuild();
}

// The draft's listener captures this section, so it must be taken off before the section is gone,
// or the next change of the draft would call into a destroyed object. The draft therefore has to
// outlive the section.
TripGoodsSection::~TripGoodsSection()
{
    m_draft.removeListener(m_listener);
}

// Runs for a change of goods or stops, a new language or palette, and a width change while the
// list is empty. It takes one snapshot of the goods and the rows, so the totals, the cards and
// their stop counts agree with each other.
void TripGoodsSection::rebuild()
{
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    const QList<Goods> goods = m_account.read(editorGoodsProvider);
    const QList<ActivityFormRow> rows = m_draft.rows();
    // Comes before the widgets below, because they are parented to m_content and placed in this
    // object's column. The object stays in scope until the function returns, on the early return
    // as well.
    const RebuiltContent content(m_content, this, m_layout, 12);
    QVBoxLayout* column = content.column();
    if (goods.isEmpty()) {
        auto* empty = new QWidget(m_content);
        empty->setObjectName(u"goods-empty"_qs);
        // A row when the section is wide, a column when it is narrow. The cast gives both branches
        // of the conditional a common pointer type, which the two layout classes do not have by
        // themselves.
        QBoxLayout* box = m_wide ? static_cast<QBoxLayout*>(new QHBoxLayout(empty)) : new QVBoxLayout(empty);
        box->setContentsMargins(16, 16, 16, 16);
        box->setSpacing(12);
        box->addWidget(iconLabel(goodsTypeIcon(GoodsType::palletized), 24, theme.scheme.onSurfaceVariant, empty));
        auto* text = plainTextLabel(strings(kNoCargo), empty);
        text->setObjectName(u"goods-empty-text"_qs);
        box->addWidget(text, 1);
        QPushButton* add = addButton(u"goods-add"_qs, strings(workOrderSharedTexts::addGoods), "filled", empty);
        connect(add, &QPushButton::clicked, this, &TripGoodsSection::addLine);
        box->addWidget(add, 0, m_wide ? Qt::AlignVCenter : Qt::AlignLeft);
        column->addWidget(empty);
        // With no lines there is nothing to total, so the chips, the cards and the tip are left
        // out.
        return;
    }
    QPushButton* add = addButton(u"goods-add"_qs, strings(kAddAnother), "filled", m_content);
    connect(add, &QPushButton::clicked, this, &TripGoodsSection::addLine);
    column->addWidget(add, 0, Qt::AlignRight);

    const GoodsTotals totals = goodsTotals(goods);
    auto* chips = flowRow();
    chips->addWidget(chip(countText(totals.items, kOneItem, kItems, strings.language()),
        u"goods-total-items"_qs, m_content));
    // Built by hand because the number stands first in English and last in Bulgarian, so a fixed
    // suffix would not fit both.
    chips->addWidget(chip(strings.isEnglish() ? QString::number(totals.quantity) + u" total quantity"_qs
                                              : QString::fromUtf8("Общо количество: ") + QString::number(totals.quantity),
        u"goods-total-quantity"_qs, m_content));
    // A list without any weight gets no chip instead of one reading 0.0.
    if (totals.weightKg > 0)
        chips->addWidget(chip(decimal(totals.weightKg, 1) + u' ' + weightUnitLabel(WeightUnit::kg, strings.language()),
            u"goods-total-weight"_qs, m_content));
    chips->addStretch(1);
    column->addLayout(chips);
    // One positive value is enough for the heading, and each chip is then tested by itself. A
    // volume of 12.5 with no loading metres gives the heading and "12.50 m³" alone.
    if (totals.volume > 0 || totals.loadingMeters > 0) {
        auto* heading = plainTextLabel(strings(kCapacity), m_content);
        heading->setObjectName(u"goods-capacity-heading"_qs);
        heading->setFont(labelFont(this));
        column->addWidget(heading);
        auto* capacity = flowRow();
        if (totals.volume > 0)
            capacity->addWidget(chip(decimal(totals.volume, 2) + QString::fromUtf8(" m³"), u"goods-total-volume"_qs,
                m_content));
        if (totals.loadingMeters > 0)
            capacity->addWidget(chip(decimal(totals.loadingMeters, 2) + u" LDM"_qs, u"goods-total-ldm"_qs, m_content));
        capacity->addStretch(1);
        column->addLayout(capacity);
    }
    // The index becomes part of the card's object names and is what its buttons pass on, so the
    // cards must be made again whenever lines are added, removed or reordered. The goods listener
    // sees to that.
    for (int i = 0; i < goods.size(); ++i)
        column->addWidget(lineCard(goods[i], i, rows));
    auto* tip = plainTextLabel(strings(kTip), m_content);
    tip->setObjectName(u"goods-tip"_qs);
    tip->setWordWrap(true);
    tip->setStyleSheet(u"color: %1;"_qs.arg(cssColor(theme.scheme.onSurfaceVariant)));
    column->addWidget(tip);
}

// Makes the card for one line, as a child of the current m_content, so it must be called after the
// rebuild has set that up. The position is the line's index in the editor's list, not an id.
QWidget* TripGoodsSection::lineCard(const Goods& line, int position, const QList<ActivityFormRow>& rows)
{
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    auto* card = new QFrame(m_content);
    card->setObjectName(u"goods-line-"_qs + QString::number(position));
    // The selector names this one frame. QLabel derives from QFrame, so a plain QFrame rule would
    // draw the border and background around the labels inside the card as well.
    card->setStyleSheet(u"QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 10px; }"_qs.arg(
        card->objectName(), cssColor(cardFillColor(this)), cssColor(subtleBorderColor(this))));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(12, 10, 8, 10);
    auto* top = new QHBoxLayout;
    top->addWidget(iconLabel(goodsTypeIcon(line.type), 20, theme.scheme.primary, card), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = plainTextLabel(card);
    title->setObjectName(u"goods-line-title"_qs);
    QFont bold = title->font();
    bold.setWeight(QFont::DemiBold);
    title->setFont(bold);
    title->setText(lineTitle(line, strings.language(), QString::fromUtf8("×")));
    texts->addWidget(title);
    const QString info = line.additionalInfo.value_or(QString());
    if (!info.isEmpty()) {
        auto* note = new QLabel(info, card);
        note->setObjectName(u"goods-line-info"_qs);
        note->setWordWrap(true);
        note->setTextFormat(Qt::PlainText);
        // Room for two lines of text and two spare pixels: with a line spacing of 16 the limit is
        // 34. Longer notes are cut off there, without an ellipsis.
        note->setMaximumHeight(note->fontMetrics().lineSpacing() * 2 + 2);
        texts->addWidget(note);
    }
    top->addLayout(texts, 1);
    QToolButton* edit = iconToolButton(u"goods-edit-"_qs + QString::number(position), materialIcon::edit,
        theme.scheme.onSurfaceVariant, strings(commonTexts::edit), card);
    connect(edit, &QToolButton::clicked, this, [this, position] { editLine(position); });
    top->addWidget(edit, 0, Qt::AlignTop);
    QToolButton* remove = iconToolButton(u"goods-delete-"_qs + QString::number(position), materialIcon::deleteOutline,
        theme.scheme.error, strings(commonTexts::deleteText), card);
    connect(remove, &QToolButton::clicked, this, [this, position] { deleteLine(position); });
    top->addWidget(remove, 0, Qt::AlignTop);
    column->addLayout(top);

    if (line.cbm > 0 || line.loadingMeters > 0) {
        auto* heading = plainTextLabel(strings(kCapacity), card);
        heading->setFont(labelFont(this));
        column->addWidget(heading);
    }
    auto* chips = flowRow();
    if (line.weight > 0)
        chips->addWidget(chip(weightText(line, strings.language()), u"goods-line-weight"_qs, card));
    // An empty dimension text means there is no size to show, so testing it here avoids a chip
    // that reads just "cm".
    if (const QString size = goodsDimensionText(line); !size.isEmpty())
        chips->addWidget(chip(size + u" cm"_qs, u"goods-line-size"_qs, card));
    if (line.cbm > 0)
        chips->addWidget(chip(decimal(line.cbm, 2) + QString::fromUtf8(" m³"), u"goods-line-volume"_qs, card));
    if (line.loadingMeters > 0)
        chips->addWidget(chip(decimal(line.loadingMeters, 2) + u" LDM"_qs, u"goods-line-ldm"_qs, card));
    // Counts the stops that hold this line's id, and an unassigned line gets no chip. This count
    // is why the section listens to the draft as well as to the goods.
    if (const int stops = goodsStopCount(rows, line.id); stops > 0)
        chips->addWidget(chip(goodsAssignedText(stops), u"goods-line-assigned"_qs, card));
    chips->addStretch(1);
    column->addLayout(chips);
    return card;
}

// The dialog runs on after this returns, so it is made on the heap and deletes itself on closing.
// As a child of the section it cannot outlive the object its save callback captures. The new card
// appears through the goods listener, not from here.
void TripGoodsSection::addLine()
{
    auto* dialog = new GoodsDialog(std::nullopt, [this](const Goods& line) { addGoodsLine(m_account, line); }, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void TripGoodsSection::editLine(int position)
{
    const QList<Goods> goods = m_account.read(editorGoodsProvider);
    // The position comes from a button or from an outside caller, so it is checked against the
    // list as it is now; one that is out of range opens nothing.
    if (position < 0 || position >= goods.size())
        return;
    // The dialog takes the line by value and works on its own copy. The list changes when the save
    // callback runs, so cancelling leaves the line as it was.
    auto* dialog = new GoodsDialog(goods[position],
        [this, position](const Goods& line) { replaceGoodsLine(m_account, position, line); }, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void TripGoodsSection::deleteLine(int position)
{
    const AppStrings& strings = AppStrings::of(this);
    // The texts are copied into the task before it starts, so the question does not depend on the
    // strings object once the task is waiting for an answer.
    startOwnedTask(this, u"deleteGoods"_qs,
        [this, position, title = strings(kDeleteTitle), question = strings(kDeleteQuestion),
            confirm = strings(commonTexts::deleteText)]() -> QCoro::Task<> {
            // The section can be destroyed while the question is open. This pointer then turns
            // null, and the check after the wait keeps the task from using the section's members.
            QPointer<TripGoodsSection> self(this);
            QCoro::Task<std::optional<bool>> asking = showConfirmDialog(this, title, question, confirm);
            const std::optional<bool> answer = co_await std::move(asking);
            // The answer is optional, and an empty one does not equal true, so a question closed
            // without an answer deletes nothing, the same as a refusal.
            if (self && answer == true)
                removeGoodsLine(m_account, m_draft, position);
        });
}

void TripGoodsSection::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Widths from 440 up count as wide, so 439 stacks the empty box and 440 lays it out in a row.
    const bool wide = width() >= 440;
    if (wide != m_wide) {
        m_wide = wide;
        // Only the empty box depends on m_wide, so the cards are not rebuilt on a resize. The flag
        // is stored in either case, and a list that is emptied later gets the right layout. Acting
        // only when the limit is crossed also keeps dragging the window edge cheap.
        if (m_account.read(editorGoodsProvider).isEmpty())
            rebuild();
    }
}

void TripGoodsSection::changeEvent(QEvent* event)
{
    // The rebuild waits for the event loop, so the children are not replaced while Qt is still
    // delivering the change to them. With this as the timer's context, the call is dropped if the
    // section is destroyed first.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        QTimer::singleShot(0, this, [this] { rebuild(); });
    QWidget::changeEvent(event);
}

// --- summary ------------------------------------------------------------------------------------------

GoodsSummaryLine::GoodsSummaryLine(ProviderContainer& account, QWidget* parent) : QLabel(parent), m_account(account)
{
    setObjectName(u"goods-summary-line"_qs);
    setTextFormat(Qt::PlainText);
    // With the Ignored policy the text's length has no say in the width the layout gives the
    // label. Otherwise the shortened text would itself influence the width it is shortened to.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_goods = account.listen(editorGoodsProvider, [this] { refresh(); });
    refresh();
}

// Defined here and not in the header, where ProviderSubscription is just declared: the unique_ptr
// needs the complete type to delete it.
GoodsSummaryLine::~GoodsSummaryLine() = default;

// Starts from the full summary each time, so words cut off earlier return when the label grows.
// The tooltip keeps the whole text. The width is taken as at least 40, so a label measured at 10
// before its first layout is still elided for 40.
void GoodsSummaryLine::refresh()
{
    const QString text = goodsSummaryText(m_account.read(editorGoodsProvider), AppStrings::of(this).language());
    setToolTip(text);
    setText(fontMetrics().elidedText(text, Qt::ElideRight, std::max(40, width())));
}

void GoodsSummaryLine::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    refresh();
}

void GoodsSummaryLine::changeEvent(QEvent* event)
{
    // Refreshes at once, with no timer, because it changes just the text and tooltip and replaces
    // no child widgets. The label sets no colours of its own, so the palette needs no handling.
    if (event->type() == QEvent::LanguageChange)
        refresh();
    QLabel::changeEvent(event);
}

// --- stop panel --------------------------------------------------------------------------------------

StopAssignedGoodsPanel::StopAssignedGoodsPanel(ProviderContainer& account, RouteDraftController& draft, int stopIndex,
    QWidget* parent)
    : QFrame(parent), m_account(account), m_draft(draft), m_index(stopIndex)
{
    setObjectName(u"stop-assigned-goods"_qs);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(12, 10, 12, 10);
    // The panel registers no listener on the goods or the draft, so its owner has to call refresh
    // or setStopIndex when either changes.
    refresh();
}

// Redraws even when the index is the same, since the row at that index may be a different one.
void StopAssignedGoodsPanel::setStopIndex(int stopIndex)
{
    m_index = stopIndex;
    refresh();
}

void StopAssignedGoodsPanel::refresh()
{
    // An index with no row, for instance just after a stop was removed, leaves the present content
    // standing until a valid index is set.
    if (m_index < 0 || m_index >= m_draft.rows().size())
        return;
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    const QList<Goods> goods = m_account.read(editorGoodsProvider);
    const ActivityFormRow& row = m_draft.rows()[m_index];
    const QList<QString> existing = existingAssignedGoodsIds(row, goods);
    // Fewer existing ids than stored ones means that some refer to deleted lines: three stored and
    // two found starts a cleanup. A row without an id list counts as holding none, so it does not.
    if (existing.size() < row.assignedGoodsIds.value_or(QList<QString>()).size()) {
        // Ids of deleted lines go from the stop once this update is over; they are not shown meanwhile.
        QPointer<StopAssignedGoodsPanel> self(this);
        // The row's identity is captured, not its index, because rows can move or vanish before
        // the timer fires. The index is looked up again then, and a row that is gone is skipped.
        QTimer::singleShot(0, this, [this, self, identity = row.identity] {
            const int at = m_draft.indexOfRow(identity);
            if (self && at >= 0)
                pruneStopGoods(m_account, m_draft, at);
        });
    }
    restyle(this, u"QFrame#stop-assigned-goods { background: %1; border: 1px solid %2; border-radius: 8px; }"_qs.arg(
        cssColor(sectionFillColor(this)), cssColor(subtleBorderColor(this))));
    const RebuiltContent content(m_body, this, m_layout, 8);
    QVBoxLayout* column = content.column();
    auto* header = flowRow();
    header->addWidget(iconLabel(goodsTypeIcon(GoodsType::palletized), 16, theme.scheme.primary, m_body));
    auto* title = plainTextLabel(strings(kAssignedGoods), m_body);
    title->setFont(labelFont(this));
    header->addWidget(title);
    if (!existing.isEmpty()) {
        QLabel* badge = chip(QString::number(existing.size()), u"stop-goods-count"_qs, m_body);
        header->addWidget(badge);
    }
    header->addStretch(1);
    column->addLayout(header);
    QList<Goods> assigned;
    // The outer loop runs over the ids, so the chips follow the order of the stop's ids and not
    // that of the goods list.
    for (const QString& id : existing) {
        for (const Goods& line : goods) {
            if (line.id == id)
                assigned.append(line);
        }
    }
    if (!assigned.isEmpty()) {
        double volume = 0;
        double ldm = 0;
        for (const Goods& line : assigned) {
            volume += line.cbm;
            ldm += line.loadingMeters;
        }
        // Both sums are shown even when one is zero, unlike in the goods step. Two lines of 1.5
        // and 2.25 m³ without loading metres read "3.75 m³  ·  0.00 LDM".
        auto* capacity = plainTextLabel(strings(kCapacity) + u": "_qs + decimal(volume, 2) + QString::fromUtf8(" m³  ·  ")
                + decimal(ldm, 2) + u" LDM"_qs,
            m_body);
        capacity->setObjectName(u"stop-goods-capacity"_qs);
        column->addWidget(capacity);
        auto* chips = flowRow();
        for (const Goods& line : assigned) {
            auto* item = new QFrame(m_body);
            item->setObjectName(u"stop-goods-chip"_qs);
            auto* itemRow = new QHBoxLayout(item);
            itemRow->setContentsMargins(10, 2, 2, 2);
            auto* label = plainTextLabel(lineTitle(line, strings.language(), u" "_qs), item);
            itemRow->addWidget(label);
            QToolButton* close = iconToolButton(u"stop-goods-unassign-"_qs + line.id, materialIcon::close,
                theme.scheme.onSurfaceVariant, QString(), item);
            // Small inside the goods chip, which the app's tool buttons would make taller.
            fixToolButtonSize(close, QSize(22, 22));
            // The goods id is copied, while the stop's index is read at the moment of the click,
            // so the button follows a later setStopIndex. The range is checked again because the
            // draft may have lost rows since the panel was drawn.
            connect(close, &QToolButton::clicked, this, [this, id = line.id] {
                if (m_index >= 0 && m_index < m_draft.rows().size())
                    unassignGoodsFromStop(m_draft, m_index, id);
            });
            itemRow->addWidget(close);
            item->setStyleSheet(u"QFrame#stop-goods-chip { background: %1; border-radius: 12px; }"_qs.arg(
                cssColor(theme.scheme.secondaryContainer)));
            chips->addWidget(item);
        }
        chips->addStretch(1);
        column->addLayout(chips);
    }
    QPushButton* add = addButton(u"stop-goods-assign"_qs, strings(existing.isEmpty() ? kAssignFirst : kAddMore),
        "outlined", m_body);
    connect(add, &QPushButton::clicked, this, &StopAssignedGoodsPanel::assign);
    column->addWidget(add);
    m_shown = existing;
}

// Works out afresh what the stop can still take, so it does not rely on what the panel last
// showed.
void StopAssignedGoodsPanel::assign()
{
    if (m_index < 0 || m_index >= m_draft.rows().size())
        return;
    const QList<Goods> available = goodsAvailableForStop(m_draft.rows()[m_index], m_account.read(editorGoodsProvider));
    // With nothing left to choose, a short message takes the place of an empty dialog.
    if (available.isEmpty()) {
        showFloatingSnackMessage(this, AppStrings::of(this)(kAllAssigned));
        return;
    }
    // The dialog does not block, so the stops can change while it is open. The choice is applied
    // to the row with this identity wherever it stands by then, and is dropped if the row has
    // gone.
    const QString identity = m_draft.rows()[m_index].identity;
    auto* dialog = new AssignGoodsDialog(available, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<AssignGoodsDialog> guard(dialog);
    // Cancelling rejects the dialog and never gets here. The guard covers the dialog, which
    // deletes itself on closing, and the choice is tested before it is read.
    connect(dialog, &QDialog::accepted, this, [this, guard, identity] {
        const int at = m_draft.indexOfRow(identity);
        if (guard && guard->chosenId() && at >= 0)
            assignGoodsToStop(m_draft, at, *guard->chosenId());
    });
    dialog->open();
}

void StopAssignedGoodsPanel::changeEvent(QEvent* event)
{
    // Deferred for the same reason as in the goods section: refreshing replaces child widgets,
    // which should not happen in the middle of the event.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        QTimer::singleShot(0, this, [this] { refresh(); });
    QFrame::changeEvent(event);
}

// --- assign dialog ---------------------------------------------------------------------------------------

AssignGoodsDialog::AssignGoodsDialog(const QList<Goods>& available, QWidget* parent) : QDialog(parent)
{
    setObjectName(u"assign-goods-dialog"_qs);
    setModal(true);
    // Strings and colours are taken from the parent, the widget the dialog was opened from.
    const AppStrings& strings = AppStrings::of(parent);
    const AppTheme& theme = themeOf(parent);
    setWindowTitle(strings(kAssignTitle));
    auto* layout = new QVBoxLayout(this);
    auto* title = plainTextLabel(strings(kAssignTitle), this);
    QFont big = title->font();
    big = scaledBy(big, 1.25);
    big.setWeight(QFont::DemiBold);
    title->setFont(big);
    layout->addWidget(title);
    layout->addWidget(plainTextLabel(strings(kAssignPrompt), this));
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Limits the list alone, so a long one scrolls while the title and the cancel button stay in
    // view.
    scroll->setMaximumHeight(420);
    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < available.size(); ++i) {
        const Goods& line = available[i];
        auto* entry = new QPushButton(list);
        entry->setObjectName(u"assign-goods-"_qs + QString::number(i));
        entry->setCursor(Qt::PointingHandCursor);
        entry->setStyleSheet(u"QPushButton { text-align: left; padding: 10px; border: 1px solid %1; border-radius: 8px; }"_qs
                                 .arg(cssColor(subtleBorderColor(parent))));
        // The button's text is one string of several lines: the title, the type, the note if there
        // is one, and last the facts. A quantity of 4 starts it with "4× ".
        QStringList lines{lineTitle(line, strings.language(), QString::fromUtf8("× ")),
            goodsTypeLabel(line.type).pick(strings.language())};
        const QString info = line.additionalInfo.value_or(QString()).trimmed();
        // Sections 0 to 2 are the first three lines, so a note of five lines loses its last two.
        // The note is trimmed beforehand, so blank lines at its start do not use up that room.
        if (!info.isEmpty())
            lines.append(info.section(u'\n', 0, 2));
        QStringList facts{weightText(line, strings.language())};
        // The size needs all three measures to be positive; one missing value leaves it out. The
        // casts drop fractions without rounding, so 120, 80 and 144.6 read "120×80×144 cm".
        if (line.length > 0 && line.width > 0 && line.height > 0)
            facts.append(QString::number(qint64(line.length)) + QString::fromUtf8("×") + QString::number(qint64(line.width))
                + QString::fromUtf8("×") + QString::number(qint64(line.height)) + u" cm"_qs);
        if (line.cbm > 0)
            facts.append(decimal(line.cbm, 2) + QString::fromUtf8(" m³"));
        lines.append(facts.join(u"  ·  "_qs));
        entry->setText(lines.join(u'\n'));
        entry->setIcon(QIcon());
        // The id has to be stored before accept, because the panel reads chosenId while handling
        // the accepted signal. The id is copied, as the loop's line is a reference into the
        // caller's list.
        connect(entry, &QPushButton::clicked, this, [this, id = line.id] {
            m_chosen = id;
            accept();
        });
        rows->addWidget(entry);
    }
    // Takes up the spare height, so a few entries stay together at the top instead of spreading
    // out.
    rows->addStretch(1);
    scroll->setWidget(list);
    layout->addWidget(scroll);
    QPushButton* cancel = variantButton(u"assign-goods-cancel"_qs, strings(commonTexts::cancel), "text", this);
    // Rejecting leaves m_chosen empty, so chosenId has a value only after an entry was clicked.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(cancel, 0, Qt::AlignRight);
    setMaximumWidth(520 + 48);
    (void)theme;
}

} // namespace quorvane
