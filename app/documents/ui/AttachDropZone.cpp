/*
 * Shows a dashed frame that takes files dragged onto it and passes their addresses to its owner
 * through callbacks; it reads no file itself. Two flags, dragging and reading, hold its state, and
 * each change of them goes through restyle(), which derives text, icon, progress bar and border
 * from them afresh. While it is disabled or reading it turns away drags and drops.
 */
#include "documents/ui/AttachDropZone.h"

#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"

#include <QBoxLayout>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QProgressBar>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {
constexpr TextPair kDropHere{"Drag and drop files here", "Плъзнете и пуснете файлове тук"};
constexpr TextPair kReadingDrop{"Reading dropped files…", "Прочитане на пуснатите файлове…"};
} // namespace

AttachDropZone::AttachDropZone(QWidget* parent) : QFrame(parent)
{
    setObjectName(u"workOrderAttachDropZone"_s);
    setAcceptDrops(true);
    setMinimumHeight(88);
    auto* column = new QVBoxLayout(this);
    column->setAlignment(Qt::AlignCenter);
    m_icon = plainTextLabel(QString(), u"workOrderAttachDropIcon"_s, this);
    m_icon->setAlignment(Qt::AlignCenter);
    column->addWidget(m_icon);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(u"workOrderAttachDropProgress"_s);
    // An empty range makes Qt show a busy bar, as no count of files read is known here.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setMaximumWidth(120);
    column->addWidget(m_progress, 0, Qt::AlignHCenter);
    m_text = plainTextLabel(QString(), u"workOrderAttachDropText"_s, this);
    m_text->setAlignment(Qt::AlignCenter);
    column->addWidget(m_text);
    // Has to come last, since it uses the three child widgets made above.
    restyle();
}

void AttachDropZone::setReading(bool reading)
{
    m_reading = reading;
    restyle();
}

void AttachDropZone::setDragging(bool dragging)
{
    m_dragging = dragging;
    restyle();
}

void AttachDropZone::restyle()
{
    const AppTheme& theme = themeOf(this);
    const AppStrings& strings = AppStrings::of(this);
    m_text->setText(strings(m_reading ? kReadingDrop : kDropHere));
    m_icon->setPixmap(materialIconOf(materialIcon::download, theme.scheme.primary, 28).pixmap(28, 28));
    m_icon->setVisible(!m_reading);
    m_progress->setVisible(m_reading);
    const QColor frame = m_dragging ? theme.scheme.primary : theme.scheme.outline;
    // The selector is this widget's object name, so the border stays off the labels inside; the
    // two names must change together.
    setStyleSheet(u"#workOrderAttachDropZone { border: %1px dashed %2; border-radius: 8px; }"_s
                      .arg(m_dragging ? 2 : 1)
                      .arg(frame.name()));
}

void AttachDropZone::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    // The icon is a pixmap drawn in a theme colour and the border colour is written into the style
    // sheet, so neither follows a new palette without being rebuilt.
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::PaletteChange)
        restyle();
}

void AttachDropZone::dragEnterEvent(QDragEnterEvent* event)
{
    if (!isEnabled() || m_reading || !event->mimeData()->hasUrls()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    setDragging(true);
    if (entered)
        entered();
}

void AttachDropZone::dragLeaveEvent(QDragLeaveEvent* event)
{
    QFrame::dragLeaveEvent(event);
    setDragging(false);
}

void AttachDropZone::dropEvent(QDropEvent* event)
{
    // Qt sends no leave event after a drop, so the highlight is taken off here, and before the
    // check so that a refused drop clears it too.
    setDragging(false);
    // Checked again because the state may have changed since the drag entered.
    if (!isEnabled() || m_reading) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    if (dropped)
        dropped(event->mimeData()->urls());
}

} // namespace quorvane
