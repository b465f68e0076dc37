/*
 * Builds the widgets that settings pages are put together from: labels, cards, a header, titled
 * groups and rows whose control drops below the texts when space is short. What the functions
 * return belongs to the parent passed in. A header given a notifier carries a chip, which repaints
 * on the notifier's state changes and sends a retry click back to it. To swap a page, call
 * replaceSettingsBody, fill the column it returns, then call showSettingsBody.
 */
#include "settings/ui/SettingsWidgets.h"

#include "core/runtime/BackgroundTask.h"
#include "core/shell/AppStrings.h"
#include "core/ui/Dividers.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "settings/data/SettingsSaveStatusNotifier.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

namespace quorvane {

// Without a default label a compiler can warn about a section that has no icon here; the return
// after the switch serves values outside the listed ones.
char16_t settingsSectionIcon(SettingsSection section)
{
    switch (section) {
    case SettingsSection::overview: return materialIcon::dashboard;
    case SettingsSection::personal: return materialIcon::personOutline;
    case SettingsSection::company: return materialIcon::business;
    case SettingsSection::billing: return materialIcon::payments;
    case SettingsSection::team: return materialIcon::people;
    case SettingsSection::general: return materialIcon::settings;
    case SettingsSection::invoicing: return materialIcon::receiptLong;
    case SettingsSection::operations: return materialIcon::localShipping;
    case SettingsSection::audit: return materialIcon::history;
    case SettingsSection::companyVerification: return materialIcon::checkCircle;
    }
    return materialIcon::settings;
}

QFrame* settingsCard(QWidget* parent, const QString& objectName)
{
    auto* card = new QFrame(parent);
    // Style sheet selectors can match this dynamic property. It is set before the card is first
    // shown, because changing it later would need the style to be applied again.
    card->setProperty("card", true);
    if (!objectName.isEmpty())
        card->setObjectName(objectName);
    return card;
}

QLabel* settingsTitleLabel(const QString& text, int pixelSize, QWidget* parent)
{
    auto* label = plainTextLabel(text, parent);
    // Starts from a copy of the label's own font, so the family stays and only size and weight
    // change.
    QFont f = label->font();
    f.setPixelSize(pixelSize);
    f.setBold(true);
    label->setFont(f);
    label->setWordWrap(true);
    return label;
}

QLabel* settingsMutedLabel(const QString& text, QWidget* parent)
{
    auto* label = plainTextLabel(text, parent);
    label->setWordWrap(true);
    // The colour is read from the parent's theme once, so it stays as it is until the label is
    // built again.
    label->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(themeOf(parent).scheme.onSurfaceVariant)));
    return label;
}

QLabel* settingsIconLabel(char16_t glyph, int size, const QColor& color, QWidget* parent)
{
    auto* label = plainTextLabel(QString(QChar(glyph)), parent);
    label->setFont(materialIconFont(size));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(color)));
    // The square box leaves room around the glyph: size 22 gives 30 by 30, so icons of one size
    // line up whatever their shape.
    label->setFixedSize(size + 8, size + 8);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// The chip keeps a reference to the notifier, which must therefore outlive it. Both connections
// use the chip as context, so they end when it is destroyed.
SettingsSaveStatusChip::SettingsSaveStatusChip(SettingsSaveStatusNotifier& notifier, QWidget* parent)
    : QFrame(parent), m_notifier(notifier)
{
    setObjectName(QStringLiteral("settingsSaveStatusChip"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_label = plainTextLabel(this);
    m_label->setObjectName(QStringLiteral("settingsSaveStatusLabel"));
    m_label->setTextInteractionFlags(Qt::NoTextInteraction);
    layout->addWidget(m_label);
    auto* retry = new QPushButton(this);
    retry->setObjectName(QStringLiteral("settingsSaveRetry"));
    retry->setProperty("variant", "text");
    layout->addWidget(retry);
    connect(retry, &QPushButton::clicked, this, [this] {
        startOwnedTask(&m_notifier, QStringLiteral("settingsSaveRetry"), [this] { return m_notifier.retry(); });
    });
    connect(&notifier, &SettingsSaveStatusNotifier::stateChanged, this, [this] { refresh(); });
    // The signal reports later changes only; this first call sets the starting visibility and
    // gives the retry button its text.
    refresh();
}

void SettingsSaveStatusChip::refresh()
{
    const AppStrings& strings = AppStrings::of(this);
    const AppTheme& theme = themeOf(this);
    // Found by object name, so the name must stay the same as in the constructor; the result is
    // used without a null check.
    auto* retry = findChild<QPushButton*>(QStringLiteral("settingsSaveRetry"));
    const SettingsSavePhase phase = m_notifier.state().phase;
    // Label and button are never shown together, and in any phase other than these three both are
    // hidden. The label then keeps its last text, unseen.
    m_label->setVisible(phase == SettingsSavePhase::saving || phase == SettingsSavePhase::saved);
    retry->setVisible(phase == SettingsSavePhase::error);
    m_label->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(cssColor(theme.scheme.primary)));
    if (phase == SettingsSavePhase::saving)
        m_label->setText(strings({"Saving", "Запазване"}));
    else if (phase == SettingsSavePhase::saved)
        m_label->setText(QString(QChar(0x2713)) + QLatin1Char(' ') + strings({"Saved", "Запазено"}));
    // Text and colour are set on each refresh, so a changed language or theme is picked up with
    // the next state change.
    retry->setText(strings({"Couldn't save · Retry", "Неуспешно запазване · Опитай пак"}));
    retry->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(theme.scheme.error)));
}

SettingsSectionHeader::SettingsSectionHeader(const QString& title, const QString& description,
    SettingsSaveStatusNotifier* status, QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("settingsSectionHeader"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 16, 24, 12);
    auto* line = new QHBoxLayout;
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    // An empty title adds no label, so the description moves up to the top of the header.
    if (!title.isEmpty())
        texts->addWidget(settingsTitleLabel(title, 20, this));
    texts->addWidget(settingsMutedLabel(description, this));
    // The stretch gives the texts all spare width, which pushes the chip to the right edge.
    line->addLayout(texts, 1);
    if (status)
        line->addWidget(new SettingsSaveStatusChip(*status, this), 0, Qt::AlignTop);
    outer->addLayout(line);
    outer->addWidget(horizontalRule(this, themeOf(this).scheme.outlineVariant));
}

SettingsGroupBlock::SettingsGroupBlock(const QString& title, const QString& anchor, QWidget* parent) : QWidget(parent)
{
    // The anchor becomes part of the object name, for example "language" gives "anchor-language",
    // so a group can be found by name.
    setObjectName(QStringLiteral("anchor-") + anchor);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(settingsTitleLabel(title.toUpper(), 13, this));
    QFrame* card = settingsCard(this);
    m_rows = new QVBoxLayout(card);
    m_rows->setContentsMargins(0, 4, 0, 4);
    layout->addWidget(card);
}

// The host must already have a layout. The caller's pointer is updated to the new body, and a null
// pointer on the first call just skips the removal.
QVBoxLayout* replaceSettingsBody(QWidget* host, QWidget*& body)
{
    if (body) {
        body->hide();
        body->setParent(nullptr);
        // Deferred deletion lets a handler of a widget inside the old body call this: the sender
        // stays alive until its signal has been handled.
        body->deleteLater();
    }
    body = new QWidget(host);
    // The new body is appended, so it takes the old one's place only when that was the last item
    // in the host's layout.
    host->layout()->addWidget(body);
    body->show();
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    return column;
}

void showSettingsBody(QWidget* body)
{
    if (!body)
        return;
    // Direct children are enough, since showing a widget also shows its descendants that were not
    // hidden on purpose. Widgets in nested layouts are direct children of the body too.
    for (QWidget* child : body->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!child->isWindow() && !(child->isHidden() && child->testAttribute(Qt::WA_WState_ExplicitShowHide)))
            child->show();
}

namespace {
// From 620 wide one line (icon, texts, control); narrower, the control goes below the texts,
// aligned left, so nothing is cut on a narrow window.
class ResponsiveRow : public QWidget {
public:
    static constexpr int kOneLineWidth = 620;
    explicit ResponsiveRow(QWidget* parent) : QWidget(parent)
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(16, 12, 16, 12);
        m_line = new QHBoxLayout;
        m_below = new QHBoxLayout;
        // The stretch stays behind the control, which is inserted at index 0, and so keeps it at
        // the left.
        m_below->addStretch(1);
        column->addLayout(m_line);
        column->addLayout(m_below);
    }
    QHBoxLayout* line() const { return m_line; }
    void setTrailing(QWidget* trailing)
    {
        m_trailing = trailing;
        trailing->setParent(this);
        place();
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        place();
    }

private:
    // Moves the control between the two layouts when the width crosses the limit: 620 puts it on
    // the line, 619 below. A row without a control does nothing here.
    void place()
    {
        if (!m_trailing)
            return;
        const bool oneLine = width() >= kOneLineWidth;
        // Leaves early while the form is unchanged. This also ends the round in which
        // updateGeometry() causes a new layout, a resize and another call.
        if (m_placed && *m_placed == oneLine)
            return;
        m_placed = oneLine;
        // Removing a widget from a layout that does not hold it has no effect, so the previous
        // form need not be known.
        m_line->removeWidget(m_trailing);
        m_below->removeWidget(m_trailing);
        if (oneLine) {
            m_line->addWidget(m_trailing);
        } else {
            m_below->insertWidget(0, m_trailing);
        }
        m_trailing->show();
        // The height the row asked for in its other form is stale now: one line is lower.
        updateGeometry();
    }

    QHBoxLayout* m_line;
    QHBoxLayout* m_below;
    QWidget* m_trailing = nullptr;
    // Empty until the first placement, so that one is always carried out.
    std::optional<bool> m_placed;
};
} // namespace

QWidget* settingsRow(char16_t icon, const QString& title, const QString& description, QWidget* trailing, QWidget* parent)
{
    auto* row = new ResponsiveRow(parent);
    QHBoxLayout* layout = row->line();
    QLabel* iconLabel = settingsIconLabel(icon, 22, themeOf(parent).scheme.primary, row);
    iconLabel->setObjectName(QStringLiteral("settingsRowIcon"));
    layout->addWidget(iconLabel);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* titleLabel = plainTextLabel(title, row);
    titleLabel->setWordWrap(true);
    QFont f = titleLabel->font();
    f.setWeight(QFont::Medium);
    titleLabel->setFont(f);
    texts->addWidget(titleLabel);
    // Kept even when empty: rows whose description follows their value fill it later.
    QLabel* descriptionLabel = settingsMutedLabel(description, row);
    descriptionLabel->setObjectName(QStringLiteral("settingsRowDescription"));
    // Hidden explicitly when empty, so it takes no height; code that fills it later must also make
    // it visible.
    descriptionLabel->setVisible(!description.isEmpty());
    texts->addWidget(descriptionLabel);
    layout->addLayout(texts, 1);
    // Comes after the texts, because the one-line form appends the control to the end of the line.
    if (trailing)
        row->setTrailing(trailing);
    return row;
}

} // namespace quorvane
