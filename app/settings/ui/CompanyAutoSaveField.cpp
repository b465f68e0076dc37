#include "settings/ui/CompanyAutoSaveField.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FailureText.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/ThemeAccess.h"
#include "settings/ui/SettingsWidgets.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QToolButton>

#include <algorithm>

namespace quorvane {

namespace {

// With its clear button the field still fits a narrow window's contact card (406 px of section
// less the card's and the row's margins).
constexpr int kLeastWidth = 200;

} // namespace

CompanyAutoSaveField::CompanyAutoSaveField(const QString& objectName, char16_t icon, CompanyAutoSaveTexts texts, Clock& clock,
    Save save, QWidget* parent)
    : QWidget(parent), m_texts(texts), m_clock(clock), m_save(std::move(save)), m_glyph(icon)
{
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    m_field = new QLineEdit(this);
    m_field->setObjectName(objectName);
    m_icon = m_field->addAction(materialIconOf(m_glyph, themeOf(this).scheme.onSurfaceVariant, 18), QLineEdit::LeadingPosition);
    line->addWidget(m_field, 1);
    m_busy = new QProgressBar(this);
    m_busy->setObjectName(objectName + QStringLiteral("Saving"));
    m_busy->setRange(0, 0);
    m_busy->setTextVisible(false);
    m_busy->setFixedSize(24, 4);
    line->addWidget(m_busy);
    const AppTheme& theme = themeOf(this);
    m_pending = settingsIconLabel(materialIcon::schedule, 18, theme.scheme.onSurfaceVariant, this);
    m_pending->setObjectName(objectName + QStringLiteral("Pending"));
    line->addWidget(m_pending);
    m_clear = iconToolButton(objectName + QStringLiteral("Clear"), materialIcon::close, theme.scheme.onSurfaceVariant,
        QString(), this);
    line->addWidget(m_clear);
    connect(m_field, &QLineEdit::textEdited, this, [this] { edited(); });
    connect(m_clear, &QToolButton::clicked, this, [this] {
        m_field->clear();
        edited();
    });
    retranslate();
    refreshEnd();
}

void CompanyAutoSaveField::setStored(const QString& stored, bool editable)
{
    m_stored = stored;
    m_editable = editable;
    // A user who typed keeps the text; the comparison follows the new stored value.
    if (!m_dirty && !m_saving)
        m_field->setText(stored);
    m_dirty = m_field->text() != m_stored;
    if (!m_dirty)
        m_pause.cancel();
    m_field->setEnabled(editable);
    m_clear->setEnabled(editable);
    retranslate();
    refreshEnd();
}

void CompanyAutoSaveField::edited()
{
    m_dirty = m_field->text() != m_stored;
    m_pause.cancel();
    if (m_dirty)
        m_pause = m_clock.startTimer(kPause, [this] { startOwnedTask(this, QStringLiteral("companyFieldSave"), [this] { return save(); }); });
    refreshEnd();
}

QCoro::Task<void> CompanyAutoSaveField::save()
{
    // A pause that ends while the last save still runs is picked up when that one ends. A hidden
    // field belongs to a profile that is being read again: its text stays pending.
    if (m_saving || !m_editable || isHidden())
        co_return;
    const QString value = m_field->text();
    if (value == m_stored)
        co_return;
    QPointer<CompanyAutoSaveField> self(this);
    m_saving = true;
    refreshEnd();
    std::exception_ptr failure;
    try {
        auto task = m_save(value);
        co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    m_saving = false;
    MessageHost* host = MessageHost::of(this);
    if (!failure) {
        m_stored = value;
        if (host)
            host->showMessage(AppStrings::of(this)(m_texts.saved), MessageHost::Tone::primary, std::chrono::seconds(1));
    } else if (host) {
        host->showMessage(AppStrings::of(this)(m_texts.failed) + failureText(failure), MessageHost::Tone::error);
    }
    // A refused text stays pending until the next edit (no retry loop); text typed while the save
    // ran had its pause end unheard, so it gets a new one.
    m_dirty = m_field->text() != m_stored;
    if (m_dirty && m_field->text() != value && !m_pause.isPending())
        m_pause = m_clock.startTimer(kPause, [this] { startOwnedTask(this, QStringLiteral("companyFieldSave"), [this] { return save(); }); });
    refreshEnd();
}

void CompanyAutoSaveField::refreshEnd()
{
    m_busy->setVisible(m_saving);
    m_pending->setVisible(!m_saving && m_dirty);
    m_clear->setVisible(!m_saving && !m_dirty && !m_field->text().isEmpty());
}

void CompanyAutoSaveField::retranslate()
{
    const AppStrings& strings = AppStrings::of(this);
    m_field->setPlaceholderText(m_editable ? strings(m_texts.hint) : QString());
    m_clear->setToolTip(strings({"Clear field", "Изчисти полето"}));
    // Wide enough for its whole hint (a Bulgarian one is longer than the field's usual width): the
    // field's own hint room of 17 characters less those characters, the hint, and the cursor.
    const QFontMetrics metrics = m_field->fontMetrics();
    const int chrome = m_field->sizeHint().width() - 17 * metrics.horizontalAdvance(QLatin1Char('x'));
    m_field->setMinimumWidth(std::max(kLeastWidth, chrome + metrics.horizontalAdvance(m_field->placeholderText()) + 6));
}

void CompanyAutoSaveField::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    // The field outlives the view's rebuilds, theme changes included: its icon takes the new colour.
    if (event->type() == QEvent::PaletteChange)
        m_icon->setIcon(materialIconOf(m_glyph, themeOf(this).scheme.onSurfaceVariant, 18));
}

} // namespace quorvane
