/*
 * Decides whether the contact picker shows and places the contact fields in the width available.
 * The layout first picks a set of box widths from the width class and the picker flag, then one
 * flow pass gives each box its x and line. The two steps agree through the shared gap: the widths
 * are chosen so that boxes meant for one line fill it exactly, gaps included.
 */
#include "fleet/logic/PartyContactLayout.h"

namespace quorvane {

namespace {

constexpr double kWideWidth = 1100;
constexpr double kMediumWidth = 560;
// Rounding of the widths must not push a box that fills a line exactly onto the next one.
constexpr double kFitTolerance = 0.01;

} // namespace

bool partyContactPickerShown(bool loading, bool hasSavedContacts, bool unsavedContact)
{
    return !loading && (hasSavedContacts || unsavedContact);
}

QList<PartyContactFieldBox> partyContactFieldLayout(double width, double textScale, bool pickerShown)
{
    // Both limits grow with the text: at a scale of 1.5 the medium layout starts at 840 instead of
    // 560.
    const bool wide = width >= kWideWidth * textScale;
    const bool medium = width >= kMediumWidth * textScale;
    // Three gaps between four boxes, and five shares because the e-mail takes two: a width of 1100
    // gives 212.8 a share and 425.6 for the e-mail.
    const double unit = (width - 3 * kPartyContactGap) / 5;
    const double paired = width - kPartyContactGap;

    QList<PartyContactFieldBox> boxes;
    if (!medium) {
        boxes = {{u"contact-name"_qs, 0, width, 0}, {u"contact-phone"_qs, 0, width, 0}, {u"contact-email"_qs, 0, width, 0}};
        if (pickerShown)
            boxes.prepend({u"contact-selector"_qs, 0, width, 0});
    } else if (!pickerShown) {
        // The name fills the first line, so phone and e-mail flow to the second: at 600 they get
        // 205.8 and 382.2, which with the gap make 600 again.
        boxes = {{u"contact-name"_qs, 0, width, 0}, {u"contact-phone"_qs, 0, 0.35 * paired, 0},
            {u"contact-email"_qs, 0, 0.65 * paired, 0}};
    } else if (wide) {
        boxes = {{u"contact-selector"_qs, 0, unit, 0}, {u"contact-name"_qs, 0, unit, 0}, {u"contact-phone"_qs, 0, unit, 0},
            {u"contact-email"_qs, 0, 2 * unit, 0}};
    } else {
        boxes = {{u"contact-selector"_qs, 0, paired / 2, 0}, {u"contact-name"_qs, 0, paired / 2, 0},
            {u"contact-phone"_qs, 0, 0.35 * paired, 0}, {u"contact-email"_qs, 0, 0.65 * paired, 0}};
    }

    // The boxes flow: one that does not fit beside the previous ones starts the next line.
    int line = 0;
    double x = 0;
    bool lineEmpty = true;
    for (PartyContactFieldBox& box : boxes) {
        // The first box of a line is placed without this test, so a line is never left empty.
        if (!lineEmpty && x + kPartyContactGap + box.width > width + kFitTolerance) {
            ++line;
            x = 0;
            lineEmpty = true;
        }
        if (!lineEmpty)
            x += kPartyContactGap;
        box.x = x;
        box.line = line;
        x += box.width;
        lineEmpty = false;
    }
    return boxes;
}

} // namespace quorvane
