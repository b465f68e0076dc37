/*
 * Offers the kinds of new document as tiles in a bottom sheet and runs the callback of the chosen
 * one. NewDocumentChooser makes a tile for each callback that is set, and a tapped tile finishes
 * the sheet with a short text key. showNewDocumentChooser waits for that key and maps it back to
 * the callback, so the tiles themselves never call the actions. The keys in the chooser's table
 * and in the comparisons after the wait must therefore stay the same.
 */
#include "finance/ui/NewDocumentChooser.h"

#include "core/runtime/TextPair.h"
#include "core/shell/AppPalette.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "finance/logic/FinanceSharedTexts.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>

namespace quorvane {

namespace {
namespace chooserTexts {
constexpr TextPair newInvoiceHint{"Create a new invoice from scratch or import", "Създайте нова фактура от нулата или импортирайте"};
constexpr TextPair noteHint{"Create a credit or debit note", "Създайте кредитно или дебитно известие"};
} // namespace chooserTexts
} // namespace

// Theme and palette come from the parent when there is one. They are read once, here, so the tile
// keeps the colours it was built with.
DocumentOptionTile::DocumentOptionTile(Look look, std::function<void()> onTap, QWidget* parent)
    : QFrame(parent), m_onTap(std::move(onTap))
{
    const AppTheme& theme = themeOf(parent ? parent : this);
    const AppPalette& palette = AppPalette::of(parent ? parent : this);
    // One colour serves the icon, the title and, at a tenth of its opacity, the box behind the
    // icon.
    m_colour = look.destructive ? theme.scheme.error : theme.scheme.onSurface;
    setCursor(Qt::PointingHandCursor);
    // A plain frame takes no focus by itself; without this Tab would skip the tile and
    // keyPressEvent would get no keys.
    setFocusPolicy(Qt::StrongFocus);
    setMinimumHeight(56);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    setAccessibleName(look.title);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(12);
    auto* box = plainTextLabel(this);
    box->setObjectName(u"optionTileIconBox"_qs);
    box->setFixedSize(40, 40);
    box->setAlignment(Qt::AlignCenter);
    box->setPixmap(materialIconOf(look.icon, m_colour, 22).pixmap(22, 22));
    // The selector names the box, so that the background and rounding apply to it alone.
    box->setStyleSheet(u"QLabel#optionTileIconBox { background: %1; border-radius: 8px; }"_qs.arg(cssColor(withAlpha(m_colour, 0.1))));
    row->addWidget(box);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new QLabel(look.title, this);
    title->setObjectName(u"optionTileTitle"_qs);
    title->setTextFormat(Qt::PlainText);
    QPalette titlePalette = title->palette();
    titlePalette.setColor(QPalette::WindowText, m_colour);
    title->setPalette(titlePalette);
    QFont titleFont = title->font();
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    texts->addWidget(title);
    // Without a subtitle no label is made, so no empty line takes up height under the title.
    if (!look.subtitle.isEmpty()) {
        auto* subtitle = new QLabel(look.subtitle, this);
        subtitle->setObjectName(u"optionTileSubtitle"_qs);
        subtitle->setTextFormat(Qt::PlainText);
        subtitle->setWordWrap(true);
        QPalette subtitlePalette = subtitle->palette();
        subtitlePalette.setColor(QPalette::WindowText, palette.neutral600);
        subtitle->setPalette(subtitlePalette);
        texts->addWidget(subtitle);
    }
    row->addLayout(texts, 1);
    auto* chevron = plainTextLabel(this);
    chevron->setObjectName(u"optionTileChevron"_qs);
    chevron->setPixmap(materialIconOf(materialIcon::chevronRight, palette.neutral400, 20).pixmap(20, 20));
    row->addWidget(chevron);
}

// Acts on release, and only inside the tile: dragging off before letting go cancels the tap. The
// callback comes last because it may close the sheet that holds this tile.
void DocumentOptionTile::mouseReleaseEvent(QMouseEvent* event)
{
    QFrame::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap();
}

// Return, Enter and Space do what a click does. The handled key is not passed on to the base
// class, which would let it travel to the parent; other keys are.
void DocumentOptionTile::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) && m_onTap) {
        m_onTap();
        return;
    }
    QFrame::keyPressEvent(event);
}

NewDocumentChooser::NewDocumentChooser(const Actions& actions, QWidget* parent) : QWidget(parent)
{
    setObjectName(u"newDocumentChooser"_qs);
    const AppStrings& strings = AppStrings::of(parent ? parent : this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Rows appear in the table's order, and one whose callback is not set is left out. The key is
    // what the sheet returns: tapping the second tile gives "note".
    const struct {
        bool offered;
        char16_t icon;
        TextPair title;
        TextPair subtitle;
        const char16_t* key;
    } tiles[] = {
        {bool(actions.onNewInvoice), materialIcon::receiptLong, financeSharedTexts::newInvoice, chooserTexts::newInvoiceHint, u"invoice"},
        {bool(actions.onNote), materialIcon::noteAdd, financeSharedTexts::note, chooserTexts::noteHint, u"note"},
        {bool(actions.onImportEurowag), materialIcon::localShipping, financeSharedTexts::importEurowag, financeSharedTexts::intro, u"eurowag"},
    };
    for (const auto& tile : tiles) {
        if (!tile.offered)
            continue;
        // The tap happens long after this constructor and its table are gone, so the lambda holds
        // its own copy of the key.
        const QString key = QString::fromUtf16(tile.key);
        auto* row = new DocumentOptionTile({tile.icon, strings(tile.title), strings(tile.subtitle), false},
            [this, key] { finishEnclosingSheet(this, key); }, this);
        row->setObjectName(u"newDocument_"_qs + key);
        column->addWidget(row);
    }
}

// The actions are taken by value, because they are called after the wait, when the caller's own
// object may no longer exist.
QCoro::Task<void> showNewDocumentChooser(QWidget* context, NewDocumentChooser::Actions actions)
{
    // The context can be destroyed while the sheet is open; then no action runs, even if a key
    // came back.
    QPointer<QWidget> self(context);
    AppBottomSheet::Options options;
    options.title = AppStrings::of(context)(commonTexts::create);
    // Closed with Cancel as well as by its close button, like the app's other sheets.
    options.showCancelButton = true;
    auto* chooser = new NewDocumentChooser(actions, context);
    auto showing = showAppBottomSheet(context, chooser, options);
    const std::optional<QVariant> chosen = co_await std::move(showing);
    // No value means the sheet closed without a choice.
    if (!self || !chosen)
        co_return;
    // Each callback is tested again before the call, as calling an empty std::function throws. A
    // key that matches none of the three does nothing.
    const QString key = chosen->toString();
    if (key == u"invoice" && actions.onNewInvoice)
        actions.onNewInvoice();
    else if (key == u"note" && actions.onNote)
        actions.onNote();
    else if (key == u"eurowag" && actions.onImportEurowag)
        actions.onImportEurowag();
}

} // namespace quorvane
