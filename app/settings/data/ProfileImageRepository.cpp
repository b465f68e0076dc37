/*
 * Uploads a user's avatar, signature or stamp to storage, points the profile row at it and clears
 * away the object that is no longer referenced. The upload runs in a fixed order: read the current
 * profile, check the file, store the object, update the row, then remove one object or none. The
 * path helpers serve both directions, building an object path from kind, user and extension, and
 * recovering it from a stored address. Comparing the recovered path with the new one decides what
 * may be removed. Failures leave as exceptions, which describeProfileImageFailure turns into text
 * for the profile controller.
 */
#include "settings/data/ProfileImageRepository.h"

#include "core/auth/AccountContext.h"
#include "core/auth/AccountError.h"
#include "core/auth/ProfileRepository.h"
#include "core/backend/BackendClient.h"
#include "core/backend/BackendErrors.h"
#include "core/backend/StorageClient.h"
#include "core/runtime/Clock.h"
#include "documents/api/AttachmentFiles.h"
#include "settings/data/RepositoryLifetime.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace quorvane {

namespace {

const QString kBucket = QStringLiteral("avatars");

// Drops the prefix only at the very start: "Exception: timeout" becomes "timeout". The 11 is the
// prefix's length, trailing space included.
QString stripExceptionKind(QString text)
{
    if (text.startsWith(QStringLiteral("Exception: ")))
        text.remove(0, 11);
    return text;
}

// Removes the object an address names through `client`, which outlives the repository; never fails.
QCoro::Task<void> removeImageObject(BackendClient& client, QString address)
{
    const std::optional<QString> path = profileImageObjectPathOf(address);
    // An address that names nothing in the bucket, such as a picture hosted elsewhere, leaves
    // nothing to remove.
    if (!path)
        co_return;
    try {
        const QStringList paths{*path};
        auto task = client.storage().from(kBucket).remove(paths);
        co_await std::move(task);
    } catch (...) {
        // A left-over object costs storage only; the profile already names the new one.
    }
}

} // namespace

QString pictureFileExtension(const QString& filePath)
{
    // The folders go first, so a dot in a folder name is not taken for the extension's.
    // "photo.old.PNG" gives "png", and "photo." gives an empty text like a name without a dot.
    const QString name = QFileInfo(filePath).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

bool isAcceptedPictureExtension(const QString& extension)
{
    return extension == QLatin1String("jpg") || extension == QLatin1String("jpeg") || extension == QLatin1String("png") ||
        extension == QLatin1String("gif");
}

QString profileImageObjectPath(ProfileImageKind kind, const QString& userId, const QString& extension)
{
    const QString name = userId + u'.' + extension;
    switch (kind) {
    case ProfileImageKind::avatar:
        return name;
    case ProfileImageKind::signature:
        return QStringLiteral("signatures/") + name;
    case ProfileImageKind::stamp:
        return QStringLiteral("stamps/") + name;
    }
    // Reached only by a value outside the three enumerators, which is then stored like an avatar.
    return name;
}

std::optional<QString> publicObjectPath(const QString& address, const QString& bucket)
{
    const QUrl url(address);
    if (!url.isValid())
        return std::nullopt;
    // The path comes without the query, so a "?v=" suffix never reaches the object name. For
    // bucket "avatars", "/x/avatars/signatures/u1.png" splits into four segments, the bucket is
    // found at 1 and the result is "signatures/u1.png".
    const QStringList segments = url.path(QUrl::FullyDecoded).split(u'/', Qt::SkipEmptyParts);
    const qsizetype at = segments.indexOf(bucket);
    // A bucket that is the last segment names no object, so it counts as no match.
    if (at < 0 || at + 1 >= segments.size())
        return std::nullopt;
    return segments.mid(at + 1).join(u'/');
}

std::optional<QString> profileImageObjectPathOf(const QString& address)
{
    return publicObjectPath(address, kBucket);
}

std::optional<QString> profileImageAddress(const UserProfile& profile, ProfileImageKind kind)
{
    switch (kind) {
    case ProfileImageKind::avatar:
        return profile.avatarUrl;
    case ProfileImageKind::signature:
        return profile.signatureUrl;
    case ProfileImageKind::stamp:
        return profile.stampUrl;
    }
    return std::nullopt;
}

// Rethrows the stored exception to sort it by type. The first matching handler wins, so the
// specific types must stay ahead of std::exception.
ProfileController::ChangeFailure describeProfileImageFailure(ProfileImageKind kind, std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const StorageException& storage) {
        if (storage.statusCode() == QLatin1String("413"))
            return {QStringLiteral("Image file is too large. Maximum size is 2MB.")};
        if (storage.statusCode() == QLatin1String("415"))
            return {QStringLiteral("Unsupported file type. Please use JPG, PNG, or GIF.")};
        return {QStringLiteral("Storage error: ") + storage.message()};
    } catch (const BackendException& backend) {
        return {QStringLiteral("Database error: ") + backend.message(), true};
    } catch (const AccountError& error) {
        return {error.message()};
    } catch (const std::exception& error) {
        return {stripExceptionKind(QString::fromUtf8(error.what()))};
    } catch (...) {
    }
    // Only something thrown that is not a std::exception gets here, as it carries no message to
    // show.
    switch (kind) {
    case ProfileImageKind::avatar:
        return {QStringLiteral("Failed to update avatar")};
    case ProfileImageKind::signature:
        return {QStringLiteral("Failed to upload signature")};
    case ProfileImageKind::stamp:
        break;
    }
    return {QStringLiteral("Failed to upload stamp")};
}

QCoro::Task<UserProfile> ProfileImageRepository::upload(ProfileImageKind kind, QString filePath)
{
    // The repository ends with the account (a sign-out) while the upload waits: afterwards only the
    // client is used, and the profiles only while the ticket holds.
    BackendClient& client = m_client;
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    const QString userId = requireCurrentUserId(client);
    // Read before anything is stored: once the row is updated, the earlier address needed for the
    // clean-up is gone from it.
    const UserProfile current = co_await m_profiles.loadOrCreate();
    throwIfSettingsAccountEnded(alive, QStringLiteral("the profile picture"));
    const QFileInfo info(filePath);
    // A missing file has size 0 and passes here; opening it below is what reports it.
    if (info.size() > kMaxPictureBytes)
        throw AccountError(QStringLiteral("Image file is too large. Maximum size is 2MB."));
    const QString extension = pictureFileExtension(filePath);
    if (!isAcceptedPictureExtension(extension))
        throw AccountError(QStringLiteral("Unsupported file type. Please use JPG, PNG, or GIF."));
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        throw AccountError(QStringLiteral("Could not read the image file: ") + file.errorString());
    QByteArray bytes = file.readAll();
    file.close();
    // The name depends on kind, user and extension alone. A second PNG avatar of u1 lands on
    // "u1.png" again, while a JPG creates "u1.jpg" beside it.
    const QString path = profileImageObjectPath(kind, userId, extension);
    const std::optional<QString> previousAddress = profileImageAddress(current, kind);
    const std::optional<QString> previousPath = previousAddress ? profileImageObjectPathOf(*previousAddress) : std::nullopt;

    StorageBucket bucket = client.storage().from(kBucket);
    const QString contentType = mimeTypeForFileName(extension);
    // Replacing must be allowed, because a new picture of the same type goes to the path already
    // in use.
    auto upload = bucket.upload(path, std::move(bytes), contentType, StorageUpsert::replace, 31536000);
    co_await std::move(upload);
    // Microseconds divided by 1000 give milliseconds. The path may be unchanged, so this number is
    // what makes the new address differ from the old one.
    const QString address = bucket.publicUrl(path).toString() + QStringLiteral("?v=") +
        QString::number(client.clock().now().microsSinceEpoch() / 1000);

    Json changes = Json::object();
    changes[kind == ProfileImageKind::avatar ? "avatar_url" : kind == ProfileImageKind::signature ? "signature_url" : "stamp_url"] =
        address.toStdString();
    changes["updated_at"] = client.clock().now().toIsoUtc().toStdString();
    std::optional<UserProfile> updated;
    // A handler cannot contain co_await, so the exception is kept here and the clean-up is awaited
    // after the try block.
    std::exception_ptr failure;
    try {
        // An account that ended during the upload leaves the row alone, as a refused update does.
        throwIfSettingsAccountEnded(alive, QStringLiteral("the profile picture"));
        auto update = m_profiles.updateColumns(std::move(changes));
        updated = co_await std::move(update);
    } catch (...) {
        failure = std::current_exception();
    }
    // With no earlier picture, or one outside the bucket, previousPath is empty and differs from
    // every path, so the new object is removed too.
    if (failure) {
        // The row still names the earlier picture: a new object of another name would only be
        // left behind, while one that overwrote the earlier object is what the row shows now.
        if (previousPath != path)
            co_await removeImageObject(client, address);
        std::rethrow_exception(failure);
    }
    // Runs only after the row names the new object, so the profile never points at a removed one.
    // Going from "u1.png" to "u1.jpg" removes "u1.png"; from "u1.png" to "u1.png" removes nothing.
    if (previousAddress && previousPath && *previousPath != path)
        co_await removeImageObject(client, *previousAddress);
    co_return *updated;
}

} // namespace quorvane
