/*
 * Builds the widgets for link sharing options, along with small helpers for the scroll column,
 * text lines and headings. A panel is a one-time picture of its SharingOptionsInputs: the
 * constructor reads them, builds one of two faces and does not keep them. User actions leave only
 * as signals, and the panel does not update its own layout in response. The owner is expected to
 * apply the change to its state and build a new panel from fresh inputs.
 */
#include "gps/sharing/ui/SharingOptionsPanel.h"

#include "core/enums/EnumSupport.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/RadioOptionCard.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/ui/FontSizes.h"

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr TextPair kCustomerView{"Customer view", "Изглед за клиента"};
constexpr TextPair kLocationText{"Vehicle position and latest GPS update.", "Позиция на камиона и последно GPS обновяване."};
constexpr TextPair kLocationEtaText{"Location and estimated arrival at the next drop-off.",
    "Местоположение и очаквано пристигане за следващото разтоварване."};
constexpr TextPair kDeliveryDetailsText{"Location, ETA, stops, cargo and the documents you select.",
    "Местоположение, ETA, спирки, товар и избраните документи."};
constexpr TextPair kShareDocuments{"Share selected documents", "Сподели избраните документи"};
constexpr TextPair kShareDocumentsLine{"This link shows only checked files. New uploads are added to this link only when you select them.",
    "Тази връзка показва само отметнатите файлове. Новите файлове се добавят към нея само когато ги изберете."};
constexpr TextPair kNoDocuments{"No documents are ready to share. Driver scans appear here after dispatcher approval.",
    "Няма документи за споделяне. Сканираните документи се появяват след одобрение от диспечера."};
constexpr TextPair kAlsoShared{"Also shared with: ", "Споделено и с: "};
constexpr TextPair kYourTeam{"Your team", "Вашият екип"};
constexpr TextPair kTeamAlerts{"Arrival alerts in the ERP", "Известия за пристигане в ERP"};
constexpr TextPair kTeamAlertsLine{"Notify your team when the vehicle reaches a pending stop. Existing work-order alerts are managed separately.",
    "Извести екипа при достигане на предстояща спирка. Съществуващите известия по заявката се управляват отделно."};
constexpr TextPair kCustomerAlerts{"Show arrivals on the tracking page", "Показвай пристиганията в проследяването"};
constexpr TextPair kCustomerAlertsLine{"Add arrival updates for this audience.", "Добави информация за пристиганията за тази аудитория."};
constexpr TextPair kArrivalNote{"Arrival alerts need a pending stop with map coordinates.",
    "За известия при пристигане е нужна предстояща спирка с координати."};
constexpr TextPair kArrivalEmail{"Email arrival alerts", "Изпращай пристиганията по имейл"};
constexpr TextPair kDocumentEmail{"Email when a document is shared", "Имейл при споделен документ"};
constexpr TextPair kDocumentEmailLine{"Sent only for documents you select for this audience.",
    "Изпраща се само за избраните документи за тази аудитория."};
constexpr TextPair kEmailNote{"For email alerts, choose email delivery and a recipient, and connect Gmail in your profile. The tracking link works without email.",
    "За известия по имейл изберете получател и доставка по имейл и свържете Gmail в профила си. Проследяването работи и без имейл."};

} // namespace

// Puts a vertically scrolling column of fixed width into the dialog's outer layout and returns the
// inner widget, which has no layout yet. The scroll area owns that widget through setWidget().
QWidget* sharingScrollColumn(QWidget* dialog, QVBoxLayout* outer, const QString& name, int width)
{
    auto* scroll = new QScrollArea(dialog);
    scroll->setObjectName(name + u"Scroll"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    content->setObjectName(name + u"Content"_s);
    content->setFixedWidth(width);
    scroll->setWidget(content);
    // The extra 24 leaves room beside the content for the vertical scroll bar: a width of 520
    // gives a minimum of 544. As the content then fits, the horizontal bar can stay off.
    scroll->setMinimumWidth(width + 24);
    // The stretch of 1 gives the spare height to the scroll area, so rows added to the outer
    // layout after it stay at the bottom.
    outer->addWidget(scroll, 1);
    return content;
}

QLabel* sharingTextLine(const QString& text, const QString& name, QWidget* parent, std::optional<QColor> color)
{
    QLabel* label = plainTextLabel(text, parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    // Without a colour no style sheet is set and the label follows the palette. With one, the
    // value is fixed at creation, so a theme change needs a new label or a new style sheet.
    // HexArgb keeps the alpha part: opaque red is written as #ffff0000.
    if (color)
        label->setStyleSheet(u"color: %1;"_s.arg(color->name(QColor::HexArgb)));
    return label;
}

QLabel* sharingHeading(const QString& text, const QString& name, QWidget* parent, qreal scale)
{
    QLabel* label = sharingTextLine(text, name, parent);
    QFont font = label->font();
    font.setWeight(QFont::DemiBold);
    // A scale of exactly 1.0 leaves the label's font size as it is; the dialog's title, for
    // example, passes 1.2.
    if (scale != 1.0)
        font = scaledBy(font, scale);
    label->setFont(font);
    return label;
}

TextPair sharingPresetTitle(SharedTrackingPreset preset)
{
    // There is no default branch, so compilers that check switches can warn when a preset is added
    // without a title. A value outside the enum falls through to the location title below.
    switch (preset) {
    case SharedTrackingPreset::location:
        return kSharingLocation;
    case SharedTrackingPreset::locationEta:
        return kSharingLocationEta;
    case SharedTrackingPreset::deliveryDetails:
        return kSharingDeliveryDetails;
    }
    return kSharingLocation;
}

// The layout must be created before a face is built, because both build methods fetch it again
// through layout() and cast it to QVBoxLayout.
SharingOptionsPanel::SharingOptionsPanel(Face face, const SharingOptionsInputs& inputs, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    if (face == Face::customerView)
        buildCustomerView(inputs);
    else
        buildAudience(inputs);
}

// Shows the presets as radio cards in the order of the table below. A tap only emits presetChosen;
// the selected card changes when the owner builds a new panel with the new preset.
void SharingOptionsPanel::buildCustomerView(const SharingOptionsInputs& inputs)
{
    setObjectName(u"sharedTrackingPresetFace"_s);
    const AppStrings& s = AppStrings::of(parentWidget() ? parentWidget() : this);
    auto* column = static_cast<QVBoxLayout*>(layout());
    column->addWidget(sharingHeading(s(kCustomerView), "sharedTrackingCustomerViewHeading", this));
    const struct {
        SharedTrackingPreset preset;
        TextPair description;
    } cards[] = {{SharedTrackingPreset::location, kLocationText}, {SharedTrackingPreset::locationEta, kLocationEtaText},
        {SharedTrackingPreset::deliveryDetails, kDeliveryDetailsText}};
    for (const auto& c : cards) {
        auto* card = new RadioOptionCard(s(sharingPresetTitle(c.preset)), s(c.description), this);
        card->setObjectName(u"sharedTrackingPreset-"_s + storedValue(c.preset));
        card->setSelected(inputs.preset == c.preset);
        // Location can be chosen for every link, while the other two presets need a work order.
        // Selection and enabling are independent: if a link without a work order has
        // deliveryDetails as its preset, that card is shown selected but disabled.
        card->setEnabled(c.preset == SharedTrackingPreset::location || inputs.workOrderPresetsEnabled);
        // The preset is captured by value, since the loop variable and the table are gone by the
        // time the card is tapped.
        connect(card, &RadioOptionCard::tapped, this, [this, preset = c.preset] { emit presetChosen(preset); });
        column->addWidget(card);
    }
}

// Adds one check box whose toggled signal is passed on as the given signal of the panel. A
// disabled box still shows its stored value.
void SharingOptionsPanel::toggle(QVBoxLayout* column, const char* name, const QString& text, bool value, bool enabled,
    void (SharingOptionsPanel::*changed)(bool))
{
    auto* box = new QCheckBox(text, this);
    box->setObjectName(QString::fromLatin1(name));
    box->setChecked(value);
    box->setEnabled(enabled);
    // Connected only after setChecked(). The other way round, building a panel with a value of
    // true would emit a change, and an owner that rebuilds on each change would start building
    // again from inside the constructor.
    connect(box, &QCheckBox::toggled, this, changed);
    column->addWidget(box);
}

// Builds the audience face from top to bottom: documents, team alerts, customer alerts, then notes
// on what is unavailable. Which rows exist depends on the inputs alone.
void SharingOptionsPanel::buildAudience(const SharingOptionsInputs& inputs)
{
    setObjectName(u"sharedTrackingAudienceFace"_s);
    const QWidget* context = parentWidget() ? parentWidget() : this;
    const AppStrings& s = AppStrings::of(context);
    const AppTheme& theme = themeOf(context);
    auto* column = static_cast<QVBoxLayout*>(layout());
    // Without a work order the face stays empty, including the alert rows and the notes at the
    // end.
    if (!inputs.hasWorkOrder)
        return;
    const bool details = inputs.preset == SharedTrackingPreset::deliveryDetails;
    const QColor muted = theme.scheme.onSurfaceVariant;
    if (details) {
        toggle(column, "sharedTrackingShareDocuments", s(kShareDocuments), inputs.shareDocuments, true,
            &SharingOptionsPanel::shareDocumentsToggled);
        column->addWidget(sharingTextLine(s(kShareDocumentsLine), "sharedTrackingShareDocumentsLine", this, muted));
        // The document area shows one of four things, tested in this order: loading bar, error
        // with a retry button, the list, or the line for no documents. Loading comes first, so
        // during a reload the bar stands in place of a list that was already there.
        if (inputs.shareDocuments) {
            if (inputs.documentsLoading) {
                QProgressBar* bar = busyBar(u"sharedTrackingDocumentsLoading"_s, this);
                bar->setFixedHeight(3);
                column->addWidget(bar);
            } else if (inputs.documentsError) {
                column->addWidget(sharingTextLine(*inputs.documentsError, "sharedTrackingDocumentsError", this, theme.scheme.error));
                auto* retry = new QPushButton(s(commonTexts::retry), this);
                retry->setObjectName(u"sharedTrackingDocumentsRetry"_s);
                connect(retry, &QPushButton::clicked, this, &SharingOptionsPanel::retryDocuments);
                column->addWidget(retry, 0, Qt::AlignLeft);
            } else if (!inputs.documentChoices.isEmpty()) {
                for (const SharedTrackingDocumentChoice& choice : inputs.documentChoices) {
                    auto* row = new QWidget(this);
                    row->setObjectName(u"sharedTrackingDocument-"_s + choice.id);
                    auto* rowColumn = new QVBoxLayout(row);
                    rowColumn->setContentsMargins(0, 0, 0, 0);
                    rowColumn->setSpacing(2);
                    auto* box = new QCheckBox(choice.title(), row);
                    box->setObjectName(u"sharedTrackingDocumentCheck"_s);
                    box->setChecked(inputs.selectedDocumentIds.contains(choice.id));
                    // The signal carries the whole new selection, worked out from the list as it
                    // was when the panel was built. With a and b selected, unchecking a sends b,
                    // and checking c sends a, b, c. Ids that have no row here are kept. Since the
                    // captured list does not change, the owner must rebuild after each signal, or
                    // a second toggle would undo the first.
                    connect(box, &QCheckBox::toggled, this, [this, id = choice.id, selected = inputs.selectedDocumentIds](bool on) {
                        QList<QString> next = selected;
                        // Removing the id before a possible append keeps it from appearing twice
                        // in the list.
                        next.removeAll(id);
                        if (on)
                            next.append(id);
                        emit selectionChanged(next);
                    });
                    rowColumn->addWidget(box);
                    // The file name gets its own line only when the title differs from it, so the
                    // same text is not shown twice.
                    if (choice.title() != choice.fileName)
                        rowColumn->addWidget(sharingTextLine(choice.fileName, "sharedTrackingDocumentFileName", row, muted));
                    // Names the other audiences in one line; two entries A and B give "Also shared
                    // with: A, B".
                    if (!choice.audiences.isEmpty())
                        rowColumn->addWidget(
                            sharingTextLine(s(kAlsoShared) + QStringList(choice.audiences).join(u", "_s), "sharedTrackingDocumentAudiences", row, muted));
                    column->addWidget(row);
                }
            } else {
                column->addWidget(sharingTextLine(s(kNoDocuments), "sharedTrackingNoDocuments", this, muted));
            }
        }
    }
    const bool arrivals = inputs.arrivalAlertsAvailable;
    const bool email = inputs.emailAlertsAvailable;
    column->addWidget(sharingHeading(s(kYourTeam), "sharedTrackingTeamHeading", this));
    // Both arrival toggles stay visible when arrival alerts are unavailable, but disabled. The
    // note further down then tells the user what is needed.
    toggle(column, "sharedTrackingTeamArrivalAlerts", s(kTeamAlerts), inputs.teamArrivalAlerts, arrivals,
        &SharingOptionsPanel::teamArrivalAlertsToggled);
    column->addWidget(sharingTextLine(s(kTeamAlertsLine), "sharedTrackingTeamArrivalAlertsLine", this, muted));
    column->addWidget(sharingHeading(s(commonTexts::customer), "sharedTrackingCustomerHeading", this));
    toggle(column, "sharedTrackingCustomerArrivalAlerts", s(kCustomerAlerts), inputs.customerArrivalAlerts, arrivals,
        &SharingOptionsPanel::customerArrivalAlertsToggled);
    column->addWidget(sharingTextLine(s(kCustomerAlertsLine), "sharedTrackingCustomerArrivalAlertsLine", this, muted));
    if (!arrivals)
        column->addWidget(sharingTextLine(s(kArrivalNote), "sharedTrackingArrivalNote", this, muted));
    // This row appears only once customer arrivals are switched on, and it can be changed only if
    // the link has a recipient email. Because the row depends on another toggle, the panel has to
    // be rebuilt when that one changes.
    if (inputs.customerArrivalAlerts)
        toggle(column, "sharedTrackingCustomerArrivalEmail", s(kArrivalEmail), inputs.customerArrivalEmail, email,
            &SharingOptionsPanel::customerArrivalEmailToggled);
    // Uses the same two conditions as the document list above, so the email option for documents
    // appears and disappears together with it.
    if (details && inputs.shareDocuments) {
        toggle(column, "sharedTrackingDocumentEmail", s(kDocumentEmail), inputs.notifyOnDocumentUpload, email,
            &SharingOptionsPanel::notifyOnDocumentUploadToggled);
        column->addWidget(sharingTextLine(s(kDocumentEmailLine), "sharedTrackingDocumentEmailLine", this, muted));
    }
    // Shown whenever no recipient email is available, even if neither of the email toggles is on
    // screen.
    if (!email)
        column->addWidget(sharingTextLine(s(kEmailNote), "sharedTrackingEmailNote", this, muted));
}

} // namespace quorvane
