/*
 * Builds the dashboard's grid of cards from the stored layout, and builds it again whenever that
 * layout, the language or the palette changes. A rebuild throws away one body widget and makes
 * another, which holds the banner for hidden cards and then either the cards in layout order or a
 * panel saying that all are hidden. Changes are not acted on at once but put off to the next turn,
 * behind one pending flag. The number of columns is worked out by the grid's own layout from the
 * width it is given, so a resize needs no new cards.
 */
#include "insights/ui/FinanceDashboardCardGrid.h"

#include "core/shell/CommonTexts.h"
#include "core/ui/FontSizes.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/ScreenState.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "insights/reports/InsightsSharedTexts.h"
#include "insights/ui/FinanceCardGrid.h"
#include "insights/ui/FinanceCardGridParts.h"
#include "insights/ui/FinanceDashboardLayoutDialog.h"
#include "insights/ui/finance/EqualColumnsLayout.h"
#include "insights/ui/finance/FinanceCardKit.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

using financeCardGridParts::kGap;
using financeCardGridParts::kTwoColumnsFrom;

// The cards take their columns from the width they are placed in, in the same pass, so that the
// grid is never drawn with the columns of a width it had before. Its least height stays that of its
// rows as last placed: the page beneath it keeps the height it has always had.
class CardColumnsLayout : public EqualColumnsLayout {
public:
    // A width equal to the limit already gives two columns. FinanceDashboardCardGrid::columns()
    // makes the same test for the time before the first placement, so the two must be changed
    // together.
    CardColumnsLayout() : EqualColumnsLayout([](int width) { return width >= kTwoColumnsFrom ? 2 : 1; }, kGap) {}

    // Adds up the rows at the present column count: each row is as high as the largest minimum
    // height in it, with one gap between rows. Five cards of 100, 140, 90, 90 and 60 in two
    // columns make three rows, so the sum is 140 + 90 + 60 and two gaps.
    QSize minimumSize() const override
    {
        const QSize least = EqualColumnsLayout::minimumSize();
        const QList<QLayoutItem*> items = shown();
        // The count can still be 0 before the first placement, and a step of 0 would keep the loop
        // below from ever ending.
        const int columns = std::max(1, this->columns());
        int height = 0;
        for (qsizetype first = 0; first < items.size(); first += columns) {
            int row = 0;
            // The last row may be short, so its end is held to the number of items.
            for (qsizetype i = first; i < std::min<qsizetype>(first + columns, items.size()); ++i)
                row = std::max(row, items[i]->minimumSize().height());
            height += row + (first > 0 ? kGap : 0);
        }
        const QMargins m = contentsMargins();
        // The base class's minimum is a floor: its width is used as it is, its height only where
        // the rows need less. The margins are added here because the sum covers the rows and gaps
        // alone.
        return {least.width(), std::max(least.height(), height + m.top() + m.bottom())};
    }

    void setGeometry(const QRect& rect) override
    {
        // Read before the base class places the items, since that call may change the count.
        // Without the comparison every placement would invalidate the layout it had just made.
        const int before = columns();
        EqualColumnsLayout::setGeometry(rect);
        // The least height follows the rows just placed.
        if (columns() != before)
            invalidate();
    }
};

} // namespace

// -------------------------------------------------------------------------------------------------
HiddenCardsBanner::HiddenCardsBanner(int hiddenCount, std::function<void()> restoreAll, std::function<void()> manage,
    QWidget* parent)
    : QFrame(parent)
{
    setObjectName(u"financeHiddenCardsBanner"_s);
    const AppStrings& strings = AppStrings::of(parent);
    const AppTheme& theme = themeOf(parent);
    // The rule selects by object name, so the border and background go to this frame and not to
    // the widgets inside it.
    setStyleSheet(u"#financeHiddenCardsBanner { background: %1; border: 1px solid %2; border-radius: 8px; }"_s.arg(
        cssColor(theme.palette.neutral50), cssColor(theme.palette.neutral200)));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    auto* eye = new MaterialIconLabel(materialIcon::visibilityOff, 20, this);
    eye->setColor(theme.scheme.onSurfaceVariant);
    row->addWidget(eye);
    // The number is put directly in front of the text, so each translation has to bring its own
    // leading space.
    QLabel* text = plainTextLabel(QString::number(hiddenCount) + strings(cardGridTexts::hiddenBanner),
        u"financeHiddenCardsText"_s, this);
    text->setWordWrap(true);
    text->setStyleSheet(u"background: transparent; border: none;"_s);
    row->addWidget(text, 1);
    QPushButton* restore = variantButton(u"financeHiddenCardsRestore"_s, strings(cardGridTexts::restoreAll), "text", this);
    // Called without a test, here and for `manage` below, so both functions must be set: calling
    // an empty std::function throws.
    connect(restore, &QPushButton::clicked, this, [restoreAll = std::move(restoreAll)] { restoreAll(); });
    row->addWidget(restore);
    QPushButton* open = variantButton(u"financeHiddenCardsManage"_s, strings(commonTexts::manage), "outlined", this);
    connect(open, &QPushButton::clicked, this, [manage = std::move(manage)] { manage(); });
    row->addWidget(open);
}

// -------------------------------------------------------------------------------------------------
FinanceDashboardCardGrid::FinanceDashboardCardGrid(FinanceDashboardLayoutStore* store, FinanceCardBuilder build, QWidget* parent)
    : QWidget(parent), m_store(store), m_build(std::move(build))
{
    setObjectName(u"financeCardGrid"_s);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(kGap);
    // Built again on the next turn: the change may come from a menu of a frame it deletes.
    if (store)
        connect(store, &FinanceDashboardLayoutStore::changed, this, &FinanceDashboardCardGrid::scheduleRebuild);
    // The first build is done at once, so that the cards exist when the constructor returns.
    rebuild();
}

void FinanceDashboardCardGrid::scheduleRebuild()
{
    runOnceNextTurn(this, m_pending, [this] { rebuild(); });
}

void FinanceDashboardCardGrid::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Texts and theme colours are fixed in the widgets as they are built, so a new language or
    // palette needs new widgets.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange)
        scheduleRebuild();
}

// Gives the frames in layout order and leaves out those deleted since the last rebuild, whose
// QPointer has become null.
QList<FinanceDashboardCardFrame*> FinanceDashboardCardGrid::frames() const
{
    QList<FinanceDashboardCardFrame*> shown;
    for (const QPointer<FinanceDashboardCardFrame>& frame : m_frames)
        if (frame)
            shown.append(frame);
    return shown;
}

void FinanceDashboardCardGrid::rebuild()
{
    // The banner, the frames and the grid layout go with the body, so the list and the grid
    // pointer are cleared before anything can use them. On the first build the pointer is null and
    // the delete does nothing.
    delete m_body;
    m_frames.clear();
    m_grid = nullptr;
    auto* body = new QWidget(this);
    body->setObjectName(u"financeCardGridBody"_s);
    m_body = body;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kGap);
    m_column->addWidget(body);
    const AppStrings& strings = AppStrings::of(this);
    // Without a store, or once it is gone, the default layout is shown.
    const FinanceDashboardLayout layout = m_store ? m_store->layout() : defaultFinanceDashboardLayout();
    if (!layout.hidden.isEmpty()) {
        column->addWidget(new HiddenCardsBanner(int(layout.hidden.size()),
            [store = m_store] {
                if (store)
                    store->restoreAll();
            },
            [this] { openFinanceDashboardLayoutDialog(this, m_store); }, body));
    }
    // The order may name hidden cards too; they are passed over here.
    for (FinanceDashboardCardId id : layout.order) {
        if (layout.hidden.contains(id))
            continue;
        // A card for which the builder makes nothing gets no frame, and the next one takes its
        // place in the grid.
        QWidget* content = m_build ? m_build(id, layout.variantOf(id), body) : nullptr;
        if (!content)
            continue;
        m_frames.append(new FinanceDashboardCardFrame(financeDashboardCardEntry(id, strings), m_store, content, body));
    }
    // Decided by the number of hidden cards, not by the lack of frames: if the builder makes
    // nothing for visible cards, an empty grid is laid out and this panel does not appear.
    if (layout.hidden.size() == allFinanceDashboardCardIds().size()) {
        auto* panel = new QFrame(body);
        panel->setObjectName(u"financeAllCardsHidden"_s);
        const AppTheme& theme = themeOf(this);
        panel->setStyleSheet(u"#financeAllCardsHidden { border: 1px solid %1; border-radius: 12px; }"_s.arg(
            cssColor(theme.scheme.outlineVariant)));
        auto* inner = new QVBoxLayout(panel);
        inner->setContentsMargins(24, 24, 24, 24);
        inner->setSpacing(8);
        auto* icon = new MaterialIconLabel(materialIcon::dashboard, 40, panel);
        icon->setColor(theme.scheme.onSurfaceVariant);
        inner->addWidget(icon, 0, Qt::AlignHCenter);
        QLabel* title = plainTextLabel(strings(insightsSharedTexts::noDataAvailable), u"financeAllCardsHiddenTitle"_s, panel);
        QFont font = title->font();
        font.setBold(true);
        title->setFont(font);
        title->setAlignment(Qt::AlignCenter);
        inner->addWidget(title);
        QLabel* text = plainTextLabel(strings(cardGridTexts::allHidden), u"financeAllCardsHiddenText"_s, panel);
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        inner->addWidget(text);
        column->addWidget(panel);
    } else {
        m_grid = new CardColumnsLayout;
        m_grid->setContentsMargins(0, 0, 0, 0);
        for (FinanceDashboardCardFrame* frame : frames()) {
            m_grid->addWidget(frame);
            // Without this a card would be stretched to the height of a taller neighbour in its
            // row.
            m_grid->setAlignment(frame, Qt::AlignTop);
        }
        column->addLayout(m_grid);
    }
    // A widget made under a parent that is already on screen starts hidden.
    body->show();
}

int FinanceDashboardCardGrid::columns() const
{
    // Before the first placement, and with every card hidden, the columns the width would give.
    if (m_grid && m_grid->columns() > 0)
        return m_grid->columns();
    return width() >= kTwoColumnsFrom ? 2 : 1;
}

} // namespace quorvane
