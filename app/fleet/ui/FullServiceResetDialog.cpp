/*
 * Asks which vehicles get their full-service reminder reset and collects an odometer value for
 * each. The constructor builds one card per candidate, with its checkbox, odometer field and
 * hidden error line kept in m_rows. Confirming validates the ticked rows and, if they all pass,
 * stores the choices before accepting. The coroutine at the end opens the dialog, waits for it to
 * finish and hands those choices to its caller, or nothing when the dialog was not accepted.
 */
#include "fleet/ui/FullServiceResetDialog.h"

#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextLabels.h"

#include <QCheckBox>
#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {
constexpr TextPair title{"Confirm Full Service", "Потвърдете пълно обслужване"};
constexpr TextPair intro{"The invoice is already saved. Select the vehicles whose Full Service reminder should be reset.",
    "Фактурата вече е запазена. Изберете превозните средства, за които напомнянето за пълно обслужване да бъде нулирано."};
constexpr TextPair updatesExisting{"updates existing record", "обновява съществуващ запис"};
constexpr TextPair odometerLabel{"Odometer at service", "Километраж при обслужването"};
constexpr TextPair invalidOdometer{"Enter a valid odometer value", "Въведете валиден километраж"};
constexpr TextPair confirmSelected{"Confirm selected", "Потвърди избраните"};
} // namespace

FullServiceResetDialog::FullServiceResetDialog(QList<FullServiceResetCandidate> candidates, Language language,
    QWidget* parent)
    : QDialog(parent), m_candidates(std::move(candidates)), m_language(language)
{
    setObjectName(u"fullServiceResetDialog"_s);
    setWindowTitle(title.pick(language));
    auto* layout = new QVBoxLayout(this);
    auto* heading = plainTextLabel(title.pick(language), this);
    setHeadingLook(heading);
    layout->addWidget(heading);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    auto* text = plainTextLabel(intro.pick(language), content);
    text->setWordWrap(true);
    column->addWidget(text);
    // Appends exactly one row per candidate, in order; confirm pairs m_rows and m_candidates by
    // index, so skipping a candidate here would attach odometers to the wrong vehicles.
    for (const FullServiceResetCandidate& candidate : m_candidates) {
        auto* card = new QFrame(content);
        card->setObjectName(u"fullServiceCandidate"_s);
        card->setFrameShape(QFrame::StyledPanel);
        auto* cardLayout = new QVBoxLayout(card);
        Row row;
        row.selected = new QCheckBox(candidate.truck.plateNumber, card);
        row.selected->setObjectName(u"fullServiceSelected"_s);
        // Every vehicle starts ticked, which matches the field's enabled state; the toggled
        // connection is made further down and does not fire for this call.
        row.selected->setChecked(true);
        cardLayout->addWidget(row.selected);
        QString subtitle = candidate.invoice.currency + u' ' + QString::number(candidate.cost(), 'f', 2);
        if (candidate.existing)
            subtitle += u" • "_s + updatesExisting.pick(language);
        auto* costLine = new QLabel(subtitle, card);
        costLine->setObjectName(u"fullServiceCost"_s);
        // Plain text keeps a currency string from being interpreted as markup, which QLabel would
        // otherwise detect by itself.
        costLine->setTextFormat(Qt::PlainText);
        cardLayout->addWidget(costLine);
        auto* label = plainTextLabel(odometerLabel.pick(language), card);
        cardLayout->addWidget(label);
        auto* fieldRow = new QHBoxLayout;
        row.odometer = new QLineEdit(card);
        row.odometer->setObjectName(u"fullServiceOdometer"_s);
        row.odometer->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        // The proposal is rounded to whole kilometres, so 123456.7 appears as 123457. Without a
        // proposal the field stays empty and the user has to fill it in or untick the vehicle.
        if (candidate.proposedOdometer)
            row.odometer->setText(QString::number(qRound64(*candidate.proposedOdometer)));
        fieldRow->addWidget(row.odometer, 1);
        fieldRow->addWidget(plainTextLabel(u"km"_s, card));
        cardLayout->addLayout(fieldRow);
        row.error = plainTextLabel(invalidOdometer.pick(language), card);
        row.error->setObjectName(u"fullServiceOdometerError"_s);
        row.error->setStyleSheet(u"color: #d32f2f;"_s);
        row.error->hide();
        cardLayout->addWidget(row.error);
        // Unticking a vehicle disables its field but keeps the text, so ticking it again brings
        // the earlier value back.
        connect(row.selected, &QCheckBox::toggled, row.odometer, &QLineEdit::setEnabled);
        m_rows.append(row);
        column->addWidget(card);
    }
    column->addStretch();
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* skipButton = new QPushButton(commonTexts::skip.pick(language), this);
    skipButton->setObjectName(u"fullServiceSkip"_s);
    connect(skipButton, &QPushButton::clicked, this, &QDialog::reject);
    auto* confirmButton = new QPushButton(confirmSelected.pick(language), this);
    confirmButton->setObjectName(u"fullServiceConfirm"_s);
    confirmButton->setDefault(true);
    connect(confirmButton, &QPushButton::clicked, this, &FullServiceResetDialog::confirm);
    buttons->addWidget(skipButton);
    buttons->addWidget(confirmButton);
    layout->addLayout(buttons);
    // The height grows with the number of cards up to a cap: one candidate gives 390, two give
    // 560, and three would give 730 but get 640. Beyond that the scroll area takes over.
    resize(520, std::min(640, 220 + 170 * int(m_candidates.size())));
}

// Accepts all ticked rows or none. The loop goes on after a bad value, so one press marks every
// invalid row, and the dialog stays open with m_choices untouched. With no row ticked it still
// accepts, with an empty list.
void FullServiceResetDialog::confirm()
{
    QList<FullServiceResetChoice> chosen;
    bool valid = true;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const Row& row = m_rows.at(i);
        if (!row.selected->isChecked()) {
            // An unticked row is not parsed, and an error left from an earlier attempt is cleared.
            row.error->hide();
            continue;
        }
        const std::optional<double> odometer = parseOdometerText(row.odometer->text());
        row.error->setVisible(!odometer);
        if (!odometer) {
            valid = false;
            continue;
        }
        chosen.append(FullServiceResetChoice{m_candidates.at(i), *odometer});
    }
    if (!valid)
        return;
    // Stored before accept, because the awaiting coroutine reads the choices once the dialog has
    // finished.
    m_choices = std::move(chosen);
    accept();
}

// An empty list means the user confirmed without ticking a vehicle; nullopt means the dialog was
// skipped, dismissed or destroyed, or that there was no context widget to open it on.
QCoro::Task<std::optional<QList<FullServiceResetChoice>>> showFullServiceResetDialog(QWidget* context,
    QList<FullServiceResetCandidate> candidates)
{
    if (!context)
        co_return std::nullopt;
    // The dialog deletes itself on close and also goes with its parent, so a QPointer tracks it
    // across the wait and is checked before the choices are read.
    QPointer<FullServiceResetDialog> dialog =
        new FullServiceResetDialog(std::move(candidates), AppStrings::of(context).language(), context);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QCoro::Task<int> waiting = openAndAwait(dialog.data());
    const int code = co_await waiting;
    if (code != QDialog::Accepted || !dialog)
        co_return std::nullopt;
    QList<FullServiceResetChoice> choices = dialog->choices();
    co_return choices;
}

} // namespace quorvane
