/*
 * Takes a picture from the file dialog to the screen for the avatar, signature, stamp and company
 * logo. A tap on a PictureFrame starts runPictureUpload through its PictureUploadSlot: the file is
 * chosen, framed, written as a temporary JPEG and handed to the flow's upload function. The
 * controllers' state changes then give the frame an address, which it draws from the cache or
 * fetches. PictureViewsState holds that cache and, by picture kind, the running, finished and
 * failed uploads, so views of one kind agree. The success message waits until a frame reports the
 * picture as shown.
 */
#include "settings/ui/PictureViews.h"

#include "core/auth/AccountError.h"
#include "core/auth/AccountProviders.h"
#include "core/auth/AuthProviders.h"
#include "core/auth/CompanyMemberProviders.h"
#include "core/backend/BackendClient.h"
#include "core/backend/BackendErrors.h"
#include "core/runtime/BackgroundTask.h"
#include "core/util/PrivateFiles.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/MessageHost.h"
#include "core/ui/PickersAndTiles.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "settings/data/ProfileImageRepository.h"
#include "settings/data/SettingsDataProviders.h"
#include "settings/ui/SettingsWidgets.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QUuid>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

namespace quorvane {

namespace {

// The longest side, in pixels, that a chosen picture keeps before it is framed and stored.
constexpr int kLargestPickedSide = 2048;

QString stripExceptionKind(QString text)
{
    // The prefix has 11 characters, the space included: "Exception: No connection" becomes "No
    // connection". A text without it at the very start is returned unchanged.
    if (text.startsWith(QStringLiteral("Exception: ")))
        text.remove(0, 11);
    return text;
}

// A new file of the user's private temporary folder for a framed picture.
QString newCroppedImagePath()
{
    QString folder;
    try {
        folder = privateTemporaryFolder(QStringLiteral("quorvane-pictures"));
    } catch (const PrivateFolderError&) {
        // Turned into an AccountError so that pictureFailureText shows this message as it stands.
        throw AccountError(QStringLiteral("Could not write the image file"));
    }
    const QDir temp(folder);
    const QString unique = QUuid::createUuid().toString(QUuid::Id128);
    QString path = temp.filePath(QStringLiteral("cropped_image_%1.jpg").arg(unique));
    // A name already taken gets _1, then _2 and so on. The name is only chosen here; the file
    // appears when the caller saves to it.
    for (int n = 1; QFile::exists(path); ++n)
        path = temp.filePath(QStringLiteral("cropped_image_%1_%2.jpg").arg(unique).arg(n));
    return path;
}

// An unreadable picture, else the failure's own message, else `fallback`.
QString pictureFailureText(const AppStrings& strings, std::exception_ptr failure, const TextPair& fallback)
{
    // Rethrowing is how the type inside an exception_ptr is found. The first matching handler
    // wins, so the specific types stand before std::exception.
    try {
        std::rethrow_exception(failure);
    } catch (const InvalidPictureError&) {
        return strings({"Invalid image format", "Невалиден формат на изображението"});
    } catch (const AccountError& error) {
        return error.message();
    } catch (const std::exception& error) {
        return stripExceptionKind(QString::fromUtf8(error.what()));
    } catch (...) {
    }
    // Reached for a thrown value that is not a std::exception and so has no text of its own.
    return strings(fallback);
}

// Finds the slots of one kind in the whole window around `anywhere`, by the object name the
// PictureUploadSlot constructor sets. The window is searched at the time of the call, so slots
// rebuilt during an upload are found too. Null gives an empty list.
QList<PictureUploadSlot*> slotsOfKind(QWidget* anywhere, const QString& kind)
{
    QList<PictureUploadSlot*> found;
    if (!anywhere)
        return found;
    for (QWidget* widget : anywhere->window()->findChildren<QWidget*>(QStringLiteral("pictureSlot-") + kind))
        if (auto* slot = dynamic_cast<PictureUploadSlot*>(widget))
            found.append(slot);
    return found;
}

} // namespace

// Neither function captures anything, so their coroutines need nothing from the picker object once
// started.
PicturePicker systemPicturePicker()
{
    PicturePicker picker;
    picker.chooseFile = [](QWidget* context) -> QCoro::Task<QString> {
        // Deleted by hand once its choice is read: with delete-on-close it is gone before this
        // coroutine resumes, and every choice would read as none.
        QPointer<QFileDialog> dialog = new QFileDialog(context ? context->window() : QApplication::activeWindow());
        dialog->setFileMode(QFileDialog::ExistingFile);
        dialog->setNameFilter(QStringLiteral("*.jpg *.jpeg *.png *.gif *.JPG *.JPEG *.PNG *.GIF"));
        // open() returns at once, and the coroutine then waits for the finished signal without
        // blocking the event loop.
        dialog->open();
        const int result = co_await qCoro(dialog.data(), &QDialog::finished);
        // A dialog that no longer exists counts as no choice, and so does a cancelled one: both
        // give an empty path.
        if (!dialog)
            co_return QString();
        const QStringList chosen = result == QDialog::Accepted ? dialog->selectedFiles() : QStringList();
        dialog->deleteLater();
        co_return chosen.isEmpty() ? QString() : chosen.first();
    };
    picker.crop = [](QWidget* context, QByteArray image, bool square) -> QCoro::Task<std::optional<QByteArray>> {
        // The dialog starts on the square frame for a square picture; the user may switch shapes.
        auto task = showImageCropDialog(context, std::move(image), !square);
        co_return co_await std::move(task);
    };
    return picker;
}

// Returns the path of a new JPEG, which the caller must delete, or none when the user cancels or
// `context` is gone. An unreadable file, an undecodable picture or a failed write is thrown
// instead.
QCoro::Task<std::optional<QString>> pickAndCropImage(QWidget* context, PicturePicker picker, double aspectRatio)
{
    QPointer<QWidget> guard(context);
    auto choose = picker.chooseFile(context);
    const QString path = co_await std::move(choose);
    if (path.isEmpty() || !guard)
        co_return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AccountError(file.errorString());
    QImage image = QImage::fromData(file.readAll());
    if (image.isNull())
        throw InvalidPictureError();
    // Limits the longer side and keeps the proportions: 4096 by 3072 becomes 2048 by 1536. Smaller
    // pictures aren't enlarged.
    if (image.width() > kLargestPickedSide || image.height() > kLargestPickedSide)
        image = image.scaled(kLargestPickedSide, kLargestPickedSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // Only a square ratio opens the crop dialog. The signature, with a ratio of 3, keeps the shape
    // of the chosen picture.
    if (qFuzzyCompare(aspectRatio, 1.0)) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // The picture goes to the dialog as PNG, which is lossless, so this step doesn't add JPEG
        // loss to that of the final save.
        image.save(&buffer, "PNG");
        auto crop = picker.crop(context, std::move(png), true);
        const std::optional<QByteArray> framed = co_await std::move(crop);
        if (!framed || !guard)
            co_return std::nullopt;
        image = QImage::fromData(*framed);
        if (image.isNull())
            throw InvalidPictureError();
    }
    // Stored as JPEG, as its name says: transparent parts turn white.
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    // The painter is a temporary and ends with this statement, so nothing is painting on `flat`
    // when it is saved below.
    QPainter(&flat).drawImage(0, 0, image);
    // The path is made after the dialogs, so a cancelled choice leaves no file behind.
    const QString target = newCroppedImagePath();
    if (!flat.save(target, "JPG", 85))
        throw AccountError(QStringLiteral("Could not write the image file"));
    co_return target;
}

PictureFrame::PictureFrame(ProviderContainer& container, Shape shape, QSize size, QWidget* parent)
    : QWidget(parent), m_container(container), m_shape(shape)
{
    setFixedSize(size);
}

void PictureFrame::showLoading()
{
    // A higher generation makes the answer of a fetch still running out of date, so it can't
    // replace what is shown now. showPlaceholder and showAddress do the same.
    ++m_generation;
    m_loading = true;
    m_picture = QImage();
    // Without an address, the next showAddress looks in the cache or fetches again, even for the
    // same picture.
    m_address.clear();
    update();
}

void PictureFrame::showPlaceholder(char16_t icon, const QString& text)
{
    ++m_generation;
    m_loading = false;
    m_picture = QImage();
    m_address.clear();
    m_icon = icon;
    m_text = text;
    update();
}

// Tries three sources in turn: the picture already drawn, the shared cache, then a fetch. An
// address whose earlier fetch failed has no picture, so asking for it again fetches again.
void PictureFrame::showAddress(const QString& address, char16_t placeholderIcon, const QString& placeholderText)
{
    // Set before anything is loaded, because a failed fetch falls back to this icon and text.
    m_icon = placeholderIcon;
    m_text = placeholderText;
    if (address == m_address && !m_picture.isNull()) {
        update();
        // Reported even when nothing changed, since an upload may be waiting for a frame that
        // shows its picture.
        emit pictureShown();
        return;
    }
    ++m_generation;
    m_address = address;
    PictureViewsState& shared = m_container.read(pictureViewsStateProvider);
    if (const QImage* cached = shared.pictures.object(cacheKey(address))) {
        m_loading = false;
        // The frame keeps its own QImage, so it goes on drawing the picture if the cache drops the
        // entry.
        m_picture = *cached;
        update();
        emit pictureShown();
        return;
    }
    m_loading = true;
    m_picture = QImage();
    update();
    // The task carries the generation it started with, and fetch compares it with the member when
    // the answer is in.
    startOwnedTask(this, QStringLiteral("pictureFetch"), [this, address, generation = m_generation] { return fetch(address, generation); });
}

QCoro::Task<void> PictureFrame::fetch(QString address, std::uint64_t generation)
{
    // The container is the account's, which may end (a sign-out) while the picture is fetched.
    const AsyncGuard::Ticket alive = AsyncGuard::ticketFor(this) & m_container.lifetimeTicket();
    BackendClient& client = m_container.read(backendClientProvider);
    QImage picture;
    try {
        BackendRequest request;
        request.method = "GET";
        request.url = QUrl(address);
        auto send = client.send(std::move(request));
        const BackendResponse response = co_await std::move(send);
        // Any other status leaves `picture` null, as do bytes that can't be decoded and an
        // exception; all three end in the placeholder.
        if (response.statusCode == 200)
            picture = QImage::fromData(response.body);
    } catch (...) {
        // Shown as the placeholder below.
    }
    // The ticket is tested first: m_generation may be read only while the frame still exists.
    if (!alive || generation != m_generation)
        co_return;
    m_loading = false;
    if (picture.isNull()) {
        // With no picture and no loading, paintEvent draws the icon. pictureShown isn't emitted,
        // so a failed fetch doesn't end an upload's message.
        update();
        co_return;
    }
    // Three times the frame is enough for any screen's scale.
    const QSize largest = size() * 3;
    // A 100 by 100 frame keeps at most 300 by 300, so a picture of 1200 by 800 is kept as 300 by
    // 200.
    if (picture.width() > largest.width() || picture.height() > largest.height())
        picture = picture.scaled(largest, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // The cache takes ownership of the new QImage. It is filled before pictureShown is emitted, so
    // a listener already finds the picture there.
    m_container.read(pictureViewsStateProvider).pictures.insert(cacheKey(address), new QImage(picture));
    m_picture = picture;
    update();
    emit pictureShown();
}

QString PictureFrame::cacheKey(const QString& address) const
{
    // Kept at the size this frame draws: the navigation's small avatar must not hand its copy to
    // the large one of the personal section.
    return QStringLiteral("%1x%2 ").arg(width()).arg(height()) + address;
}

// The flag decides both whether the camera band is drawn and whether a click emits tapped.
void PictureFrame::setEditable(bool editable)
{
    m_editable = editable;
    setCursor(editable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

// Paints in layers: background, then ring, picture or icon, then the camera band, and the border
// last.
void PictureFrame::paintEvent(QPaintEvent*)
{
    const ColorScheme& scheme = themeOf(this).scheme;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The border is 2 pixels wide and centred on the outline, so one pixel of inset keeps its
    // outer half inside the widget.
    const QRectF area = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath outline;
    if (m_shape == Shape::circle)
        outline.addEllipse(area);
    else
        outline.addRoundedRect(area, 6, 6);
    painter.fillPath(outline, scheme.surfaceVariant);
    painter.save();
    // Cuts the picture and the shaded band to the circle or rounded box. The restore below lifts
    // it before the border is drawn, which would otherwise lose its outer half.
    painter.setClipPath(outline);
    const int side = std::min(width(), height());
    if (m_loading) {
        const int ring = m_shape == Shape::circle ? int(side * 0.3) : 24;
        painter.setPen(QPen(scheme.primary, 3, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arcs in sixteenths of a degree: this one starts at the top and runs 270
        // degrees clockwise, as the negative span says.
        painter.drawArc(QRectF(width() / 2.0 - ring / 2.0, height() / 2.0 - ring / 2.0, ring, ring), 90 * 16, -270 * 16);
    } else if (!m_picture.isNull()) {
        // A circle is filled and the overhang cut off: 300 by 200 in a 100 pixel circle is drawn
        // 150 by 100, starting at x = -25. A box shows the whole picture: the same one in 200 by
        // 67 is drawn 100 by 67, starting at x = 50.
        const QSize drawn = m_picture.size().scaled(size(),
            m_shape == Shape::circle ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
        painter.drawImage(QRectF((width() - drawn.width()) / 2.0, (height() - drawn.height()) / 2.0, drawn.width(), drawn.height()),
            m_picture);
    } else if (m_icon) {
        const int iconSize = m_shape == Shape::circle ? side / 2 : int(height() * 0.35);
        const QPixmap icon = materialIconOf(m_icon, scheme.onSurfaceVariant, iconSize).pixmap(iconSize, iconSize);
        const int textHeight = m_text.isEmpty() ? 0 : painter.fontMetrics().height();
        // Icon and text are centred as one block; without a text its height is 0 and the icon
        // alone is centred.
        const int top = (height() - iconSize - textHeight) / 2;
        painter.drawPixmap((width() - iconSize) / 2, top, icon);
        if (!m_text.isEmpty()) {
            painter.setPen(scheme.onSurfaceVariant);
            painter.drawText(QRect(0, top + iconSize, width(), textHeight), Qt::AlignCenter, m_text);
        }
    }
    if (m_editable && !m_loading) {
        // In a circle 100 pixels high the band is 28 high and starts at y = 72. The camera would
        // be 15 pixels, is raised to the minimum of 16 and sits at y = 78, in the middle of the
        // band.
        const double band = height() * (m_shape == Shape::circle ? 0.28 : 0.35);
        QLinearGradient shade(0, height() - band, 0, height());
        shade.setColorAt(0, QColor(0, 0, 0, 0));
        shade.setColorAt(1, QColor(0, 0, 0, 170));
        painter.fillRect(QRectF(0, height() - band, width(), band), shade);
        const int cameraSize = std::max(16, int(height() * (m_shape == Shape::circle ? 0.15 : 0.2)));
        const QPixmap camera = materialIconOf(materialIcon::photoCamera, Qt::white, cameraSize).pixmap(cameraSize, cameraSize);
        painter.drawPixmap(QPointF((width() - cameraSize) / 2.0, height() - band / 2.0 - cameraSize / 2.0), camera);
    }
    painter.restore();
    painter.setPen(QPen(scheme.outlineVariant, 2));
    painter.drawPath(outline);
}

void PictureFrame::mouseReleaseEvent(QMouseEvent* event)
{
    // The button must be released inside the frame, so a press can still be called off by dragging
    // away.
    if (m_editable && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit tapped();
}

// Takes the frame as its child and puts the failure text and the retry button under it. A tap and
// the retry button start the same flow from the beginning.
PictureUploadSlot::PictureUploadSlot(ProviderContainer& container, PictureFrame* frame, Flow flow, QWidget* parent)
    : QWidget(parent), m_container(container), m_frame(frame), m_flow(std::move(flow))
{
    // slotsOfKind searches for this name, so the prefix must be the same in both places.
    setObjectName(QStringLiteral("pictureSlot-") + m_flow.kind);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    frame->setParent(this);
    column->addWidget(frame, 0, Qt::AlignHCenter);
    m_failure = plainTextLabel(this);
    m_failure->setObjectName(QStringLiteral("pictureFailure"));
    m_failure->setWordWrap(true);
    m_failure->setAlignment(Qt::AlignHCenter);
    m_failure->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(themeOf(this).scheme.error)));
    column->addWidget(m_failure);
    m_retry = variantButton(QStringLiteral("pictureRetry"), AppStrings::of(this)({"Try Again", "Опитай отново"}), "text", this);
    column->addWidget(m_retry, 0, Qt::AlignHCenter);
    // Failures are kept in the shared state, so a slot built after a failed upload shows it from
    // the start.
    refreshFailure();
    const auto start = [this] {
        PictureUploadSlot::Flow flow = m_flow;
        // Without an owner the slot itself holds the task, which then ends with it. A flow that
        // names another owner can go on after this slot is gone.
        if (!flow.owner)
            flow.owner = this;
        ProviderContainer* container = &m_container;
        // The slot is captured as a QPointer and the flow as a copy, not through `this`, because
        // the task may outlive the slot.
        startOwnedTask(flow.owner.data(), QStringLiteral("pictureUpload"), [container, context = QPointer<QWidget>(this), flow] {
            return runPictureUpload(*container, context, flow);
        });
    };
    connect(frame, &PictureFrame::tapped, this, start);
    connect(m_retry, &QPushButton::clicked, this, start);
    connect(frame, &PictureFrame::pictureShown, this, [this] { onPictureShown(); });
}

void PictureUploadSlot::refreshFailure()
{
    // A kind without an entry gives an empty text, which hides both the label and the button.
    const QString failure = m_container.read(pictureViewsStateProvider).failures.value(m_flow.kind);
    m_failure->setText(failure);
    m_failure->setVisible(!failure.isEmpty());
    m_retry->setVisible(!failure.isEmpty());
}

void PictureUploadSlot::onPictureShown()
{
    endUploadOnShownPicture(m_container, m_flow.kind, this);
}

// Swaps the uploading message for the success message once a view has the picture. An ordinary
// redraw, with no upload of this kind noted, returns at once.
void endUploadOnShownPicture(ProviderContainer& account, const QString& kind, QWidget* view)
{
    PictureViewsState& shared = account.read(pictureViewsStateProvider);
    if (!shared.uploading.contains(kind))
        return;
    // Taking the entry out means that of several views showing the picture, the first one ends the
    // upload and the others do nothing.
    const QString uploading = shared.uploading.take(kind);
    QPointer<MessageHost> host = MessageHost::of(view);
    // The host is shared, so a message that has meanwhile replaced the uploading text is left
    // alone.
    if (host && host->currentText() == uploading)
        host->dismissCurrent();
    ProviderContainer* container = &account;
    // The success message waits for a later turn of the event loop, after the code that emitted
    // the signal has returned. With the host as context, the timer is dropped if the host is
    // destroyed first.
    QTimer::singleShot(0, host ? static_cast<QObject*>(host.data()) : static_cast<QObject*>(qApp),
        [container, alive = account.lifetimeTicket(), kind, host] {
            if (!alive)
                return;
            PictureViewsState& state = container->read(pictureViewsStateProvider);
            if (!state.pendingSuccess.contains(kind))
                return;
            // Taken out as it is read, so one upload gives one success message.
            const QString success = state.pendingSuccess.take(kind);
            const MessageHost::Tone tone =
                state.successOnSuccessColour.contains(kind) ? MessageHost::Tone::success : MessageHost::Tone::primary;
            if (host)
                host->showMessage(success, tone, std::chrono::seconds(3));
        });
}

// Runs one upload from choice to message. `context` is the widget the dialogs belong to, `owner`
// the one whose life the upload depends on. After each await, owner and account are checked before
// shared state or views are touched.
QCoro::Task<void> runPictureUpload(ProviderContainer& container, QPointer<QWidget> context, PictureUploadSlot::Flow flow)
{
    QPointer<QWidget> owner = flow.owner;
    if (!owner || !context)
        co_return;
    // The container is the account's, which may end (a sign-out) while the picture is chosen or
    // stored: the views, which read it, are told nothing then.
    const AsyncGuard::Ticket alive = container.lifetimeTicket();
    const AppStrings& strings = AppStrings::of(owner);
    PictureViewsState& shared = container.read(pictureViewsStateProvider);
    QPointer<MessageHost> host = MessageHost::of(owner);
    // Captures by reference, so it may be called only inside this coroutine and while owner and
    // account are alive. It records the failure for slots built later, shows the message and
    // refreshes the slots now in the window.
    const auto fail = [&](const QString& reason) {
        if (host)
            host->dismissCurrent();
        shared.uploading.remove(flow.kind);
        const QString text = strings(flow.failureTitle) + u'\n' + reason;
        shared.failures.insert(flow.kind, text);
        // "Try Again" runs the whole flow anew, choosing the picture included.
        MessageHost::Extras extras;
        extras.closeButton = flow.kind != u"logo";
        extras.actionText = strings({"Try Again", "Опитай отново"});
        // The button can be pressed after this coroutine has ended, so the action holds its own
        // copies and checks owner and account again.
        extras.action = [target = &container, alive, context, flow] {
            if (!flow.owner || !alive)
                return;
            startOwnedTask(flow.owner.data(), QStringLiteral("pictureUpload"),
                [target, context, flow] { return runPictureUpload(*target, context, flow); });
        };
        if (host)
            host->showMessage(text, MessageHost::Tone::error, std::chrono::seconds(5), std::move(extras));
        for (PictureUploadSlot* slot : slotsOfKind(owner, flow.kind))
            slot->refreshFailure();
    };
    std::optional<QString> file;
    try {
        auto pick = pickAndCropImage(context, container.read(picturePickerProvider), flow.aspectRatio);
        file = co_await std::move(pick);
    } catch (...) {
        // The describe functions use widgets that live with the owner, so they are called only
        // while it exists.
        if (owner && alive)
            fail(flow.describe(std::current_exception()));
        co_return;
    }
    // A cancelled choice changes nothing: an earlier failure and its retry button stay visible.
    if (!file)
        co_return;
    if (!owner || !alive) {
        // The upload won't start any more, so the framed file is deleted here.
        QFile::remove(*file);
        co_return;
    }
    shared.failures.remove(flow.kind);
    for (PictureUploadSlot* slot : slotsOfKind(owner, flow.kind))
        slot->refreshFailure();
    if (host)
        host->dismissCurrent();
    const QString uploading = strings(flow.uploading);
    // The exact text is kept because endUploadOnShownPicture compares it with the message on
    // screen before dismissing that.
    shared.uploading.insert(flow.kind, uploading);
    // A success still waiting from an earlier upload of this kind must not be announced for this
    // one.
    shared.pendingSuccess.remove(flow.kind);
    if (host)
        host->showMessage(uploading, MessageHost::Tone::floating, std::chrono::seconds(10));
    auto upload = flow.upload(*file);
    // An empty result means success; a text is the reason for the failure.
    const std::optional<QString> failure = co_await std::move(upload);
    // The framed copy has served its purpose either way.
    QFile::remove(*file);
    if (!owner || !alive)
        co_return;
    if (failure) {
        fail(*failure);
        co_return;
    }
    // Stored before pictureShown is emitted below, because the timer which that signal starts
    // looks for it here.
    shared.pendingSuccess.insert(flow.kind, strings(flow.success));
    if (flow.successOnSuccessColour)
        shared.successOnSuccessColour.insert(flow.kind);
    // A view that already shows the new picture ends the uploading message now.
    for (PictureUploadSlot* slot : slotsOfKind(owner, flow.kind))
        if (slot->frame()->isShowingPicture())
            emit slot->frame()->pictureShown();
}

namespace {

struct ProfileImageLook {
    // Names the picture's object and slot and is the key of its entries in the shared state, so it
    // must differ between kinds.
    const char* kind;
    PictureFrame::Shape shape;
    char16_t placeholder;
    TextPair placeholderText;
    TextPair uploading;
    TextPair success;
    TextPair failureTitle;
    TextPair fallback;
    double aspectRatio;
};

ProfileImageLook lookOf(ProfileImageKind kind)
{
    switch (kind) {
    case ProfileImageKind::avatar:
        return {"avatar", PictureFrame::Shape::circle, materialIcon::personOutline, {"", ""},
            {"Uploading avatar...", "Качване на аватар..."}, {"Avatar updated successfully", "Аватарът е обновен успешно"},
            {"Avatar upload failed", "Качването на аватара не бе успешно"},
            {"Failed to upload avatar", "Аватарът не можа да бъде качен"}, 1.0};
    case ProfileImageKind::signature:
        return {"signature", PictureFrame::Shape::box, materialIcon::edit, {"Upload Signature", "Качи подпис"},
            {"Uploading signature...", "Качване на подпис..."}, {"Signature updated successfully", "Подписът е обновен успешно"},
            {"Signature Upload Failed", "Неуспешно качване на подпис"},
            {"Failed to upload signature", "Подписът не може да бъде качен"}, 3.0};
    case ProfileImageKind::stamp:
        break;
    }
    // The stamp's look stands after the switch, so the function returns a value on every path.
    return {"stamp", PictureFrame::Shape::box, materialIcon::verifiedUser, {"Upload stamp", "Качи печат"},
        {"Uploading stamp...", "Качване на печат..."}, {"Stamp updated successfully", "Печатът е обновен успешно"},
        {"Stamp upload failed", "Качването на печата не бе успешно"}, {"Failed to upload stamp", "Печатът не можа да бъде качен"},
        1.0};
}

// Shows the profile's picture of `kind` in `frame`, following the profile controller: the progress
// ring while it loads, the placeholder without a picture.
void followProfileImage(ProviderContainer& account, ProfileImageKind kind, PictureFrame* frame)
{
    ProfileController& controller = account.read(profileControllerProvider);
    const ProfileImageLook look = lookOf(kind);
    // `look` is copied because the function ends long before the last refresh. The controller is
    // held by reference: later calls come from its own signal.
    const auto refresh = [frame, &controller, kind, look] {
        const AppStrings& strings = AppStrings::of(frame);
        if (std::holds_alternative<ProfileStateLoading>(controller.state())) {
            frame->showLoading();
            return;
        }
        const std::optional<UserProfile> profile = controller.profile();
        // Without a profile, for example after a failed load, there is no address and the
        // placeholder is shown.
        const std::optional<QString> address = profile ? profileImageAddress(*profile, kind) : std::nullopt;
        if (address && !address->isEmpty())
            frame->showAddress(*address, look.placeholder, strings(look.placeholderText));
        else
            frame->showPlaceholder(look.placeholder, strings(look.placeholderText));
    };
    // With the frame as context, the connection ends when the frame is destroyed.
    QObject::connect(&controller, &ProfileController::stateChanged, frame, refresh);
    refresh();
}

} // namespace

PictureUploadSlot* newProfileImageView(ProviderContainer& account, ProfileImageKind kind, QSize size, QWidget* parent)
{
    const ProfileImageLook look = lookOf(kind);
    // Made without a parent; the slot below adopts it.
    auto* frame = new PictureFrame(account, look.shape, size);
    frame->setObjectName(QString::fromLatin1(look.kind) + QStringLiteral("Picture"));
    frame->setEditable(true);
    PictureUploadSlot::Flow flow;
    flow.kind = QString::fromLatin1(look.kind);
    flow.uploading = look.uploading;
    flow.success = look.success;
    flow.failureTitle = look.failureTitle;
    flow.aspectRatio = look.aspectRatio;
    ProviderContainer* container = &account;
    // The coroutine reads its captures from this function object, which must therefore live until
    // the upload ends. runPictureUpload holds the flow by value for that long.
    flow.upload = [container, kind](QString file) -> QCoro::Task<std::optional<QString>> {
        ProfileController& controller = container->read(profileControllerProvider);
        ProfileImageRepository* repository = &container->read(profileImageRepositoryProvider);
        auto change = controller.applyChange([repository, kind, file] { return repository->upload(kind, file); },
            [kind](std::exception_ptr failure) { return describeProfileImageFailure(kind, failure); });
        co_return co_await std::move(change);
    };
    // The plain frame pointer relies on the flow having no owner of its own: the slot then becomes
    // the owner, and the frame is its child.
    flow.describe = [fallback = look.fallback, frame](std::exception_ptr failure) {
        return pictureFailureText(AppStrings::of(frame), failure, fallback);
    };
    auto* slot = new PictureUploadSlot(account, frame, std::move(flow), parent);
    // Called after the slot has connected to pictureShown, so that a picture found in the cache at
    // once is reported to it.
    followProfileImage(account, kind, frame);
    return slot;
}

PictureFrame* newProfileAvatar(ProviderContainer& account, int size, QWidget* parent)
{
    auto* frame = new PictureFrame(account, PictureFrame::Shape::circle, QSize(size, size), parent);
    frame->setObjectName(QStringLiteral("profileAvatar"));
    followProfileImage(account, ProfileImageKind::avatar, frame);
    // Either avatar on screen may be the first to show a new upload; it ends the upload's message.
    QObject::connect(frame, &PictureFrame::pictureShown, frame,
        [container = &account, frame] { endUploadOnShownPicture(*container, QString::fromLatin1(lookOf(ProfileImageKind::avatar).kind), frame); });
    return frame;
}

namespace {

// The logo flow's texts for a failure, in the order they are chosen.
QString describeLogoFailure(const AppStrings& strings, std::exception_ptr failure)
{
    QString text;
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        text = QString::fromUtf8(error.what());
    } catch (...) {
    }
    // Leaving out the first letter matches both "Permission" and "permission". This test comes
    // first, so a storage error that mentions permission gets this text too.
    if (text.contains(QStringLiteral("ermission")))
        return strings({"Permission denied. Please grant photo library access in Settings.",
            "Достъпът е отказан. Моля, разрешете достъп до снимките в Настройки."});
    // The failure is thrown a second time to look at its type, now for the storage status.
    try {
        std::rethrow_exception(failure);
    } catch (const StorageException& storage) {
        // The status is compared as text. 413 and 415 are the HTTP codes for a body that is too
        // large and an unsupported media type; other codes show the storage's own message.
        if (storage.statusCode() == QLatin1String("413"))
            return strings({"Image file is too large. Please choose a smaller image.",
                "Файлът с изображението е твърде голям. Изберете по-малко изображение."});
        if (storage.statusCode() == QLatin1String("415"))
            return strings({"Unsupported file type. Please choose a different image.",
                "Неподдържан тип файл. Моля, изберете друго изображение."});
        return strings({"Storage error: ", "Грешка в хранилището: "}) + storage.message();
    } catch (...) {
    }
    return pictureFailureText(strings, failure, {"Failed to upload company logo", "Неуспешно качване на логото на фирмата"});
}

} // namespace

PictureUploadSlot* newCompanyLogoAvatar(ProviderContainer& account, int size, bool editable, QWidget* section, QWidget* parent)
{
    auto* frame = new PictureFrame(account, PictureFrame::Shape::circle, QSize(size, size));
    frame->setObjectName(QStringLiteral("companyLogo"));
    frame->setEditable(editable);
    PictureUploadSlot::Flow flow;
    flow.kind = QStringLiteral("logo");
    flow.uploading = {"Uploading company logo...", "Качване на лого на фирмата..."};
    flow.success = {"Company logo updated successfully", "Логото на фирмата е актуализирано успешно"};
    flow.failureTitle = {"Logo Upload Failed", "Неуспешно качване на лого"};
    flow.successOnSuccessColour = true;
    // The section owns the upload, so it continues when the section replaces this avatar while the
    // picture is being stored.
    flow.owner = section;
    ProviderContainer* container = &account;
    // `frame` here is the section, not the PictureFrame above. It is a QPointer because the
    // section can go away during the upload.
    flow.upload = [container, frame = QPointer<QWidget>(section)](QString file) -> QCoro::Task<std::optional<QString>> {
        CompanyProfileController& controller = container->read(companyProfileControllerProvider);
        try {
            auto upload = controller.uploadLogo(file);
            co_await std::move(upload);
        } catch (...) {
            // uploadLogo reports failure by throwing, while runPictureUpload expects a text, so
            // the exception is translated here.
            co_return describeLogoFailure(AppStrings::of(frame), std::current_exception());
        }
        co_return std::nullopt;
    };
    flow.describe = [frame = QPointer<QWidget>(section)](std::exception_ptr failure) {
        return describeLogoFailure(AppStrings::of(frame), failure);
    };
    auto* slot = new PictureUploadSlot(account, frame, std::move(flow), parent);
    CompanyProfileController& controller = account.read(companyProfileControllerProvider);
    const auto refresh = [frame, &controller] {
        const CompanyProfileState& state = controller.state();
        if (std::holds_alternative<CompanyProfileStateLoading>(state)) {
            frame->showLoading();
            return;
        }
        const std::optional<CompanyProfile> profile = controller.profile();
        if (profile && profile->logoUrl && !profile->logoUrl->isEmpty())
            frame->showAddress(*profile->logoUrl, materialIcon::business);
        else
            frame->showPlaceholder(materialIcon::business);
    };
    QObject::connect(&controller, &CompanyProfileController::stateChanged, frame, refresh);
    // Shows the present state once the slot is listening; later changes come through the signal.
    refresh();
    return slot;
}

} // namespace quorvane

namespace quorvane {

// runPictureUpload reads the picker here for each run, so the dialogs can be replaced without
// touching the flow.
const Provider<PicturePicker> picturePickerProvider{"picturePicker", [](Ref&) { return systemPicturePicker(); }};

// Frames and slots that use the same container share this object, which is how one view learns of
// an upload started in another.
const Provider<PictureViewsState> pictureViewsStateProvider{"pictureViewsState",
    [](Ref&) { return std::make_unique<PictureViewsState>(); }};

} // namespace quorvane
