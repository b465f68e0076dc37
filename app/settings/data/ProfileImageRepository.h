#pragma once

// The signed-in user's three profile pictures (avatar, signature, stamp) in the public "avatars"
// bucket, and the size and type rules every uploaded picture (these and the company logo) obeys.

#include "core/auth/ProfileController.h"
#include "core/models/CompanyRecords.h"
#include "core/runtime/AsyncGuard.h"

#include <QString>

#include <exception>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;
class ProfileRepository;

// The largest picture the storage accepts (a file of exactly this size passes).
inline constexpr qint64 kMaxPictureBytes = 2097152;

// The text after the file name's last ".", lower-cased; empty when there is none.
QString pictureFileExtension(const QString& filePath);
// jpg, jpeg, png and gif.
bool isAcceptedPictureExtension(const QString& extension);

// The object a public storage address names: the path after its `bucket` segment, without the
// query; none when the address has no such part.
std::optional<QString> publicObjectPath(const QString& address, const QString& bucket);

enum class ProfileImageKind { avatar, signature, stamp };

// "<user>.<ext>", "signatures/<user>.<ext>" or "stamps/<user>.<ext>" in the "avatars" bucket.
QString profileImageObjectPath(ProfileImageKind kind, const QString& userId, const QString& extension);
// publicObjectPath in the "avatars" bucket.
std::optional<QString> profileImageObjectPathOf(const QString& address);
// The address of `kind` in a profile.
std::optional<QString> profileImageAddress(const UserProfile& profile, ProfileImageKind kind);

// How a failed upload ends in the profile controller: the storage service's size and type refusals
// and its other errors, a refused row update (the earlier profile stays: the row is unchanged) and
// anything else by its own message.
ProfileController::ChangeFailure describeProfileImageFailure(ProfileImageKind kind, std::exception_ptr failure);

class ProfileImageRepository {
public:
    ProfileImageRepository(BackendClient& client, ProfileRepository& profiles) : m_client(client), m_profiles(profiles) {}

    // Stores the file as the user's picture of `kind` and returns the profile with its new address
    // (the public address + "?v=" + the upload time in ms, so no cached copy is shown). The earlier
    // object is removed once the new one is referenced, unless the upload overwrote it; a failed
    // row update removes the new object unless it overwrote the earlier one.
    QCoro::Task<UserProfile> upload(ProfileImageKind kind, QString filePath);

private:
    BackendClient& m_client;
    ProfileRepository& m_profiles;
    // Ends with the repository (a sign-out): an upload touches the profiles only while it holds.
    AsyncGuard m_lifetime;
};

} // namespace quorvane
