#include "tariffs/ui/AustrotermTariffEditor.h"

#include "core/backend/BackendErrors.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppStrings.h"
#include "core/ui/DateSelection.h"
#include "core/ui/ProgressIndicators.h"
#include "core/ui/TextLabels.h"
#include "tariffs/data/TariffProviders.h"
#include "tariffs/logic/BaumitTariffs.h"
#include "tariffs/ui/TariffScreenParts.h"

#include <QDebug>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {
constexpr TextPair kDestination{"Destination", "Дестинация"};
constexpr TextPair kValidFrom{"Valid from", "Валидна от"};
constexpr TextPair kInvalidAmount{"Enter a valid non-negative amount or leave it blank.",
    "Въведете валидна неотрицателна сума или оставете празно."};
constexpr TextPair kIncomplete{"Complete the factory, loading date, source values and price. Review any duplicate orders.",
    "Попълнете завода, датата на товарене, данните от източника и цената. Проверете дублиращите се поръчки."};
constexpr TextPair kConflict{"This tariff changed. Close the editor, refresh and review the current version before saving.",
    "Тази тарифа е променена. Затворете редактора, обновете и проверете текущата версия преди запис."};
} // namespace

std::optional<qint64> parseAustrotermPriceText(const QString& text)
{
    static const QRegularExpression shape(u"^\\d+(?:[.,]\\d{1,2})?$"_s);
    if (text.isEmpty())
        return std::nullopt;
    const std::optional<double> value = parseNonNegativeAmount(text);
    if (!value || !shape.match(text).hasMatch())
        throw FormatError(u"invalid-austroterm-price"_s);
    return qint64(std::round(*value * 100.0));
}

AustrotermTariffEditor::AustrotermTariffEditor(ProviderContainer& account, AustrotermOrigin origin, QDate initialDate,
    QString screenUser, std::optional<AustrotermDestination> destination, QWidget* parent)
    : QDialog(parent), m_account(account), m_origin(origin), m_screenUser(std::move(screenUser)),
      m_destination(std::move(destination)), m_validFrom(initialDate)
{
    setObjectName(u"austrotermTariffEditor"_s);
    setModal(true);
    setMinimumWidth(540);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    m_title = plainTextLabel(QString(), u"austroterm-tariff-title"_s, this);
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(20);
    m_title->setFont(titleFont);
    column->addWidget(m_title);
    m_explanation = plainTextLabel(QString(), u"austroterm-tariff-explanation"_s, this);
    m_explanation->setWordWrap(true);
    column->addWidget(m_explanation);
    m_nameLabel = plainTextLabel(this);
    column->addWidget(m_nameLabel);
    m_name = new QLineEdit(this);
    m_name->setObjectName(u"austroterm-tariff-name"_s);
    if (m_destination)
        m_name->setText(m_destination->name);
    column->addWidget(m_name);
    m_dateButton = new QPushButton(this);
    m_dateButton->setObjectName(u"austroterm-tariff-valid-from"_s);
    m_dateButton->setFlat(true);
    connect(m_dateButton, &QPushButton::clicked, this, &AustrotermTariffEditor::pickValidFrom);
    column->addWidget(m_dateButton, 0, Qt::AlignLeft);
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
    m_progress = busyBar(u"austroterm-tariff-progress"_s, this);
    column->addWidget(m_progress);
    m_lock = tariffErrorLabel(u"austroterm-tariff-locked"_s, this);
    column->addWidget(m_lock);
    m_errorLabel = tariffErrorLabel(u"austroterm-tariff-error"_s, this);
    column->addWidget(m_errorLabel);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = tariffActionButton(u"austroterm-tariff-cancel"_s, true, this);
    connect(m_cancel, &QPushButton::clicked, this, &AustrotermTariffEditor::reject);
    buttons->addWidget(m_cancel);
    m_save = tariffActionButton(u"austroterm-tariff-save"_s, false, this);
    connect(m_save, &QPushButton::clicked, this, &AustrotermTariffEditor::save);
    buttons->addWidget(m_save);
    column->addLayout(buttons);
    m_accountWatch = watchTariffAccount(m_account, this, m_screenUser, [this] { present(); });
    fillPrices();
    present();
}

AustrotermTariffEditor::~AustrotermTariffEditor() = default;

bool AustrotermTariffEditor::sameUser() const { return tariffScreenUser(m_account) == m_screenUser; }

void AustrotermTariffEditor::setValidFrom(QDate day)
{
    m_validFrom = day;
    fillPrices();
    present();
}

void AustrotermTariffEditor::fillPrices()
{
    const std::optional<AustrotermTariffVersion> version =
        m_destination ? m_destination->versionAt(m_validFrom) : std::nullopt;
    for (int i = 0; i < 3; ++i)
        m_prices[i]->setText(version ? formatCentsForEdit(version->prices[i]) : QString());
}

void AustrotermTariffEditor::pickValidFrom()
{
    const AppStrings& s = AppStrings::of(this);
    startOwnedTask(this, u"austrotermTariffValidFrom"_s,
        [self = QPointer<AustrotermTariffEditor>(this), title = s(kValidFrom)]() -> QCoro::Task<void> {
            auto picking = showSingleDateDialog(self, self->m_validFrom, title, self->m_account.clock(), firstTariffDay(),
                lastTariffDay());
            const std::optional<QDate> day = co_await std::move(picking);
            if (self && day)
                self->setValidFrom(*day);
        });
}

void AustrotermTariffEditor::save()
{
    if (m_saving || !sameUser() || m_conflict)
        return;
    std::array<std::optional<qint64>, 3> prices;
    try {
        for (int i = 0; i < 3; ++i)
            prices[i] = parseAustrotermPriceText(m_prices[i]->text().trimmed());
    } catch (const FormatError&) {
        m_error = AppStrings::of(this)(kInvalidAmount);
        present();
        return;
    }
    const QString name = m_name->text().trimmed();
    if (name.isEmpty()) {
        m_error = AppStrings::of(this)(kIncomplete);
        present();
        return;
    }
    m_saving = true;
    m_error.clear();
    present();
    startOwnedTask(this, u"austrotermTariffSave"_s,
        [self = QPointer<AustrotermTariffEditor>(this), &account = m_account, destination = m_destination, name,
            origin = m_origin, user = m_screenUser, prices, day = m_validFrom]() -> QCoro::Task<void> {
            QString failure;
            bool conflict = false;
            try {
                auto saving =
                    account.read(austrotermTariffRepositoryProvider).saveTariff(destination, name, origin, user, prices, day);
                co_await std::move(saving);
            } catch (const BackendException& error) {
                conflict = error.code() == u"40001"_s;
                failure = error.code() + u": "_s + error.message();
            } catch (const std::exception& error) {
                failure = QString::fromUtf8(error.what());
            }
            if (!self)
                co_return;
            self->m_saving = false;
            if (failure.isEmpty()) {
                self->accept();
                co_return;
            }
            qDebug().noquote() << "Austroterm tariff save failed: " + failure;
            self->m_conflict = conflict;
            self->m_error = AppStrings::of(self.data())(conflict ? kConflict : kAustrotermFailure);
            self->present();
        });
}

void AustrotermTariffEditor::reject()
{
    if (m_saving)
        return;
    QDialog::reject();
}

void AustrotermTariffEditor::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (m_save && (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange))
        present();
}

void AustrotermTariffEditor::present()
{
    const AppStrings& s = AppStrings::of(this);
    const bool same = sameUser();
    const bool editable = !m_saving && same;
    setWindowTitle(s(kAustrotermTitle));
    m_title->setText(s(kAustrotermTitle));
    m_explanation->setText(s(kAustrotermExplanation));
    m_nameLabel->setText(s(kDestination));
    m_dateButton->setText(s(kValidFrom) + u": "_s + tariffDayText(m_validFrom));
    for (int i = 0; i < 3; ++i) {
        m_priceLabels[i]->setText(s(kAustrotermPriceLabels[i]));
        m_prices[i]->setEnabled(editable);
    }
    m_name->setEnabled(editable);
    m_dateButton->setEnabled(editable);
    m_progress->setVisible(m_saving);
    m_lock->setText(s(kAccountChangedText));
    m_lock->setVisible(!same);
    paintAsError(m_lock);
    m_errorLabel->setText(m_error);
    m_errorLabel->setVisible(!m_error.isEmpty());
    paintAsError(m_errorLabel);
    m_cancel->setText(s(kTariffCancel));
    m_cancel->setEnabled(!m_saving);
    m_save->setText(s(kTariffSave));
    m_save->setEnabled(!m_saving && same && !m_conflict);
}

} // namespace quorvane
