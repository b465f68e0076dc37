/*
 * Edits the name and three prices of a destination for one valid-from day. The prices go from
 * cents to text in validFromChanged() and back to cents in prepareSave(), which checks the form
 * and returns a coroutine that does the saving. That coroutine works on its own copies of the form
 * values and reports a failure as a result with a text to show and a line to log.
 */
#include "tariffs/ui/AustrotermTariffEditor.h"

#include "core/backend/BackendErrors.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/DateSelection.h"
#include "core/ui/TextLabels.h"
#include "tariffs/data/TariffProviders.h"
#include "tariffs/logic/BaumitTariffs.h"
#include "tariffs/ui/TariffScreenParts.h"
#include "tariffs/ui/TariffsSharedTexts.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {
constexpr TextPair kValidFrom{"Valid from", "Валидна от"};
constexpr TextPair kConflict{"This tariff changed. Close the editor, refresh and review the current version before saving.",
    "Тази тарифа е променена. Затворете редактора, обновете и проверете текущата версия преди запис."};

TariffEditorProfile austrotermEditorProfile()
{
    return {.objectName = u"austrotermTariffEditor"_s,
        .prefix = u"austroterm-tariff"_s,
        .noteName = u"explanation"_s,
        .validFrom = kValidFrom,
        .taskPrefix = u"austrotermTariff"_s,
        .lock = TariffEditorProfile::Lock::whileAnotherUser};
}

} // namespace

// Does not trim, so the caller has to. "12.5" gives 1250 and a blank text gives no price, which is
// not the same as "0", a price of zero cents.
std::optional<qint64> parseAustrotermPriceText(const QString& text)
{
    // At most two decimals, so that a price is a whole number of cents: "5." and "1.234" do not
    // fit.
    static const QRegularExpression shape(u"^\\d+(?:[.,]\\d{1,2})?$"_s);
    if (text.isEmpty())
        return std::nullopt;
    const std::optional<double> value = parseNonNegativeAmount(text);
    if (!value || !shape.match(text).hasMatch())
        throw FormatError(u"invalid-austroterm-price"_s);
    // Rounding is needed because 0.29 * 100 is slightly below 29 as a double; cutting off the
    // fraction would give 28 cents.
    return qint64(std::round(*value * 100.0));
}

// A missing destination means that a new one is being added: the form then starts without a name
// and with blank prices.
AustrotermTariffEditor::AustrotermTariffEditor(ProviderContainer& account, AustrotermOrigin origin, QDate initialDate,
    QString screenUser, std::optional<AustrotermDestination> destination, QWidget* parent)
    : TariffEditor(account, std::move(screenUser), initialDate, austrotermEditorProfile(), parent), m_origin(origin),
      m_destination(std::move(destination))
{
    setMinimumWidth(540);
    layOut(m_destination ? std::optional(m_destination->name) : std::nullopt,
        [this](QVBoxLayout* column) {
            // The index i ties label, field and price together: the same i is used in
            // version->prices and in the array that is saved.
            for (int i = 0; i < 3; ++i) {
                m_priceLabels[i] = plainTextLabel(this);
                column->addWidget(m_priceLabels[i]);
                auto* row = new QHBoxLayout;
                m_prices[i] = new QLineEdit(this);
                m_prices[i]->setObjectName(u"austroterm-tariff-price-%1"_s.arg(i));
                m_prices[i]->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
                row->addWidget(m_prices[i], 1);
                row->addWidget(plainTextLabel(u"EUR"_s, this));
                column->addLayout(row);
            }
        },
        [this](QVBoxLayout* column) {
            m_lock = tariffErrorLabel(u"austroterm-tariff-locked"_s, this);
            column->addWidget(m_lock);
        });
    m_note->setWordWrap(true);
    m_dateButton->setFlat(true);
    // Fills in the prices of the initial day. It writes to the price fields, so it has to follow
    // layOut(), whose callback creates them.
    validFromChanged();
    present();
}

AustrotermTariffEditor::~AustrotermTariffEditor() = default;

// Overwrites all three fields, including text typed for the day chosen before. A new destination,
// or a day on which no version is found, leaves them blank.
void AustrotermTariffEditor::validFromChanged()
{
    const std::optional<AustrotermTariffVersion> version =
        m_destination ? m_destination->versionAt(m_validFrom) : std::nullopt;
    for (int i = 0; i < 3; ++i)
        m_prices[i]->setText(version ? formatCentsForEdit(version->prices[i]) : QString());
}

// Returns no call when the form is not valid, with the reason in m_error. The prices are checked
// before the name, so a bad price is the one reported when both are wrong.
std::optional<TariffEditor::SaveCall> AustrotermTariffEditor::prepareSave()
{
    std::array<std::optional<qint64>, 3> prices;
    try {
        for (int i = 0; i < 3; ++i)
            prices[i] = parseAustrotermPriceText(m_prices[i]->text().trimmed());
    } catch (const FormatError&) {
        m_error = tariffsSharedTexts::invalidAmount;
        return std::nullopt;
    }
    const QString name = m_name->text().trimmed();
    if (name.isEmpty()) {
        m_error = tariffsSharedTexts::austrotermImportComplete;
        return std::nullopt;
    }
    // The form values are captured by copy, so later edits do not alter a running save. The
    // account is captured by reference and must outlive it. The captures live in this lambda
    // object, not in the coroutine frame, so the SaveCall has to be kept until its task has
    // finished.
    return [&account = m_account, destination = m_destination, name, origin = m_origin, user = m_screenUser, prices,
               day = m_validFrom]() -> QCoro::Task<TariffEditorSaveResult> {
        QString failure;
        bool conflict = false;
        try {
            auto saving = account.read(austrotermTariffRepositoryProvider).saveTariff(destination, name, origin, user, prices, day);
            co_await std::move(saving);
        } catch (const BackendException& error) {
            // Code 40001 is treated as a clash with another change: the result is marked stale and
            // the user is told to refresh. Other failures show the general text, and the details
            // go to the log.
            conflict = error.code() == u"40001"_s;
            failure = error.code() + u": "_s + error.message();
        } catch (const std::exception& error) {
            failure = QString::fromUtf8(error.what());
        }
        TariffEditorSaveResult result;
        result.saved = failure.isEmpty();
        if (!result.saved) {
            result.stale = conflict;
            result.error = conflict ? kConflict : kAustrotermFailure;
            result.log = u"Austroterm tariff save failed: "_s + failure;
        }
        co_return result;
    };
}

TariffEditor::FrameTexts AustrotermTariffEditor::frameTexts(const AppStrings& s) const
{
    return {.title = s(tariffsSharedTexts::austrotermTariffs), .note = s(kAustrotermExplanation), .nameLabel = s(commonTexts::destination), .save = s(commonTexts::save)};
}

void AustrotermTariffEditor::presentFields(const AppStrings& s, bool editable)
{
    for (int i = 0; i < 3; ++i) {
        m_priceLabels[i]->setText(s(kAustrotermPriceLabels[i]));
        m_prices[i]->setEnabled(editable);
    }
    // The text is set even while the label is hidden, so it is in the current language when the
    // lock appears.
    m_lock->setText(s(kAccountChangedText));
    m_lock->setVisible(isLocked());
    paintAsError(m_lock);
}

} // namespace quorvane
