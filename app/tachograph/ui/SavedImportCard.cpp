/*
 * Draws one stored tachograph import as a card that is a single large button. The constructor
 * stacks a header, the period totals, the link to a worker or truck and a footer, each made by its
 * own helper from the same input. A vehicle unit and a driver card take different titles,
 * identifiers, icons and links, and isUnit() decides between them. Labels and frames let the mouse
 * through so that a press on them reaches the card, while the delete button takes its own clicks.
 * Texts and colours are read once, during construction, and the height is fixed last from the
 * finished layout.
 */
#include "tachograph/ui/SavedImportCard.h"

#include "core/runtime/TextPair.h"
#include "core/shell/AppPalette.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/shell/CountText.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "tachograph/data/TachographSharedTexts.h"
#include "tachograph/import/TachoDayRange.h"
#include "tachograph/ui/TachoPageParts.h"

#include <QDateTime>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

namespace savedImportCardTexts {
constexpr TextPair totalsLoading{"Loading period totals...", "Зареждане на обобщенията за периода..."};
constexpr TextPair totalsNone{"No period totals available yet.", "Все още няма налични обобщения за периода."};
// Begins with a space because it is joined to the number in front of it.
constexpr TextPair day{" day", " ден"};
constexpr TextPair noTruck{"No truck linked", "Няма свързан камион"};
// For a record that carries a truck id while the truck itself was not supplied, so there is no
// plate to show. workerLinked does the same for a worker.
constexpr TextPair truckLinked{"Truck linked", "Има свързан камион"};
constexpr TextPair noWorker{"No worker linked", "Няма свързан служител"};
constexpr TextPair workerLinked{"Worker linked", "Има свързан служител"};
} // namespace savedImportCardTexts

namespace {


// The prefix of the stored card number is the only mark that tells a vehicle unit from a driver
// card. The comparison is case-sensitive, so "vu_" would count as a driver. The title, identifier,
// kind and link all rest on this test and have to agree on it.
bool isUnit(const TachoImportRecord& record)
{
    return record.driverCardNumber.startsWith(u"VU_");
}

// A label that never widens its row: what does not fit is cut.
QLabel* cutLabel(const QString& text, const QString& name, QWidget* parent)
{
    QLabel* label = plainTextLabel(text, name, parent);
    // An ignored width hint lets the layout make the label narrower than its text, so a label like
    // this needs a place that is given the spare width.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setToolTip(text);
    // The label lies on top of the card's button. Without this attribute it would be the widget
    // under the mouse, in place of the card.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

QWidget* chip(const QString& objectName, const QString& label, const QString& value, const QColor& tint, QWidget* parent)
{
    auto* box = new QFrame(parent);
    box->setObjectName(objectName);
    // The selector names this one frame, so the background and corners are not applied to the
    // labels inside it. The object name is pasted into the selector and has to be a valid style
    // sheet id.
    box->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border-radius: 6px; }").arg(objectName, tint.name()));
    // The attribute covers the frame's children too, so the two labels need no setting of their
    // own.
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(0);
    QLabel* text = plainTextLabel(label + QStringLiteral(": "), box);
    text->setStyleSheet(QStringLiteral("font-weight: 600;"));
    row->addWidget(text);
    row->addWidget(plainTextLabel(value, QStringLiteral("savedImportChipValue"), box));
    return box;
}

QLabel* glyphLabel(char16_t glyph, const QColor& color, int size, QWidget* parent)
{
    QLabel* icon = plainTextLabel(QString(), parent);
    icon->setPixmap(materialIconOf(glyph, color, size).pixmap(size, size));
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    return icon;
}

} // namespace

QString savedImportCardTitle(const SavedImportCardInput& input, Language language)
{
    // A linked worker's name wins over whatever the record holds, for a vehicle unit as well as
    // for a driver card.
    if (input.linkedWorker)
        return input.linkedWorker->name;
    if (isUnit(input.record)) {
        // A vehicle unit's names when it has any, else its card number as stored, "VU_" and all.
        QStringList parts;
        // Each part counts only if something is left after trimming. A blank first name with the
        // last name "Scania" gives "Scania" without a leading space, and two blank parts give the
        // card number.
        for (const std::optional<QString>& part : {input.record.driverFirstName, input.record.driverLastName})
            if (part && !part->trimmed().isEmpty())
                parts << part->trimmed();
        return parts.isEmpty() ? input.record.driverCardNumber : parts.join(u' ');
    }
    const QString name = tachoImportDisplayName(input.record);
    return tachoDisplayNameOr(name, tachographSharedTexts::unknownDriver.pick(language));
}

namespace {

// The avatar, the title over the identifier line, the kind, and the delete button.
QHBoxLayout* savedImportHeader(const SavedImportCardInput& input, std::function<void()> remove, const AppStrings& s,
    const AppPalette& palette, QWidget* card)
{
    using namespace savedImportCardTexts;
    const TachoImportRecord& record = input.record;
    // Worked out once here, so the identifier, the icon, the colours and the word for the kind
    // cannot disagree within one header.
    const bool unit = isUnit(record);
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    const QString title = savedImportCardTitle(input, s.language());
    // The avatar shows the first letter of the title in upper case, or a question mark when the
    // title is empty, so the circle is not left blank.
    QLabel* avatar = plainTextLabel(title.isEmpty() ? QStringLiteral("?") : title.left(1).toUpper(), QStringLiteral("savedImportAvatar"), card);
    avatar->setFixedSize(44, 44);
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The radius is half of the fixed 44 pixel side, which makes the square a circle. The two
    // numbers have to change together.
    avatar->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 22px; font-weight: bold;")
                              .arg(palette.infoTint.name(), palette.accent.name()));
    header->addWidget(avatar);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    QLabel* titleLabel = cutLabel(title, QStringLiteral("savedImportTitle"), card);
    titleLabel->setStyleSheet(QStringLiteral("font-weight: bold;"));
    names->addWidget(titleLabel);
    QString identifier;
    if (unit) {
        // The VIN comes from the period summary, so it is missing until that has been supplied. It
        // is trimmed first, so a VIN of spaces counts as missing.
        const QString vin = input.summary && input.summary->vin ? input.summary->vin->trimmed() : QString();
        // Without a VIN the plate is taken from the card number by skipping the three characters
        // of "VU_": "VU_CB1234" is shown as "CB1234".
        identifier = vin.isEmpty() ? s(commonTexts::plate) + QStringLiteral(": ") + record.driverCardNumber.mid(3) : QStringLiteral("VIN: ") + vin;
    } else {
        identifier = QStringLiteral("Card: ") + record.driverCardNumber;
    }
    QLabel* identifierLabel = cutLabel(identifier, QStringLiteral("savedImportIdentifier"), card);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(11);
    identifierLabel->setFont(mono);
    names->addWidget(identifierLabel);
    // The names take the width left over by the avatar, the kind and the delete button. Their
    // labels ask for no width themselves, so they depend on this stretch.
    header->addLayout(names, 1);
    auto* kind = new QFrame(card);
    kind->setObjectName(QStringLiteral("savedImportKind"));
    kind->setAttribute(Qt::WA_TransparentForMouseEvents);
    kind->setStyleSheet(QStringLiteral("QFrame#savedImportKind { background: %1; border-radius: 6px; }")
                            .arg((unit ? palette.warningTint : palette.successTint).name()));
    auto* kindRow = new QHBoxLayout(kind);
    kindRow->setContentsMargins(8, 4, 8, 4);
    kindRow->setSpacing(4);
    kindRow->addWidget(glyphLabel(unit ? materialIcon::localShipping : materialIcon::badge, unit ? palette.warning : palette.success, 14, kind));
    // The same words in both languages.
    kindRow->addWidget(plainTextLabel(unit ? QStringLiteral("Truck") : QStringLiteral("Driver"), QStringLiteral("savedImportKindText"), kind));
    header->addWidget(kind, 0, Qt::AlignTop);
    // The button exists only when the input allows deleting; otherwise remove is dropped unused.
    if (input.canDelete) {
        auto* bin = new QToolButton(card);
        bin->setObjectName(QStringLiteral("savedImportDelete"));
        bin->setIcon(materialIconOf(materialIcon::deleteBin, palette.neutral700, 20));
        bin->setToolTip(s(commonTexts::deleteText));
        bin->setAutoRaise(true);
        // The callback is moved into the connection, which lives no longer than the card, its
        // context object. The test inside is needed because calling an empty std::function throws.
        QObject::connect(bin, &QToolButton::clicked, card, [remove = std::move(remove)] {
            if (remove)
                remove();
        });
        header->addSpacing(4);
        header->addWidget(bin, 0, Qt::AlignTop);
    }
    return header;

}

// The period and its totals, or why there are none.
void addSavedImportTotals(QVBoxLayout* column, const SavedImportCardInput& input, const AppStrings& s,
    const AppPalette& palette, QWidget* card)
{
    using namespace savedImportCardTexts;
    // The order of these tests matters, as the summary has to be known to exist before its fields
    // are read. Both days are needed for the period line, so a loaded summary with no days, or
    // with one end missing, falls through to the "no totals" text.
    if (input.totals == SavedImportCardInput::Totals::loaded && input.summary && input.summary->dayCount > 0 && input.summary->firstDay
        && input.summary->lastDay) {
        const TachoImportSummary& summary = *input.summary;
        const QLocale locale(s.isEnglish() ? QLocale::English : QLocale::Bulgarian);
        const QString format = QStringLiteral("dd MMM yyyy");
        // The day count is the summary's own figure and is not worked out from the two dates, so
        // it need not equal the length of the period shown.
        QLabel* period = cutLabel(QStringLiteral("%1 - %2 • %3")
                                      .arg(locale.toString(*summary.firstDay, format), locale.toString(*summary.lastDay, format),
                                          countText(summary.dayCount, day, commonTexts::daysSuffix, s.language())),
            QStringLiteral("savedImportPeriod"), card);
        period->setStyleSheet(QStringLiteral("font-weight: 500;"));
        column->addWidget(period);
        auto* chipsHost = new QWidget(card);
        chipsHost->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The chips sit in a flow layout on a host of their own, so on a narrow card they can run
        // on to another row.
        auto* chips = new FlowLayout(chipsHost, 8);
        chips->setContentsMargins(0, 0, 0, 0);
        const QColor tint = palette.neutral100;
        chips->addWidget(chip(QStringLiteral("savedImportTotal"), s(tachographSharedTexts::drive), formatTachoMinutes(summary.drivingMinutes, s.language()), tint, chipsHost));
        chips->addWidget(chip(QStringLiteral("savedImportTotal"), s(tachographSharedTexts::rest), formatTachoMinutes(summary.restMinutes, s.language()), tint, chipsHost));
        chips->addWidget(chip(QStringLiteral("savedImportTotal"), s(tachographSharedTexts::work), formatTachoMinutes(summary.workMinutes, s.language()), tint, chipsHost));
        chips->addWidget(chip(QStringLiteral("savedImportTotal"), s(tachographSharedTexts::avail), formatTachoMinutes(summary.availabilityMinutes, s.language()), tint, chipsHost));
        // Only a missing distance leaves the chip out; a distance of zero is still shown.
        if (summary.distanceKm)
            chips->addWidget(chip(QStringLiteral("savedImportTotal"), s(commonTexts::distance), formatDistanceKm(*summary.distanceKm, s.language()), tint, chipsHost));
        column->addWidget(chipsHost);
    } else {
        // Loading and failed have texts of their own. The last case is reached when the totals are
        // loaded but do not have the days needed above.
        const TextPair line = input.totals == SavedImportCardInput::Totals::loading ? totalsLoading
            : input.totals == SavedImportCardInput::Totals::failed                 ? commonTexts::totalsFailed
                                                                                   : totalsNone;
        // Takes the same object name as the period line, so one name finds the line in either
        // state.
        column->addWidget(cutLabel(s(line), QStringLiteral("savedImportPeriod"), card));
    }

}

// The link to a worker or truck.
QFrame* savedImportLink(const SavedImportCardInput& input, const AppStrings& s, const AppPalette& palette, QWidget* card)
{
    using namespace savedImportCardTexts;
    const TachoImportRecord& record = input.record;
    const bool unit = isUnit(record);
    QString linkText;
    char16_t linkGlyph = materialIcon::linkOff;
    bool found = false;
    if (unit) {
        // There are three states. A supplied truck shows its plate in the accent colour, a bare
        // truckId shows "Truck linked" with the link icon in muted colours, and no id shows "No
        // truck linked" with the broken link. found is true only in the first.
        found = input.linkedTruck.has_value();
        linkText = found ? s(commonTexts::truck) + QStringLiteral(": ") + input.linkedTruck->plateNumber : s(record.truckId ? truckLinked : noTruck);
        linkGlyph = found ? materialIcon::localShipping : record.truckId ? materialIcon::link : materialIcon::linkOff;
    } else {
        // The same three states for a driver card, going by the linked worker and the record's
        // workerId.
        found = input.linkedWorker.has_value();
        linkText = found ? s(commonTexts::worker) + QStringLiteral(": ") + input.linkedWorker->name : s(record.workerId ? workerLinked : noWorker);
        linkGlyph = found ? materialIcon::badge : record.workerId ? materialIcon::link : materialIcon::linkOff;
    }
    auto* link = new QFrame(card);
    link->setObjectName(QStringLiteral("savedImportLink"));
    // Makes the outcome readable from outside without comparing translated text.
    link->setProperty("found", found);
    link->setAttribute(Qt::WA_TransparentForMouseEvents);
    link->setStyleSheet(QStringLiteral("QFrame#savedImportLink { background: %1; border-radius: 6px; }")
                            .arg((found ? palette.infoTint : palette.neutral100).name()));
    auto* linkRow = new QHBoxLayout(link);
    linkRow->setContentsMargins(8, 4, 8, 4);
    linkRow->setSpacing(6);
    linkRow->addWidget(glyphLabel(linkGlyph, found ? palette.accent : palette.neutral600, 14, link));
    QLabel* linkLabel = cutLabel(linkText, QStringLiteral("savedImportLinkText"), link);
    linkLabel->setStyleSheet(QStringLiteral("font-weight: 600; color: %1;").arg((found ? palette.accent : palette.neutral700).name()));
    linkRow->addWidget(linkLabel, 1);
    return link;

}

// The footer: country, the day and time of the import as the row gives them, and the way in.
QFrame* savedImportFooter(const TachoImportRecord& record, const AppStrings& s, const AppPalette& palette, QWidget* card)
{
    auto* footer = new QFrame(card);
    footer->setObjectName(QStringLiteral("savedImportFooter"));
    footer->setAttribute(Qt::WA_TransparentForMouseEvents);
    footer->setStyleSheet(QStringLiteral("QFrame#savedImportFooter { background: %1; border-radius: 6px; }").arg(palette.neutral100.name()));
    auto* footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(8, 8, 8, 8);
    footerRow->setSpacing(4);
    const QColor muted = palette.neutral600;
    // A missing code and an empty one are treated alike: the flag is left out together with the
    // text, so no icon stands alone.
    if (record.driverCountryCode && !record.driverCountryCode->isEmpty()) {
        footerRow->addWidget(glyphLabel(materialIcon::flag, muted, 14, footer));
        footerRow->addWidget(plainTextLabel(*record.driverCountryCode, QStringLiteral("savedImportCountry"), footer));
        footerRow->addSpacing(12);
    }
    // Converted once, so the day and the time shown beside each other come from the same value.
    const QDateTime imported = record.importedAt.toDateTime();
    const QLocale locale(s.isEnglish() ? QLocale::English : QLocale::Bulgarian);
    footerRow->addWidget(glyphLabel(materialIcon::calendarToday, muted, 14, footer));
    footerRow->addWidget(plainTextLabel(locale.toString(imported, QStringLiteral("dd MMM yyyy")), QStringLiteral("savedImportDay"), footer));
    footerRow->addSpacing(12);
    footerRow->addWidget(glyphLabel(materialIcon::schedule, muted, 14, footer));
    footerRow->addWidget(plainTextLabel(locale.toString(imported, QStringLiteral("HH:mm")), QStringLiteral("savedImportTime"), footer));
    // Pushes the arrow to the right edge, whether or not a country was shown.
    footerRow->addStretch(1);
    footerRow->addWidget(glyphLabel(materialIcon::chevronRight, muted, 18, footer));
    return footer;
}

} // namespace

SavedImportCard::SavedImportCard(SavedImportCardInput input, std::function<void()> open, std::function<void()> remove, QWidget* parent)
    : QPushButton(parent)
{
    const AppStrings& s = AppStrings::of(parent);
    const AppPalette& palette = AppPalette::of(parent);
    // Refers into the constructor's own input parameter, so it is valid only until the constructor
    // returns and must not be captured in a connection.
    const TachoImportRecord& record = input.record;
    setObjectName(QStringLiteral("tachoImportRow"));
    // Lets a row be matched to its import from outside, since the cards share one object name.
    setProperty("importId", record.id);
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    // The width is left to the list that holds the card, so long names cannot widen the page.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setStyleSheet(QStringLiteral("QPushButton#tachoImportRow { border: 1px solid %1; border-radius: 10px; text-align: left; }")
                      .arg(palette.neutral200.name()));
    // The test lets a caller pass no action, as calling an empty std::function would throw.
    connect(this, &QPushButton::clicked, this, [open = std::move(open)] {
        if (open)
            open();
    });
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    // remove is given away here and is empty or unspecified afterwards, so nothing further down
    // may use it.
    column->addLayout(savedImportHeader(input, std::move(remove), s, palette, this));
    addSavedImportTotals(column, input, s, palette, this);
    column->addWidget(savedImportLink(input, s, palette, this));
    // Takes up any spare height, which keeps the footer at the bottom edge.
    column->addStretch(1);
    column->addWidget(savedImportFooter(record, s, palette, this));
    // A push button works out its size hint from its own text and icon, not from a layout placed
    // on it, so the height has to be taken from the column. These two lines must come after the
    // last section is added, because a section added later would not be counted and would be
    // squeezed into the fixed height.
    setMinimumHeight(column->sizeHint().height());
    setFixedHeight(column->sizeHint().height());
}

} // namespace quorvane
