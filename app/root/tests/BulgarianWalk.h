// What a walk through the real window checks on its Bulgarian screens: the texts they show and the
// messages that pass over them, gathered on the way and listed at the walk's end.
#pragma once

#include "RealApp.h"

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

class QObject;

namespace quorvane::testing {

class OutsideScopeReads;

// A message in English: Latin words and not one Cyrillic letter.
bool looksEnglish(const QString& text);

// The messages the window shows (however briefly) since watchMessages began.
QStringList& bulgarianMessages();

// Waits until the window has shown the message `text` (however briefly, after those before it).
void expectMessage(const RealApp& app, const QString& text);

// Samples the window's message host while `owner` lives, into bulgarianMessages.
void watchMessages(QObject* owner);

// Every text the Bulgarian screens refused on the way.
QStringList& refusedOnTheWay();

// The application's own English texts that the screen shows in the Bulgarian interface (data
// aside), and the English messages seen since the last call; each also added to refusedOnTheWay.
QStringList englishLeftOn(const RealApp& app);

// englishLeftOn, said on stderr: the walk goes on and fails at its end with the whole list.
void expectBulgarianOnly(const RealApp& app);

// expectBulgarianOnly, the refused texts that one of `laidDown` matches let pass: texts whose
// units stay as they are laid down in both languages.
void expectBulgarianOnlyBeside(const RealApp& app, const QList<QRegularExpression>& laidDown);

// expectBulgarianOnly on the work-order editor, whose route alternatives keep " km" in their label
// in both languages (as they are laid down): those labels alone are let pass.
void expectBulgarianOnlyBesideTheRoutes(const RealApp& app);

// expectBulgarianOnly on the quick route planner, whose total distance keeps " km" in both
// languages ("132,7 km"): that figure alone is let pass.
void expectBulgarianOnlyBesideTheRouteDistance(const RealApp& app);

// expectBulgarianOnly on the fleet's screens, whose service distances keep their " km" in both
// languages: the next full service beside a truck's name ("Следващо пълно обслужване: 148 457 km"),
// the maintenance cell of the fleet's list ("Смяна на масло · 138457 km · 04.07.2027"), and a
// card's mileage and next full service ("123 457 km", cut short on a narrow card).
void expectBulgarianOnlyButServiceDistances(const RealApp& app);

// Transport, Work Orders and the order `number` in the Bulgarian interface, the list checked on
// the way (its picture "list-bg"): ends on the order's detail, loaded.
void openTheOrderInBulgarian(RealApp& app, const QString& number);

// At a walk's end: no Bulgarian screen on the way showed English (the texts refused on the way,
// listed when there are any).
void expectNoneRefusedOnTheWay();

// At a walk's end: expectNoneRefusedOnTheWay, and nothing was shown after a read of the language
// or theme from no scope (those `reads` saw).
void expectTheWalksEnd(const OutsideScopeReads& reads);

// chooseBulgarian, the messages watched from then on, and the window narrowed as far as it goes
// (the least width the start-up gives it, 1024 px). Ends on the settings.
void switchToBulgarianAtTheLeastWidth(RealApp& app);

} // namespace quorvane::testing
