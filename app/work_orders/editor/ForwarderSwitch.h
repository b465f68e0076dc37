#pragma once
// Switching a work order between own and forwarded: the ordering party, its contact and its
// payment terms move between the own-mode fields and the forwarder-mode fields, so that nothing
// the dispatcher entered is lost; the carrier held in the own-mode fields of a forwarded order is
// dropped on the way back.
#include "core/runtime/ProviderContainer.h"
#include <qcoro/qcorotask.h>

#include <QString>

namespace quorvane {

class ForwarderDefaultNotifier;
class TripEditorState;

// True only while the party fields are being moved: the party pickers keep a moved contact
// instead of choosing one automatically.
extern const Provider<bool> partyModeSwitchInProgressProvider;

// Moves the party fields for the new mode and sets the switch; nothing when the mode is already
// the current one.
void switchPartyFieldsForForwarderMode(ProviderContainer& container, bool forwarder);

// The supplier's order number as typed: trimmed, blanks only stored as none, and the pricing's
// copy of it kept the same.
void applySupplierOrderNumberText(ProviderContainer& container, const QString& text);

// What every forwarder switch of the editor runs: the fields moved at once, then the new mode
// remembered as the default of new work orders.
QCoro::Task<bool> applyForwarderSwitch(TripEditorState& editor, ForwarderDefaultNotifier& forwarderDefault, bool forwarder);

} // namespace quorvane
