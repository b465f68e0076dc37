/*
 * Supplies the small widgets and contact actions for showing one worker. The widgets take their
 * fonts and colours from the parent's theme when they are built. The contact functions either
 * build a link and pass it to the system opener, or put a value on the clipboard and confirm it
 * with a message.
 */
#include "people/ui/WorkerViewPieces.h"

#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/ui/ItemPainting.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/SystemOpener.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "people/logic/WorkerViewRules.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

namespace quorvane {

namespace {
namespace workerViewPiecesTexts {
// Both pairs end in a space because the callers append the value directly.
constexpr TextPair tapToOpen{"Tap to open. Long press to copy ", "Докоснете за отваряне. Задръжте, за да копирате "};
constexpr TextPair copied{"Copied to clipboard: ", "Копирано в клипборда: "};
} // namespace workerViewPiecesTexts
} // namespace

QColor workerAvatarColor(const QString& name)
{
    // fromHslF takes its hue from 0 to 1, so the hue in degrees is divided by 360: 180 becomes
    // 0.5.
    return QColor::fromHslF(workerAvatarHue(name) / 360.0, 0.4, 0.45);
}

void openWorkerContactLink(SystemOpener* opener, const QString& scheme, const QString& value)
{
    // Without an opener the action is silently dropped, so callers may pass null.
    if (!opener)
        return;
    QUrl url;
    url.setScheme(scheme);
    // Setting the path, rather than parsing a joined string, keeps the value in one piece: a
    // question mark in it is encoded and does not start a query.
    url.setPath(value);
    if (opener->canOpenUrl(url))
        opener->openUrl(url);
}

DetailSectionHeader::DetailSectionHeader(const QString& title, char16_t icon, QWidget* parent) : QWidget(parent)
{
    const AppTheme& theme = themeOf(parent);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* glyph = new MaterialIconLabel(icon, 20, this);
    glyph->setColor(theme.scheme.primary);
    layout->addWidget(glyph);
    auto* label = plainTextLabel(title, this);
    label->setObjectName(QStringLiteral("detailSectionTitle"));
    label->setFont(theme.font(TextStyleRole::titleMedium));
    // With the width ignored, a long title cannot force the header wider than its container.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(label, 1);
}

DetailInfoRow::DetailInfoRow(const QString& label, const QString& value, char16_t icon, QWidget* parent)
    : QWidget(parent)
{
    const AppTheme& theme = themeOf(parent);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 4);
    auto* glyph = new MaterialIconLabel(icon, 18, this);
    glyph->setColor(theme.palette.neutral500);
    // Keeps the icon beside the caption when the value wraps over several lines.
    layout->addWidget(glyph, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    auto* caption = plainTextLabel(label, this);
    caption->setFont(theme.font(TextStyleRole::bodySmall));
    caption->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(theme.palette.neutral500)));
    column->addWidget(caption);
    m_value = plainTextLabel(value, this);
    m_value->setObjectName(QStringLiteral("detailInfoValue"));
    m_value->setWordWrap(true);
    m_value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(m_value);
    layout->addLayout(column, 1);
}

QString DetailInfoRow::value() const
{
    // The label is the one place the value is kept, so this returns what is on display, including
    // any later setValue.
    return m_value->text();
}

void DetailInfoRow::setValue(const QString& value)
{
    m_value->setText(value);
}

QString contactActionToolTip(const AppStrings& strings, const QString& what)
{
    return strings(workerViewPiecesTexts::tapToOpen) + what;
}

void copyContactValue(QWidget* context, const QString& value)
{
    // The message below repeats the value in full, so what was copied can be read on the screen.
    QApplication::clipboard()->setText(value);
    showFloatingSnackMessage(context, AppStrings::of(context)(workerViewPiecesTexts::copied) + value);
}

} // namespace quorvane
