#pragma once

// What the tachograph pages share: their title and who may change tachograph data.

#include "core/runtime/TextPair.h"

#include <QString>

#include <functional>

#include <qcoro/qcorotask.h>

class QLabel;
class QObject;
class QProgressBar;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace quorvane {

class ProviderContainer;

// The page title: bold, larger than the body text.
QLabel* tachoPageTitle(const QString& objectName, QWidget* parent);

// The thin running bar a tachograph card shows while its read is under way.
QProgressBar* tachoLoadingBar(QWidget* parent);
QProgressBar* tachoLoadingBar(const QString& objectName, QWidget* parent);

// The head of a tachograph card, added to the card's `layout`: its icon in the accent colour, its
// empty title (named `titleName`) over its empty, wrapping subtitle, and the refresh button
// (named `refreshName`). The card styles the title and connects the button.
struct TachoCardHeader {
    QLabel* title = nullptr;
    QLabel* subtitle = nullptr;
    QToolButton* refresh = nullptr;
};
TachoCardHeader addTachoCardHeader(QWidget* card, QVBoxLayout* layout, char16_t icon, const QString& titleName,
    const QString& refreshName);
// Draws the header's refresh icon in the theme in force: the card calls it again when the theme
// changes.
void paintTachoRefreshIcon(QToolButton* refresh);

// A tachograph failure as the user reads it: a parse failure, a saved import that could not be
// loaded, else an unexpected error.
QString tachoErrorText(const QString& message, Language language);

// True once the signed-in user's membership is known to be an owner's or admin's.
bool isTachoManager(ProviderContainer& account);

// Starts `reload` of `owner` whenever a worker or truck link of a tachograph identity changed
// here; ends with `owner`.
void reloadOnTachoLinkChange(ProviderContainer& account, QObject* owner, const QString& operation, std::function<QCoro::Task<void>()> reload);

} // namespace quorvane
