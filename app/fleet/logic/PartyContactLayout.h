#pragma once

// Where the contact fields of a work-order party go for the width they have: one line of four on
// wide screens (the e-mail twice as wide), two lines of two on medium ones, one field a line on
// narrow ones; without the contact picker, the name alone above phone and e-mail.

#include <QList>
#include <QString>

namespace quorvane {

struct PartyContactFieldBox {
    // "contact-selector", "contact-name", "contact-phone", "contact-email".
    QString key;
    double x = 0;
    double width = 0;
    int line = 0;

    friend bool operator==(const PartyContactFieldBox&, const PartyContactFieldBox&) = default;
};

inline constexpr double kPartyContactGap = 12;

// The picker shows once the contacts are loaded and there is something to pick or an unsaved
// contact to name.
bool partyContactPickerShown(bool loading, bool hasSavedContacts, bool unsavedContact);

// The boxes in order (picker, name, phone, e-mail) with their lines; `textScale` is the scaled
// size of 14-point text divided by 14.
QList<PartyContactFieldBox> partyContactFieldLayout(double width, double textScale, bool pickerShown);

} // namespace quorvane
