/*
 * Decides whether an action on a work order may go on when its goods are not tied to stops. Both
 * confirmUnassignedGoods() and the function from goodsAssignmentQuestion() end in
 * confirmGoodsAssignment(), which answers at once if no question is needed and otherwise waits for
 * the dialog.
 */
#include "work_orders/ui/UnassignedGoodsDialog.h"

#include "core/shell/CommonTexts.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextLabels.h"
#include "work_orders/pdf/GoodsAssignment.h"
#include "core/ui/FontSizes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStyle>
#include <QVBoxLayout>

namespace quorvane {

namespace {

constexpr TextPair kNoAssignedGoods{"No assigned goods", "Няма разпределени стоки"};
constexpr TextPair kNoAssignedGoodsText{
    "No goods are assigned to any work-order activity. Go back to assign goods, or continue saving, creating the PDF, or sending email.",
    "Няма стоки, разпределени към дейностите на заявката. Върнете се, за да ги разпределите, или продължете със запазване, "
    "създаване на PDF или изпращане на имейл."};

} // namespace

// Texts are picked once for the language given, so an open dialog does not follow a later language
// change.
UnassignedGoodsDialog::UnassignedGoodsDialog(Language language, QWidget* parent) : QDialog(parent)
{
    setObjectName(u"unassigned-goods-dialog"_qs);
    setModal(true);
    setWindowTitle(kNoAssignedGoods.pick(language));
    auto* column = new QVBoxLayout(this);
    auto* titleRow = new QHBoxLayout();
    auto* icon = plainTextLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(22, 22));
    titleRow->addWidget(icon);
    titleRow->addSpacing(8);
    auto* title = new QLabel(kNoAssignedGoods.pick(language), this);
    title->setObjectName(u"unassigned-goods-title"_qs);
    title->setTextFormat(Qt::PlainText);
    QFont semibold = title->font();
    semibold.setWeight(QFont::DemiBold);
    semibold = scaledBy(semibold, 1.2);
    title->setFont(semibold);
    titleRow->addWidget(title, 1);
    column->addLayout(titleRow);
    auto* text = new QLabel(kNoAssignedGoodsText.pick(language), this);
    text->setObjectName(u"unassigned-goods-text"_qs);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    column->addWidget(text);
    addDialogFooter(this, column, u"unassigned-goods-back"_qs, commonTexts::goBack.pick(language), u"unassigned-goods-continue"_qs,
        commonTexts::continueText.pick(language));
    setMinimumWidth(420);
}

QCoro::Task<bool> confirmGoodsAssignment(QWidget* context, Language language, QList<TripActivity> stops,
    std::optional<QList<Goods>> goods, QSet<QString> alsoAssignedGoodsIds)
{
    // Comes before the look at the screen, so an order that needs no question goes on even with a
    // null context.
    if (goodsNeedNoQuestion(stops, goods, alsoAssignedGoodsIds))
        co_return true;
    QPointer<QWidget> screen(context);
    if (!screen)
        co_return false;
    // Deletes itself on closing, so the answer is taken from the awaited result and not read from
    // the dialog afterwards.
    QPointer<UnassignedGoodsDialog> dialog = new UnassignedGoodsDialog(language, screen);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const int result = co_await openAndAwait(dialog);
    // The screen is tested again after the wait: "Continue" counts only while the screen that
    // asked still exists.
    co_return screen && result == QDialog::Accepted;
}

std::function<QCoro::Task<bool>(QList<TripActivity>, QList<Goods>, QSet<QString>)> goodsAssignmentQuestion(QWidget* screen,
    Language language)
{
    // The returned function may be called after the screen is gone. The pointer then reads null,
    // and a needed question is answered with false.
    QPointer<QWidget> guarded(screen);
    // Not a coroutine itself: the lists move into the parameters of the one it starts, which do
    // not depend on this function object staying alive.
    return [guarded, language](QList<TripActivity> stops, QList<Goods> goods, QSet<QString> also) {
        return confirmGoodsAssignment(guarded, language, std::move(stops), std::move(goods), std::move(also));
    };
}

// Only the order's own stops count here, as no further assigned ids are passed.
QCoro::Task<bool> confirmUnassignedGoods(QWidget* context, Language language, Trip trip)
{
    co_return co_await confirmGoodsAssignment(context, language, trip.activities, trip.goods);
}

} // namespace quorvane
