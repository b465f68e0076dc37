/*
 * Edits one Baumit destination inside the shared tariff form and turns it into a save request. The
 * constructor hands the base class a profile, the clamped start day and a callback that adds the
 * price fields. Each keystroke in an amount runs present(), which refreshes the total and the
 * blank tint. On saving, prepareSave checks the input and either sets m_error or returns a
 * coroutine holding its own copy of the request. The catalogue and the destination are the copies
 * given at opening, so the repository can still refuse what passed the checks here.
 */
#include "tariffs/ui/BaumitDestinationEditor.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "tariffs/data/TariffProviders.h"
#include "tariffs/logic/BaumitSuggestions.h"
#include "tariffs/logic/BaumitTariffWorkbook.h"
#include "tariffs/ui/BaumitTariffsDialog.h"
#include "tariffs/ui/TariffPriceCard.h"
#include "tariffs/ui/TariffScreenParts.h"
#include "tariffs/ui/TariffsSharedTexts.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {
constexpr TextPair kEditTariff{"Edit tariff", "Редакция на тарифа"};
constexpr TextPair kNameHint{"e.g. Mirovo (Sofia)", "напр. Мирово (София)"};
constexpr TextPair kExistingVersion{"A rate already starts on this date. Saving updates that version.",
    "Вече има тарифа от тази дата. Запазването обновява тази версия."};
// Blank and zero are two different prices throughout this form: blank travels as an empty
// optional, 0 as a known amount.
constexpr TextPair kBlankNote{"A blank amount means unknown. Enter 0 for a known zero charge.",
    "Празната сума означава неизвестна цена. Въведете 0 за известна нулева такса."};
constexpr TextPair kUpdateExisting{"Update existing rate", "Обновяване на съществуващата тарифа"};
constexpr TextPair kInvalidName{"Enter a destination name of up to 120 characters.", "Въведете име на дестинация с до 120 знака."};
// Shown both when the local catalogue already has the name and when the repository refuses the
// save as a duplicate.
constexpr TextPair kDuplicate{"This destination already exists for this origin. Edit its existing tariff.",
    "Тази дестинация вече съществува за този начален град. Редактирайте тарифата ѝ."};
constexpr TextPair kBaumitInvalidAmount{"Enter a nonnegative EUR amount with up to two decimal places, or leave it blank.",
    "Въведете неотрицателна сума в EUR с до два знака след запетаята или оставете празно."};
// Sends the user back to the list because a save that ended in an error may still have been
// stored.
constexpr TextPair kNotConfirmed{"The save was not confirmed. Close this form and refresh the list to check the result before trying again.",
    "Запазването не е потвърдено. Затворете формата и обновете списъка, за да проверите резултата преди нов опит."};

// The cents of a field, none when blank; FormatError for any other text than a money amount.
std::optional<qint64> amountOf(const QLineEdit* field) { return parseBaumitAmountText(field->text().trimmed()); }

// The sum exists only when both amounts are known: 1250 and 300 cents give 1550, while 1250 and a
// blank give none. It is worked out while the user types, so half-written text that makes amountOf
// throw counts as no total instead of an error.
std::optional<qint64> totalOf(const QLineEdit* base, const QLineEdit* toll)
{
    try {
        const std::optional<qint64> b = amountOf(base);
        const std::optional<qint64> t = amountOf(toll);
        if (b && t)
            return *b + *t;
    } catch (const FormatError&) {
    }
    return std::nullopt;
}

// The prefix is the one the constructor writes out in its own object names, such as
// baumit-tariff-base, so the two have to change together.
TariffEditorProfile baumitEditorProfile()
{
    return {.objectName = u"baumitDestinationEditor"_s,
        .prefix = u"baumit-tariff"_s,
        .noteName = u"plant"_s,
        .validFrom = kBaumitValidFrom,
        .taskPrefix = u"baumitTariff"_s,
        .lock = TariffEditorProfile::Lock::forGood,
        .lockedText = kBaumitAccessText,
        .saveEndsWithTheAccount = true};
}
} // namespace

// A start day before the first tariff day is raised to that day, so the form does not open on a
// day without tariffs.
BaumitDestinationEditor::BaumitDestinationEditor(ProviderContainer& account, QString screenUser, BaumitTariffCatalogue catalogue,
    BaumitPlant plant, QDate startDate, std::optional<BaumitDestination> destination, QWidget* parent)
    : TariffEditor(account, std::move(screenUser), std::max(startDate, firstTariffDay()), baumitEditorProfile(), parent),
      m_catalogue(std::move(catalogue)), m_plant(plant), m_destination(std::move(destination))
{
    setMaximumWidth(550);
    setMinimumWidth(460);
    // The callback creates the labels and fields that presentFields uses without null checks, so
    // the layout has to be built before present() runs below.
    layOut(m_destination ? std::optional(m_destination->name) : std::nullopt, [this](QVBoxLayout* column) {
        m_existingNote = plainTextLabel(QString(), u"baumit-tariff-existing"_s, this);
        m_existingNote->setWordWrap(true);
        column->addWidget(m_existingNote);
        // An existing destination starts from the price in force on the valid-from day, which may
        // come from an earlier version; a new one starts from a default price.
        const BaumitDestinationPrice start = m_destination ? m_destination->priceOn(m_validFrom) : BaumitDestinationPrice{};
        m_baseLabel = plainTextLabel(this);
        column->addWidget(m_baseLabel);
        m_base = new QLineEdit(formatCentsForEdit(start.baseCents), this);
        m_base->setObjectName(u"baumit-tariff-base"_s);
        // The hint only suits on-screen keyboards and does not stop other text from being typed,
        // so amountOf still has to handle it.
        m_base->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        column->addWidget(m_base);
        m_tollLabel = plainTextLabel(this);
        column->addWidget(m_tollLabel);
        m_toll = new QLineEdit(formatCentsForEdit(start.tollCents), this);
        m_toll->setObjectName(u"baumit-tariff-toll"_s);
        m_toll->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        column->addWidget(m_toll);
        // Connected after the fields got their first text, so filling them does not call present()
        // while the total and the notes are still missing.
        for (QLineEdit* field : {m_base, m_toll})
            connect(field, &QLineEdit::textChanged, this, [this] { present(); });
        m_total = plainTextLabel(QString(), u"baumit-tariff-total"_s, this);
        column->addWidget(m_total);
        m_blankNote = plainTextLabel(QString(), u"baumit-tariff-blank-note"_s, this);
        m_blankNote->setWordWrap(true);
        column->addWidget(m_blankNote);
    });
    present();
}

BaumitDestinationEditor::~BaumitDestinationEditor() = default;

// Needs an exact match of days, not a price in force: with versions from the 1st and the 10th of a
// month, the 10th gives true and the 5th false. The note, the save button's text and
// replaceExisting all rely on this answer, so what the user reads agrees with what is sent.
bool BaumitDestinationEditor::versionStartsOnValidFrom() const
{
    if (!m_destination)
        return false;
    for (const BaumitTariffVersion& version : m_destination->versions)
        if (version.validFrom == m_validFrom)
            return true;
    return false;
}

void BaumitDestinationEditor::suggestName(const QString& name)
{
    // The check is needed although the name of an existing destination is read-only, because
    // setText changes a read-only field too.
    if (!m_destination)
        m_name->setText(name);
}

// Checks the name, then duplicates, then the amounts; the first failure sets m_error and returns
// no call, so nothing is sent.
std::optional<TariffEditor::SaveCall> BaumitDestinationEditor::prepareSave()
{
    const QString name = m_name->text().trimmed();
    // Measured after trimming and in UTF-16 units: 120 pass, 121 are refused.
    if (name.isEmpty() || name.size() > 120) {
        m_error = kInvalidName;
        return std::nullopt;
    }
    // Only a new destination is compared, since an existing one would find itself in the
    // catalogue.
    if (!m_destination && hasSameDestination(m_catalogue, m_plant, name)) {
        m_error = kDuplicate;
        return std::nullopt;
    }
    BaumitTariffSaveRequest request;
    // Text that is no money amount throws here, before any request exists; a blank field passes as
    // an unknown price.
    try {
        request.baseCents = amountOf(m_base);
        request.tollCents = amountOf(m_toll);
    } catch (const FormatError&) {
        m_error = kBaumitInvalidAmount;
        return std::nullopt;
    }
    request.plant = m_plant;
    request.name = name;
    request.validFrom = m_validFrom;
    request.replaceExisting = versionStartsOnValidFrom();
    // The revision is the one the form was opened with, not a fresh one. A new destination leaves
    // both fields at their defaults.
    if (m_destination) {
        request.destinationId = m_destination->id;
        request.expectedRevision = m_destination->revision;
    }
    // Captures the account and a copy of the request but not the editor, so the running save does
    // not touch the form. A coroutine lambda reads its captures through the closure, which
    // therefore has to live until the task ends.
    return [&account = m_account, request]() -> QCoro::Task<TariffEditorSaveResult> {
        std::optional<BaumitTariffSaveFailure> refused;
        QString failure;
        try {
            auto saving = account.read(baumitTariffRepositoryProvider).saveBaumitTariff(request);
            co_await std::move(saving);
        } catch (const BaumitTariffSaveError& error) {
            refused = error.failure();
            failure = error.message();
        } catch (const std::exception& error) {
            failure = QString::fromUtf8(error.what());
            // An empty failure means success below, so an exception without text gets a
            // placeholder.
            if (failure.isEmpty())
                failure = u"unknown"_s;
        }
        TariffEditorSaveResult result;
        if (failure.isEmpty()) {
            result.saved = true;
        } else if (refused == BaumitTariffSaveFailure::duplicate) {
            // The form is not marked stale here, since another name can solve a duplicate; the
            // other refusals do mark it.
            result.error = kDuplicate;
        } else if (refused) {
            result.error = tariffsSharedTexts::changed;
            result.stale = true;
        } else {
            // Any other exception leaves the outcome open, so the user gets a cautious text and
            // the technical reason goes to the log.
            result.error = kNotConfirmed;
            result.log = u"Baumit tariff save failed: "_s + failure;
        }
        co_return result;
    };
}

void BaumitDestinationEditor::savedOnServer()
{
    m_account.invalidate(baumitMatcherProvider);
}

// The save text depends on the valid-from day, so it has to be asked for again whenever that day
// changes.
TariffEditor::FrameTexts BaumitDestinationEditor::frameTexts(const AppStrings& s) const
{
    return {.title = s(m_destination ? kEditTariff : kBaumitAddDestination),
        .note = s(baumitPlantName(m_plant)),
        .nameLabel = s(kBaumitDestinationLabel),
        .save = s(versionStartsOnValidFrom() ? kUpdateExisting : commonTexts::save)};
}

// Sets every text, state and tint anew from the current language, theme and input, so it can run
// any number of times.
void BaumitDestinationEditor::presentFields(const AppStrings& s, bool editable)
{
    const AppTheme& theme = themeOf(this);
    m_name->setPlaceholderText(s(kNameHint));
    m_name->setReadOnly(m_destination.has_value());
    m_existingNote->setText(s(kExistingVersion));
    m_existingNote->setVisible(versionStartsOnValidFrom());
    m_baseLabel->setText(s(kBaumitBaseLabel) + u" (EUR)"_s);
    m_tollLabel->setText(s(kBaumitTollLabel) + u" (EUR)"_s);
    for (QLineEdit* field : {m_base, m_toll}) {
        // A field with 0 is not blank and keeps the normal look; the empty style sheet removes an
        // earlier tint once an amount is typed.
        field->setEnabled(editable);
        // A blank amount is unknown, and shows so.
        field->setStyleSheet(field->text().trimmed().isEmpty()
                ? u"QLineEdit { background: %1; }"_s.arg(theme.scheme.errorContainer.name())
                : QString());
    }
    m_total->setText(s(commonTexts::total) + u" (EUR): "_s + tariffPriceText(totalOf(m_base, m_toll), s.language()));
    m_blankNote->setText(s(kBlankNote));
}

} // namespace quorvane
