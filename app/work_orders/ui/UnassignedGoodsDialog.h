#pragma once

// "No assigned goods": asked before a work order is saved, turned into a PDF or e-mailed while
// none of its goods is tied to a stop.

#include "core/runtime/TextPair.h"
#include "domain/catalogue/WorkOrderRecords.h"

#include <QDialog>
#include <QSet>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class UnassignedGoodsDialog : public QDialog {
public:
    UnassignedGoodsDialog(Language language, QWidget* parent = nullptr);
};

// True to go on: without goods, or with one of them assigned, at once; else the dialog's answer
// ("Continue"), false for "Go Back", a dialog closed without a choice, or a screen already gone.
QCoro::Task<bool> confirmGoodsAssignment(QWidget* context, Language language, QList<TripActivity> stops,
    std::optional<QList<Goods>> goods, QSet<QString> alsoAssignedGoodsIds = {});
QCoro::Task<bool> confirmUnassignedGoods(QWidget* context, Language language, Trip trip);

// TripEditorActionScreen::confirmGoodsAssignment over `screen`.
std::function<QCoro::Task<bool>(QList<TripActivity>, QList<Goods>, QSet<QString>)> goodsAssignmentQuestion(QWidget* screen,
    Language language);

} // namespace quorvane
