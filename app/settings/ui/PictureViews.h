#pragma once

// The pictures of the settings screen: the company logo and the user's avatar, signature and
// stamp. Each shows the stored picture (fetched from its public address), a placeholder or a
// progress ring, and, where the user may change it, uploads a newly chosen and framed picture on a
// click, with the uploading, success and failure messages.

#include "core/runtime/ProviderContainer.h"
#include "core/runtime/TextPair.h"

#include <QByteArray>
#include <QCache>
#include <QHash>
#include <QSet>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;

namespace quorvane {

class ProviderSubscription;
enum class ProfileImageKind;

// The two outside steps of choosing a picture, a seam for tests: the system's file chooser (the
// chosen path, empty when cancelled) and the framing dialog (the framed bytes, none when
// cancelled).
struct PicturePicker {
    std::function<QCoro::Task<QString>(QWidget* context)> chooseFile;
    std::function<QCoro::Task<std::optional<QByteArray>>(QWidget* context, QByteArray image, bool square)> crop;
};
PicturePicker systemPicturePicker();
extern const Provider<PicturePicker> picturePickerProvider;

// The picture could not be read as an image.
class InvalidPictureError : public std::exception {
public:
    const char* what() const noexcept override { return "Invalid image format"; }
};

// Lets the user choose a picture (scaled to at most 2048 x 2048) and, for a square `aspectRatio`,
// frame it; writes the result as JPEG to "cropped_image_<ms>.jpg" in the temporary folder and
// returns that file, or none when the user cancelled or `context` is gone. Wider pictures (a
// signature) are taken whole: the framing dialog frames squares only.
QCoro::Task<std::optional<QString>> pickAndCropImage(QWidget* context, PicturePicker picker, double aspectRatio = 1.0);

// What every picture view of the process shares: the fetched pictures by address, and per picture
// kind the uploading message on screen and the success message to show once the new picture is:
// the view that shows it first ends the one and shows the other.
struct PictureViewsState {
    QCache<QString, QImage> pictures{64};
    QHash<QString, QString> uploading;
    QHash<QString, QString> pendingSuccess;
    // The kinds whose success message is on the success colour.
    QSet<QString> successOnSuccessColour;
    QHash<QString, QString> failures;
};
extern const Provider<PictureViewsState> pictureViewsStateProvider;

// A circle or a rounded box showing a stored picture, a placeholder or a progress ring; with the
// upload band (a darkened strip with a camera) when the user may change it.
class PictureFrame : public QWidget {
    Q_OBJECT
public:
    enum class Shape { circle, box };
    PictureFrame(ProviderContainer& container, Shape shape, QSize size, QWidget* parent = nullptr);

    void showLoading();
    void showPlaceholder(char16_t icon, const QString& text = QString());
    // Fetches the address (a cached copy at once); the placeholder when it cannot be read.
    void showAddress(const QString& address, char16_t placeholderIcon, const QString& placeholderText = QString());
    void setEditable(bool editable);
    bool isShowingPicture() const { return !m_picture.isNull(); }

signals:
    void tapped();
    // The stored picture is on screen (also when it came from the cache).
    void pictureShown();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QCoro::Task<void> fetch(QString address, std::uint64_t generation);
    QString cacheKey(const QString& address) const;

    ProviderContainer& m_container;
    Shape m_shape;
    bool m_loading = false;
    bool m_editable = false;
    char16_t m_icon = 0;
    QString m_text;
    QString m_address;
    QImage m_picture;
    std::uint64_t m_generation = 0;
};

// A picture frame with its failure line ("Try Again") below, and the upload flow around it.
class PictureUploadSlot : public QWidget {
public:
    struct Flow {
        // Names the picture kind: views of one kind share their messages and failure.
        QString kind;
        TextPair uploading;
        TextPair success;
        TextPair failureTitle;
        // The success message on the success colour (green) rather than the primary one.
        bool successOnSuccessColour = false;
        double aspectRatio = 1.0;
        // Stores the chosen file; the failure's text, none on success.
        std::function<QCoro::Task<std::optional<QString>>(QString file)> upload;
        // The text of a failure of choosing the picture.
        std::function<QString(std::exception_ptr)> describe;
        // The flow goes on while this lives (a section that rebuilds its slots); none: the slot.
        QPointer<QWidget> owner;
    };
    PictureUploadSlot(ProviderContainer& container, PictureFrame* frame, Flow flow, QWidget* parent = nullptr);

    PictureFrame* frame() const { return m_frame; }
    // Shows the failure recorded for this kind, if any.
    void refreshFailure();

private:
    void onPictureShown();

    ProviderContainer& m_container;
    PictureFrame* m_frame;
    Flow m_flow;
    QLabel* m_failure;
    QPushButton* m_retry;
};

// A view of `kind` now shows its stored picture: when an upload of that kind announced itself,
// its uploading message ends and, right after, the success message waiting for the picture shows.
void endUploadOnShownPicture(ProviderContainer& account, const QString& kind, QWidget* view);

// Chooses, frames and uploads a picture with its messages; never fails.
QCoro::Task<void> runPictureUpload(ProviderContainer& container, QPointer<QWidget> context, PictureUploadSlot::Flow flow);

// The user's avatar (a circle), signature (a 3:1 box) or stamp (a square box) from the profile,
// uploading a new one on a click.
PictureUploadSlot* newProfileImageView(ProviderContainer& account, ProfileImageKind kind, QSize size, QWidget* parent);

// The user's avatar as the navigation shows it: a circle of `size` that follows the profile and
// never uploads (its host opens the personal settings on a click).
PictureFrame* newProfileAvatar(ProviderContainer& account, int size, QWidget* parent);

// The company logo, a circle of `size`; editable for the owner. Its upload goes on while `section`
// lives (the section rebuilds its content on every profile change).
PictureUploadSlot* newCompanyLogoAvatar(ProviderContainer& account, int size, bool editable, QWidget* section, QWidget* parent);

} // namespace quorvane
