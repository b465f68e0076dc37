/*
 * Holds two settings widgets that save without a button. NumberPreferenceRow edits one number of a
 * LocalPreference, and OverdueInvoiceRemindersBlock edits the account's reminder settings and
 * lists recent attempts. In both, typing restarts a short timer, while Enter or leaving the field
 * commits at once. Saves go through SettingsSaveStatusNotifier as actions that may run after the
 * widget is gone, so they capture what they need and the widget is touched only after its ticket
 * is tested. The block redraws itself whole whenever its providers change.
 */
#include "settings/ui/InvoiceReminderViews.h"

#include "core/runtime/AppErrors.h"
#include "core/runtime/BackgroundTask.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/ui/WrappedCheck.h"
#include "settings/data/SettingsDataProviders.h"
#include "settings/prefs/LocalPreference.h"
#include "settings/ui/SettingsWidgets.h"
#include "core/ui/FontSizes.h"
#include "core/util/SofiaTime.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace quorvane {

namespace {
// Counted from the last valid edit, because an edit restarts the timer.
constexpr int kDebounceMs = 500;
constexpr TextPair kInvalidDays{"Enter 1–365 days", "Въведете 1–365 дни"};
constexpr TextPair kRemindersTitle{"Send overdue invoice reminders", "Изпращане на напомняния за просрочени фактури"};

// Starts hidden and takes its colour from the parent's theme once, at creation. Text and
// visibility are then set together through setError.
QLabel* reminderErrorLabel(QWidget* parent)
{
    auto* label = plainTextLabel(parent);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(themeOf(parent).scheme.error)));
    label->setVisible(false);
    return label;
}

// An empty text means no error and hides the label, so an error and its visibility cannot drift
// apart.
void setError(QLabel* label, const QString& text)
{
    label->setText(text);
    label->setVisible(!text.isEmpty());
}
} // namespace

QString formatNumberForInput(std::optional<double> value)
{
    if (!value)
        return QString();
    // The C locale gives a point as the decimal mark whatever the user's locale is, and the
    // shortest form drops needless digits: 20.0 gives "20" and 7.5 gives "7.5".
    return QLocale::c().toString(*value, 'g', QLocale::FloatingPointShortest);
}

// Wires one field to its preference in both directions. Edits go through onEdited and the timer,
// or through commit, into save(); changes of the preference from elsewhere come back through
// valueChanged into the field. The holder and the notifier are kept by reference, not owned.
NumberPreferenceRow::NumberPreferenceRow(const QString& objectName, char16_t icon, Texts texts, bool decimals,
    LocalPreference& holder, SettingsSaveStatusNotifier& status, QWidget* parent)
    : QWidget(parent), m_holder(holder), m_status(status), m_decimals(decimals)
{
    setObjectName(objectName);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Below the row from the start: its error label takes the window's colours as it is made.
    auto* box = new QWidget(this);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    auto* fieldLine = new QHBoxLayout;
    m_field = new QLineEdit(box);
    m_field->setObjectName(objectName + QStringLiteral("Field"));
    m_field->setFixedWidth(104);
    m_field->setAlignment(Qt::AlignRight);
    m_field->setPlaceholderText(texts.hint);
    // Other characters are dropped as they are typed.
    m_field->setValidator(new QRegularExpressionValidator(
        QRegularExpression(decimals ? QStringLiteral("[0-9.,]*") : QStringLiteral("[0-9]*")), m_field));
    m_field->setText(decimals ? formatNumberForInput(holder.number()) : holder.value());
    fieldLine->addWidget(m_field);
    if (!texts.suffix.isEmpty())
        fieldLine->addWidget(plainTextLabel(texts.suffix, box));
    boxLayout->addLayout(fieldLine);
    m_error = reminderErrorLabel(box);
    m_error->setObjectName(objectName + QStringLiteral("Error"));
    boxLayout->addWidget(m_error);
    layout->addWidget(settingsRow(icon, texts.title, texts.description, box, this));

    m_debounce.setSingleShot(true);
    m_debounce.setInterval(kDebounceMs);
    // The text is parsed again when the timer fires, and an invalid one is passed over here
    // without touching the error label.
    connect(&m_debounce, &QTimer::timeout, this, [this] {
        if (const std::optional<QString> value = parsed(m_field->text()))
            save(*value);
    });
    // textEdited reports typing but not setText, so the texts this class puts into the field
    // itself do not start a save.
    connect(m_field, &QLineEdit::textEdited, this, &NumberPreferenceRow::onEdited);
    connect(m_field, &QLineEdit::editingFinished, this, &NumberPreferenceRow::commit);
    // A field with focus is left alone so that a stored value does not replace what the user is
    // typing. Equal text is not set again, since setText would move the cursor and clear the undo
    // history.
    connect(&holder, &LocalPreference::valueChanged, this, [this] {
        if (m_field->hasFocus())
            return;
        const QString shown = m_decimals ? formatNumberForInput(m_holder.number()) : m_holder.value();
        if (m_field->text() != shown)
            m_field->setText(shown);
    });
}

QString NumberPreferenceRow::error() const
{
    // isVisible() is true only if the parents are visible too, so this answers with an empty
    // string while the row is not on screen, even if the label holds an error.
    return m_error->isVisible() ? m_error->text() : QString();
}

// Has three outcomes: none for invalid text, an empty string for a cleared field, which is a valid
// value to save, and otherwise the number in one normal form. With decimals "7,50" gives "7.5" and
// "100.5" gives none; without them "007" gives "7", and a number too large for qlonglong gives
// none.
std::optional<QString> NumberPreferenceRow::parsed(const QString& text) const
{
    QString normalised = text.trimmed();
    if (m_decimals)
        normalised.replace(u',', u'.');
    if (normalised.isEmpty())
        return QString();
    bool ok = false;
    if (m_decimals) {
        const double value = normalised.toDouble(&ok);
        if (!ok || value < 0 || value > 100)
            return std::nullopt;
        return formatNumberForInput(value);
    }
    const qlonglong value = normalised.toLongLong(&ok);
    if (!ok || value < 0)
        return std::nullopt;
    return QString::number(value);
}

void NumberPreferenceRow::onEdited()
{
    // Stopped before the check, so an invalid text also cancels the save that an earlier edit had
    // scheduled. In a decimal field, typing "12" starts the timer and going on to "120" stops it:
    // "12" is not saved on the way.
    m_debounce.stop();
    const bool valid = parsed(m_field->text()).has_value();
    setError(m_error, valid ? QString() : AppStrings::of(this)(commonTexts::invalidNumber));
    if (valid)
        m_debounce.start();
}

void NumberPreferenceRow::commit()
{
    // Stopping the timer keeps a pending pause from saving the same text a second time after this
    // commit.
    m_debounce.stop();
    const std::optional<QString> value = parsed(m_field->text());
    setError(m_error, value ? QString() : AppStrings::of(this)(commonTexts::invalidNumber));
    if (value)
        save(*value);
}

void NumberPreferenceRow::save(QString value)
{
    // Taken before the save starts, as this is what the field goes back to if the save fails.
    const QString previous = m_holder.value();
    // The save runs as a task and may outlast both objects. The QPointers turn null when either is
    // destroyed, where the plain members would dangle.
    QPointer<LocalPreference> target(&m_holder);
    QPointer<SettingsSaveStatusNotifier> status(&m_status);
    const auto ticket = m_guard.ticket();
    startOwnedTask(this, QStringLiteral("numberPreferenceSave"), [this, ticket, target, status, value, previous]() -> QCoro::Task<void> {
        if (!status)
            co_return;
        // Named, not a temporary of the co_await expression: g++ 12 may destroy those twice.
        SettingsSaveStatusNotifier::Action action = [target, value]() -> QCoro::Task<void> {
            // Tested inside the action, so the check holds at the time the action runs and not
            // just when it was made. Throwing makes a vanished preference count as a failed save.
            if (!target)
                throw StateError(QStringLiteral("Could not save invoice preference"));
            co_await target->save(value);
        };
        const bool saved = co_await status->run(std::move(action));
        // The ticket is tested before m_field is used, because the row may have gone during the
        // wait. A previous "7.5" comes back as "7.5"; an empty previous value does not convert to
        // a number, and so the decimal field is emptied.
        if (!saved && ticket) {
            bool ok = false;
            const double number = previous.toDouble(&ok);
            m_field->setText(m_decimals ? formatNumberForInput(ok ? std::optional(number) : std::nullopt) : previous);
        }
    });
}

// Sets up the timer and the listeners first and then draws once. Later redraws come from the
// providers, from save() and from the history toggle. The days being typed live in m_daysText and
// m_daysError, outside the widgets, so that they outlast a redraw.
OverdueInvoiceRemindersBlock::OverdueInvoiceRemindersBlock(ProviderContainer& account, QWidget* parent)
    : QWidget(parent), m_account(account)
{
    setObjectName(QStringLiteral("overdueInvoiceReminders"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(kDebounceMs);
    connect(&m_debounce, &QTimer::timeout, this, &OverdueInvoiceRemindersBlock::commitDays);
    // Settings read before (the section shown again, its language changed) show their days at once.
    if (const std::optional<InvoiceReminderSettings> settings = current())
        m_daysText = QString::number(settings->overdueDays);
    // Queued, so the redraw runs from the event loop once the current notification has returned,
    // not in the midst of it. With the block as context object, a call still pending when the
    // block is destroyed is dropped.
    const auto queue = [this] { QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection); };
    m_subscriptions.push_back(m_account.listen(invoiceReminderSettingsProvider, [this, queue] {
        // An invalid entry, marked by m_daysError, and one still waiting for the timer count as
        // typing too: neither is in the settings yet, and replacing the text would lose it.
        const std::optional<InvoiceReminderSettings> settings = current();
        // New settings show their days unless the user is typing or a save is running.
        if (settings && !(m_days && m_days->hasFocus()) && !m_saving && m_daysError.isEmpty() && !m_debounce.isActive())
            m_daysText = QString::number(settings->overdueDays);
        queue();
    }));
    m_subscriptions.push_back(m_account.listen(invoiceReminderAttemptsProvider, queue));
    rebuild();
}

OverdueInvoiceRemindersBlock::~OverdueInvoiceRemindersBlock() = default;

// Passes the provider's value through newest() of the saves, so the block works with that answer
// and not with the raw state. Gives none while the provider has no value.
std::optional<InvoiceReminderSettings> OverdueInvoiceRemindersBlock::current() const
{
    const auto& state = m_account.read(invoiceReminderSettingsProvider);
    if (!state.hasValue())
        return std::nullopt;
    return m_account.read(invoiceReminderSavesProvider)->newest(state.value());
}

namespace {

// A muted line under the block, named for the screens that look for it.
void addNote(QVBoxLayout* layout, QWidget* frame, const QString& text, const char* name)
{
    QLabel* label = settingsMutedLabel(text, frame);
    label->setObjectName(QString::fromLatin1(name));
    layout->addWidget(label);
}

// The thin bar shown while the settings or the attempts load.
QProgressBar* thinBusyBar(QWidget* frame)
{
    auto* bar = new QProgressBar(frame);
    // An empty range of 0 to 0 makes QProgressBar show a moving busy indicator without a
    // percentage.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setMaximumHeight(4);
    return bar;
}

} // namespace

void OverdueInvoiceRemindersBlock::rebuild()
{
    // A redraw replaces the days field as well, which would take the cursor and the typed text
    // from the user. While that field has focus the body therefore stays as it is.
    if (m_days && m_days->hasFocus())
        return;
    QVBoxLayout* column = replaceSettingsBody(this, m_body);
    // The field belonged to the body just replaced. Cleared before the early returns below, so
    // m_days is null whenever the new body has no days field; addControls sets it again if
    // reminders are on.
    m_days = nullptr;
    const AppStrings& s = AppStrings::of(this);
    const auto& state = m_account.read(invoiceReminderSettingsProvider);
    auto* frame = new QWidget(m_body);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(16, 12, 16, 12);
    column->addWidget(frame);
    // Wraps: the Bulgarian title alone is wider than a narrow window's section.
    auto* title = wrappedTextLabel(s(kRemindersTitle), frame);
    QFont f = title->font();
    f.setWeight(QFont::Medium);
    title->setFont(f);
    // The error is tested before the value, so a failed read shows the retry line even if the
    // state still carries older settings.
    if (state.hasError()) {
        frameLayout->addWidget(title);
        auto* line = new QHBoxLayout;
        QLabel* text = settingsMutedLabel(s({"Reminder settings are unavailable. Refresh to try again.",
                                             "Настройките за напомняния са недостъпни. Обновете, за да опитате отново."}), frame);
        text->setObjectName(QStringLiteral("remindersUnavailable"));
        line->addWidget(text, 1);
        auto* retry = variantButton(QStringLiteral("remindersRetry"), s({"Retry", "Опитай отново"}), "text", frame);
        // Invalidating the provider is enough: the listener from the constructor redraws the block
        // when the state changes.
        connect(retry, &QPushButton::clicked, this, [this] { m_account.invalidate(invoiceReminderSettingsProvider); });
        line->addWidget(retry);
        frameLayout->addLayout(line);
        return;
    }
    if (!state.hasValue()) {
        frameLayout->addWidget(title);
        frameLayout->addWidget(thinBusyBar(frame));
        return;
    }
    // The hasValue() check above is what allows current() to be dereferenced here.
    const InvoiceReminderSettings settings = *current();
    addControls(frame, frameLayout, title, settings);
    addHistory(frame, frameLayout);
}

// The switch with its explanation and, while on, the delay in days; the notes on the service, the
// sender and who may edit; while on, whether supporting documents go with a reminder.
void OverdueInvoiceRemindersBlock::addControls(QWidget* frame, QVBoxLayout* frameLayout, QLabel* title,
    const InvoiceReminderSettings& settings)
{
    const AppStrings& s = AppStrings::of(this);
    // Off during a save, so the redraw at its start shows the controls disabled and the redraw at
    // its end enables them again.
    const bool controlsEnabled = settings.canEdit && !m_saving;
    const bool canSwitchOn = settings.canEdit && settings.workerReady && settings.gmailReady;

    auto* row = new QHBoxLayout;
    row->addWidget(settingsIconLabel(materialIcon::notifications, 22, themeOf(this).scheme.primary, frame));
    auto* texts = new QVBoxLayout;
    texts->addWidget(title);
    texts->addWidget(settingsMutedLabel(s({"Runs while the app is closed, after the chosen delay from both issuance and due date. One reminder per unpaid episode, at least 7 days apart. Only invoices due after enabling are included. Maximum 10 attempts per company in 24 hours.",
                                           "Работи и при затворено приложение след избрания брой дни от издаването и падежа. Едно напомняне за период с непогасен остатък, през поне 7 дни. Включват се само фактури с падеж след включването. Максимум 10 опита за фирмата за 24 часа."}),
        frame));
    row->addLayout(texts, 1);
    if (settings.enabled) {
        auto* daysBox = new QVBoxLayout;
        daysBox->addWidget(plainTextLabel(s({"Days", "Дни"}), frame));
        // Filled from m_daysText and not from the settings, so an unsaved entry and its error
        // below come through a redraw unchanged.
        m_days = new QLineEdit(m_daysText, frame);
        m_days->setObjectName(QStringLiteral("reminderDays"));
        m_days->setFixedWidth(88);
        m_days->setAlignment(Qt::AlignRight);
        // Keeps out anything but digits; the range of 1 to 365 is checked in onDaysEdited and
        // commitDays. An empty field or "999" can be typed, but it is not saved.
        m_days->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_days));
        m_days->setEnabled(controlsEnabled);
        connect(m_days, &QLineEdit::textEdited, this, &OverdueInvoiceRemindersBlock::onDaysEdited);
        connect(m_days, &QLineEdit::editingFinished, this, &OverdueInvoiceRemindersBlock::commitDays);
        daysBox->addWidget(m_days);
        QLabel* daysError = reminderErrorLabel(frame);
        daysError->setObjectName(QStringLiteral("reminderDaysError"));
        setError(daysError, m_daysError);
        daysBox->addWidget(daysError);
        row->addLayout(daysBox);
    }
    auto* toggle = new QCheckBox(frame);
    toggle->setObjectName(QStringLiteral("remindersSwitch"));
    toggle->setChecked(settings.enabled);
    // Switching off is always possible for an editor; switching on needs the scheduler and Gmail.
    toggle->setEnabled(controlsEnabled && (settings.enabled || canSwitchOn));
    // clicked is emitted for the user's action but not for setChecked, so drawing the switch does
    // not start a save. The lambda holds a copy of the settings this switch was drawn from, and
    // just the changed field is passed on.
    connect(toggle, &QCheckBox::clicked, this, [this, settings](bool on) { save(settings, on, std::nullopt, std::nullopt); });
    row->addWidget(toggle);
    frameLayout->addLayout(row);

    const auto note = [&](const QString& text, const char* name) { addNote(frameLayout, frame, text, name); };
    note(settings.workerReady ? s({"Automatic reminder service is ready.", "Услугата за автоматични напомняния е готова."})
                              : s({"Automatic reminder service is unavailable. Enabling is blocked; existing settings are retained.",
                                    "Услугата за автоматични напомняния е недостъпна. Включването е блокирано; текущите настройки са запазени."}),
        "remindersWorkerNote");
    note(settings.gmailReady ? s({"Sender", "Изпращач"}) + QStringLiteral(": ") + settings.senderEmail.value_or(QString())
                             : s({"Connect Gmail before enabling reminders.", "Свържете Gmail, преди да включите напомнянията."}),
        "remindersSenderNote");
    if (!settings.canEdit)
        note(s({"An owner or administrator manages reminders for the company.", "Собственик или администратор управлява напомнянията за фирмата."}),
            "remindersEditNote");
    if (settings.enabled) {
        auto* attachments = new QCheckBox(frame);
        attachments->setObjectName(QStringLiteral("remindersAttachments"));
        attachments->setChecked(settings.includeAttachments);
        attachments->setEnabled(controlsEnabled);
        connect(attachments, &QCheckBox::clicked, this, [this, settings](bool on) { save(settings, std::nullopt, on, std::nullopt); });
        // Its words wrap: in Bulgarian they are wider than the section at the window's least width.
        frameLayout->addWidget(new WrappedCheck(attachments,
            s({"Include invoice and work-order supporting documents",
                "Включване на допълнителните документи към фактурата и транспортната заявка"}),
            frame));
    }
}

// The recent attempts behind a toggle, collapsed at first; open, a refresh and the attempts or why
// there are none.
void OverdueInvoiceRemindersBlock::addHistory(QWidget* frame, QVBoxLayout* frameLayout)
{
    const AppStrings& s = AppStrings::of(this);
    const auto note = [&](const QString& text, const char* name) { addNote(frameLayout, frame, text, name); };
    auto* history = new QToolButton(frame);
    history->setObjectName(QStringLiteral("remindersHistoryToggle"));
    history->setText(s({"Recent reminder activity", "Последни напомняния"}));
    history->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    history->setArrowType(m_historyOpen ? Qt::DownArrow : Qt::RightArrow);
    history->setAutoRaise(true);
    // The open state is a member because a redraw creates a new button; the arrow and the list
    // follow from it.
    connect(history, &QToolButton::clicked, this, [this] {
        m_historyOpen = !m_historyOpen;
        rebuild();
    });
    frameLayout->addWidget(history);
    if (!m_historyOpen)
        return;
    auto* refresh = variantButton(QStringLiteral("remindersRefresh"), s({"Refresh", "Обнови"}), "text", frame);
    refresh->setIcon(materialIconOf(materialIcon::refresh, themeOf(this).scheme.primary, 18));
    // Settings and attempts are read again together, so the notes above and the list below are
    // refreshed by the same click. The redraw comes through the listeners.
    connect(refresh, &QPushButton::clicked, this, [this] {
        m_account.invalidate(invoiceReminderSettingsProvider);
        m_account.invalidate(invoiceReminderAttemptsProvider);
    });
    frameLayout->addWidget(refresh, 0, Qt::AlignRight);
    const auto& attempts = m_account.read(invoiceReminderAttemptsProvider);
    if (attempts.hasError()) {
        note(s({"Reminder history is unavailable.", "Историята на напомнянията е недостъпна."}), "remindersHistoryError");
    } else if (!attempts.hasValue()) {
        frameLayout->addWidget(thinBusyBar(frame));
    } else if (attempts.value().isEmpty()) {
        note(s({"No reminder attempts yet.", "Все още няма опити за напомняне."}), "remindersHistoryEmpty");
    } else {
        for (const InvoiceReminderAttempt& attempt : attempts.value()) {
            // An attempt without a sent time is listed under the day it was created.
            const Instant when = attempt.sentAt.value_or(attempt.createdAt);
            auto* item = plainTextLabel(attempt.invoiceNumber + u'\n' + reminderAttemptStatusLabel(attempt.status, s.language())
                    + QStringLiteral(" · ") + sofiaCalendarDay(when).toString(QStringLiteral("dd.MM.yyyy")),
                frame);
            item->setObjectName(QStringLiteral("reminderAttempt"));
            frameLayout->addWidget(item);
        }
    }
    QLabel* hint = settingsMutedLabel(s({"If delivery is uncertain, check Gmail Sent before sending manually. Automatic retries stop to prevent duplicates.",
                                         "При неясен резултат проверете „Изпратени“ в Gmail, преди да изпратите ръчно. Автоматичните повторни опити спират, за да няма дублиране."}),
        frame);
    QFont small = hint->font();
    small = scaledBy(small, 0.85);
    hint->setFont(small);
    frameLayout->addWidget(hint);
}

// Runs on typing. It stores the text and its error so that a redraw can restore them, and starts
// the timer for a valid number only: "1" and "365" pass, while "0", "366" and an empty field show
// the error.
void OverdueInvoiceRemindersBlock::onDaysEdited()
{
    m_debounce.stop();
    m_daysText = m_days ? m_days->text() : QString();
    bool ok = false;
    const int days = m_daysText.trimmed().toInt(&ok);
    m_daysError = ok && days >= 1 && days <= 365 ? QString() : AppStrings::of(this)(kInvalidDays);
    // The label is looked up by its object name, as it is replaced with the body and no member
    // points to it.
    if (auto* label = findChild<QLabel*>(QStringLiteral("reminderDaysError")))
        setError(label, m_daysError);
    if (m_daysError.isEmpty())
        m_debounce.start();
}

// Reached from the timer, from the end of editing and from the end of a save. It checks everything
// again, because the settings may have changed or gone since the text was typed.
void OverdueInvoiceRemindersBlock::commitDays()
{
    m_debounce.stop();
    // Two saves must not overlap, so the request is only noted here; the running save picks the
    // note up when it ends.
    if (m_saving) {
        m_commitAfterSave = true;
        return;
    }
    const std::optional<InvoiceReminderSettings> settings = current();
    if (!settings || !settings->enabled || !settings->canEdit)
        return;
    // The end of a save puts the stored days into m_daysText, but a field that had focus was not
    // redrawn and still shows the typed ones. The field's own text therefore wins.
    if (m_days)
        m_daysText = m_days->text();
    bool ok = false;
    const int days = m_daysText.trimmed().toInt(&ok);
    if (!ok || days < 1 || days > 365) {
        m_daysError = AppStrings::of(this)(kInvalidDays);
        if (auto* label = findChild<QLabel*>(QStringLiteral("reminderDaysError")))
            setError(label, m_daysError);
        return;
    }
    m_daysError.clear();
    if (auto* label = findChild<QLabel*>(QStringLiteral("reminderDaysError")))
        setError(label, m_daysError);
    // Numbers are compared, not texts: with 30 stored, "030" starts no save.
    if (days != settings->overdueDays)
        save(*settings, std::nullopt, std::nullopt, days);
}

// Sends one change based on the settings the caller acted on; an empty optional marks a field the
// caller did not touch. While another save runs the call does nothing.
void OverdueInvoiceRemindersBlock::save(const InvoiceReminderSettings& from, std::optional<bool> enabled,
    std::optional<bool> includeAttachments, std::optional<int> overdueDays)
{
    if (m_saving)
        return;
    m_debounce.stop();
    // Set before rebuild(), which draws the controls disabled from it. It stays set until the task
    // below ends with the block still alive.
    m_saving = true;
    rebuild();
    InvoiceReminderChange change{enabled, includeAttachments, overdueDays,
        AppStrings::of(this).language() == Language::bulgarian ? QStringLiteral("bg") : QStringLiteral("en")};
    // Kept by the save and its retries: a retry from the status chip may come after this block
    // (and the account's repository) is gone.
    std::shared_ptr<InvoiceReminderSaves> saves = m_account.read(invoiceReminderSavesProvider);
    SettingsSaveStatusNotifier* status = &m_account.read(settingsSaveStatusNotifierProvider);
    const auto ticket = m_guard.ticket();
    // Kept as a pointer beside the lifetime ticket because the action must not reach the account
    // through this block. It is used only after accountAlive has been tested.
    ProviderContainer* account = &m_account;
    const AsyncGuard::Ticket accountAlive = m_account.lifetimeTicket();
    // Looked up now, while the block exists: the action may throw this text later, when there is
    // no widget left to ask for the language.
    const QString failed = AppStrings::of(this)({"Could not save reminder settings. Refresh and check the scheduler and Gmail connection.",
        "Настройките не бяха запазени. Обновете и проверете автоматичната услуга и връзката с Gmail."});
    startOwnedTask(this, QStringLiteral("reminderSave"),
        [this, ticket, account, accountAlive, saves, status, from, change, failed]() -> QCoro::Task<void> {
            // The account takes the stored settings the save answers with, and reads them again
            // after a refusal, also when this block went during the save (its screen closed):
            // another screen of the account would otherwise show the old ones.
            SettingsSaveStatusNotifier::Action action = [account, accountAlive, saves, from, change, failed]() -> QCoro::Task<void> {
                // Stays empty if the save throws. The exception ends in the catch, so that the
                // account is brought up to date after a refusal as well; the failure is raised
                // again further down.
                std::optional<InvoiceReminderSettings> stored;
                try {
                    stored = co_await saves->save(from, change);
                } catch (...) {
                }
                if (accountAlive) {
                    // Either call notifies the block's own listener. m_saving is still true then,
                    // so the listener leaves the days text alone and the end of the task sets it.
                    if (stored)
                        account->set(invoiceReminderSettingsProvider, AsyncValue<InvoiceReminderSettings>::data(*stored));
                    else
                        account->invalidate(invoiceReminderSettingsProvider);
                    account->invalidate(invoiceReminderAttemptsProvider);
                }
                // Comes after the account's update, since throwing earlier would skip it. The
                // exception tells run() that the save failed, with the text prepared above.
                if (!stored)
                    throw StateError(failed);
            };
            const bool saved = co_await status->run(std::move(action));
            // The block may be gone after the wait; members are used only below this line.
            if (!ticket)
                co_return;
            // Cleared before the redraw, which would otherwise draw the controls disabled, and
            // before commitDays(), which would otherwise just note the request again.
            m_saving = false;
            // The stored days; after a refusal those known until the read again comes.
            m_daysText = QString::number(current().value_or(saves->newest(from)).overdueDays);
            // Redraws before the noted commit is taken up. The exchange stands first in the
            // condition below, so the note is cleared after a refused save too and does not
            // trigger a commit after some later one.
            rebuild();
            // Days typed while this save ran go next, from its answer; after a refusal they wait
            // for the user's next commit.
            if (std::exchange(m_commitAfterSave, false) && saved)
                commitDays();
        });
}

} // namespace quorvane
