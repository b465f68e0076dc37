// The company logo and the user's avatar, signature and stamp against the real local backend:
// where each kind is stored, the size and type limits (checked before sending and refused by the
// storage service itself with 413 and 415), each user writing only their own objects, earlier
// objects removed once replaced, a refused row update that leaves no new object behind, and an
// upload whose account ends while it waits.

#include "core/auth/AccountError.h"
#include "core/auth/ProfileController.h"
#include "core/auth/ProfileRepository.h"
#include "core/backend/AuthClient.h"
#include "core/backend/BackendErrors.h"
#include "core/backend/BackendHttpChain.h"
#include "core/backend/StorageClient.h"
#include "core/encryption/EncryptionService.h"
#include "core/runtime/AppErrors.h"
#include "core/tests/auth/AccountTestBackend.h"
#include "core/tests/auth/CompanyKeySignIn.h"
#include "core/tests/auth/HeldHttpClient.h"
#include "core/tests/encryption/TestEncryption.h"
#include "settings/api/CompanyProfileControllers.h"
#include "settings/api/CompanyProfileRepository.h"
#include "settings/data/ProfileImageRepository.h"
#include "testing/RunTask.h"
#include "testing/TempDir.h"
#include "testing/TestSupport.h"

#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using testing::kTestPassword;
using testing::runTask;
using testing::waitUntil;

// The storage goes by the declared type and the size; the bytes need not decode.
QByteArray pngBytes()
{
    // 24 bytes in all: the eight-byte PNG signature, with its length given, then sixteen bytes of
    // text. The size test pads from this length.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray("a stored picture");
}

// Every test gets a new company with its owner signed in on client. Members are destroyed in
// reverse order, so client goes before encryption and seed, and repositories local to a test body
// go before client.
class PictureUploadDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes before the first request of the setup, so that a fault still registered cannot
        // refuse the company or the sign-in.
        seed.clearFaults();
        companyId = seed.createCompany(u"Picture Haulage"_qs);
        userId = signIn(*client, u"owner"_qs);
        // A fatal failure here makes GoogleTest skip the test body, so no test runs without the
        // company key.
        ASSERT_TRUE(testing::loadCompanyKey(*client, encryption.service));
    }

    // Signs in a member of the same company on whichever client is given and returns the user's
    // id. Tests pass a second client to act as somebody else while the owner's session stays as it
    // is.
    QString signIn(BackendClient& c, const QString& role)
    {
        return seed.signInMember(c, companyId, u"picture"_qs, u"Petar"_qs, role);
    }

    // The prefix is anchored at the start of the name: a user id alone finds the avatar "<id>.jpg"
    // but not "signatures/<id>.jpg". An empty prefix matches the whole bucket. Sorting by name
    // lets callers compare with a fixed list.
    QStringList objects(const char* bucket, const QString& prefix)
    {
        QStringList names;
        for (const auto& row : seed.rows(u"select name from storage.objects where bucket_id = $1 and name like $2 order by name"_qs,
                 Json::array({bucket, (prefix + u"%"_qs).toStdString()})))
            names << QString::fromStdString(row["name"].get<std::string>());
        return names;
    }

    // A column name cannot be a bound parameter, so it is joined into the statement; pass only
    // literals from the test. No value comes back as an empty string.
    QString profileColumn(const char* column)
    {
        return seed.value(u"select "_qs + QLatin1String(column) + u" from public.profiles where id = $1"_qs,
            Json::array({userId.toStdString()})).value_or(QString());
    }

    testing::AccountSeed seed;
    testing::TestEncryption encryption;
    std::unique_ptr<BackendClient> client = testing::newBackendClient();
    testing::TempDir files;
    QString companyId;
    QString userId;
};

// Uses no fixture: these are plain functions and need no backend.
TEST(PictureRulesTest, ObjectPathsExtensionsAndFailureTexts)
{
    // The avatar lies at the top of the bucket, the other two kinds in a folder each, so one
    // user's three pictures never share a path.
    EXPECT_EQ(profileImageObjectPath(ProfileImageKind::avatar, u"u1"_qs, u"jpg"_qs), u"u1.jpg"_qs);
    EXPECT_EQ(profileImageObjectPath(ProfileImageKind::signature, u"u1"_qs, u"png"_qs), u"signatures/u1.png"_qs);
    EXPECT_EQ(profileImageObjectPath(ProfileImageKind::stamp, u"u1"_qs, u"gif"_qs), u"stamps/u1.gif"_qs);
    // The object path is what follows the bucket name, without the query:
    // ".../avatars/signatures/u1.jpg?v=17" gives "signatures/u1.jpg". An address that stops at the
    // bucket, lies outside the storage or is no address at all gives no path rather than an empty
    // one.
    const std::pair<QString, std::optional<QString>> addresses[] = {
        {u"http://h/storage/v1/object/public/avatars/signatures/u1.jpg?v=17"_qs, u"signatures/u1.jpg"_qs},
        {u"http://h/storage/v1/object/public/avatars/u1.jpg"_qs, u"u1.jpg"_qs},
        {u"http://h/storage/v1/object/public/avatars"_qs, std::nullopt},
        {u"http://h/other/u1.jpg"_qs, std::nullopt},
        {u"not an address"_qs, std::nullopt},
    };
    for (const auto& [address, path] : addresses)
        EXPECT_EQ(profileImageObjectPathOf(address), path) << address.toStdString();
    // The extension comes back in lower case and is taken from the file name alone: in
    // "/tmp/a.b/photo" the only dot belongs to the folder, so the result is empty.
    EXPECT_EQ(pictureFileExtension(u"/tmp/a.b/Photo.JPEG"_qs), u"jpeg"_qs);
    EXPECT_EQ(pictureFileExtension(u"/tmp/a.b/photo"_qs), QString());
    for (const char* accepted : {"jpg", "jpeg", "png", "gif"})
        EXPECT_TRUE(isAcceptedPictureExtension(QString::fromLatin1(accepted)));
    EXPECT_FALSE(isAcceptedPictureExtension(u"webp"_qs));

    // Pairs the text with keepPrevious so that one comparison checks both. Taking an exception_ptr
    // lets the cases below pass any thrown value, even an int.
    const auto describe = [](ProfileImageKind kind, std::exception_ptr failure) {
        const ProfileController::ChangeFailure d = describeProfileImageFailure(kind, failure);
        return std::make_pair(d.message, d.keepPrevious);
    };
    using Described = std::pair<QString, bool>;
    // For 413 and 415 the service's own wording is replaced by a fixed text; another status, such
    // as the 404 below, passes its wording on after "Storage error: ".
    EXPECT_EQ(describe(ProfileImageKind::avatar, std::make_exception_ptr(StorageException(u"Payload too large"_qs, 413))),
        Described(u"Image file is too large. Maximum size is 2MB."_qs, false));
    EXPECT_EQ(describe(ProfileImageKind::avatar, std::make_exception_ptr(StorageException(u"bad"_qs, 415))),
        Described(u"Unsupported file type. Please use JPG, PNG, or GIF."_qs, false));
    EXPECT_EQ(describe(ProfileImageKind::stamp, std::make_exception_ptr(StorageException(u"Bucket not found"_qs, 404))),
        Described(u"Storage error: Bucket not found"_qs, false));
    // The one case here that keeps the previous profile: the database refused the row, so what was
    // shown before still holds.
    EXPECT_EQ(describe(ProfileImageKind::stamp, std::make_exception_ptr(BackendException(u"42501"_qs, u"denied"_qs))),
        Described(u"Database error: denied"_qs, true));
    EXPECT_EQ(describe(ProfileImageKind::signature, std::make_exception_ptr(AccountError(u"User not authenticated"_qs))),
        Described(u"User not authenticated"_qs, false));
    // A thrown int carries no message, so the text falls back to one chosen by kind: "upload" for
    // the signature, "update" for the avatar.
    EXPECT_EQ(describe(ProfileImageKind::signature, std::make_exception_ptr(42)), Described(u"Failed to upload signature"_qs, false));
    EXPECT_EQ(describe(ProfileImageKind::avatar, std::make_exception_ptr(42)), Described(u"Failed to update avatar"_qs, false));
}

TEST_F(PictureUploadDataTest, EachKindIsStoredUnderItsOwnNameAndReplacingOneLeavesTheOthers)
{
    ProfileRepository profiles(*client);
    ProfileImageRepository repository(*client, profiles);
    // The upper-case extension is deliberate: the paths expected below end in ".jpg", so the
    // stored name must use the lower-case form.
    const QString photo = files.write(u"Photo.JPG"_qs, pngBytes());
    const struct {
        ProfileImageKind kind;
        const char* column;
        QString path;
    } kinds[] = {
        {ProfileImageKind::avatar, "avatar_url", userId + u".jpg"_qs},
        {ProfileImageKind::signature, "signature_url", u"signatures/"_qs + userId + u".jpg"_qs},
        {ProfileImageKind::stamp, "stamp_url", u"stamps/"_qs + userId + u".jpg"_qs},
    };
    for (const auto& kind : kinds) {
        // The same file serves all three kinds, so only the kind can make the paths differ.
        const UserProfile profile = runTask(repository.upload(kind.kind, photo));
        const QString address = profileImageAddress(profile, kind.kind).value_or(QString());
        EXPECT_EQ(profileImageObjectPathOf(address), kind.path);
        // A replaced picture can keep its path, so the version in the query is what makes its
        // address change.
        EXPECT_TRUE(address.contains(u"?v="_qs)) << address.toStdString();
        EXPECT_EQ(profileColumn(kind.column), address);
    }
    // Lists the whole bucket and then keeps names containing the user id anywhere, which catches
    // the two folders as well and leaves out other users' objects.
    EXPECT_EQ(objects("avatars", QString()).filter(userId).size(), 3);

    // A second signature overwrites the same object under a new address; a PNG replaces it and
    // the earlier JPEG goes, while the avatar and stamp stay.
    const QString first = profileColumn("signature_url");
    // The path must stay equal while the address differs, which checks the version part by itself.
    const UserProfile again = runTask(repository.upload(ProfileImageKind::signature, photo));
    EXPECT_NE(again.signatureUrl, first);
    EXPECT_EQ(profileImageObjectPathOf(*again.signatureUrl), profileImageObjectPathOf(first));
    runTask(repository.upload(ProfileImageKind::signature, files.write(u"sig.png"_qs, pngBytes())));
    // A PNG has another path than the JPEG, so it cannot overwrite it; the old object has to be
    // deleted as a step of its own.
    EXPECT_EQ(objects("avatars", u"signatures/"_qs + userId), QStringList{u"signatures/"_qs + userId + u".png"_qs});
    EXPECT_EQ(objects("avatars", userId), QStringList{userId + u".jpg"_qs});
    EXPECT_EQ(objects("avatars", u"stamps/"_qs + userId), QStringList{u"stamps/"_qs + userId + u".jpg"_qs});

    // The public address reads the stored picture without a session.
    BackendRequest request;
    request.method = "GET";
    request.url = QUrl(profileColumn("stamp_url"));
    const BackendResponse response = runTask(client->send(std::move(request)));
    EXPECT_EQ(response.statusCode, 200);
    // The bytes come back exactly as sent, so nothing on the way re-encodes the picture.
    EXPECT_EQ(response.body, pngBytes());
}

TEST_F(PictureUploadDataTest, SizeAndTypeLimitsHoldBeforeSendingAndOnTheServer)
{
    ProfileRepository profiles(*client);
    ProfileImageRepository repository(*client, profiles);
    QByteArray exact = pngBytes();
    // Pads to exactly kMaxPictureBytes, the largest size that must still be accepted; adding one
    // "x" below then crosses the limit.
    exact.append(QByteArray(kMaxPictureBytes - exact.size(), '\0'));
    const UserProfile stored = runTask(repository.upload(ProfileImageKind::avatar, files.write(u"exact.png"_qs, exact)));
    EXPECT_TRUE(stored.avatarUrl.has_value());
    // Returns the message of a refusal, or an empty string when the upload went through. Only
    // AccountError is caught, so a StorageException from the service would fail the test: the
    // refusal has to come from the check made before sending.
    const auto refusal = [&](const QString& name, const QByteArray& bytes) -> QString {
        try {
            runTask(repository.upload(ProfileImageKind::avatar, files.write(name, bytes)));
        } catch (const AccountError& error) {
            return error.message();
        }
        return QString();
    };
    EXPECT_EQ(refusal(u"big.png"_qs, exact + "x"), u"Image file is too large. Maximum size is 2MB."_qs);
    EXPECT_EQ(refusal(u"photo.webp"_qs, pngBytes()), u"Unsupported file type. Please use JPG, PNG, or GIF."_qs);
    // Neither refusal touched the row: it still names the picture of exactly the allowed size.
    EXPECT_EQ(profileColumn("avatar_url"), *stored.avatarUrl);

    // The storage service refuses the same on its own, for a client that skips the checks.
    const auto status = [&](const char* bucket, const QString& path, const QByteArray& bytes, const char* type) {
        // Goes straight to the storage client, past the repository and its checks. "200" stands
        // for no exception, not for a status read from a response.
        try {
            runTask(client->storage().from(QString::fromLatin1(bucket)).upload(path, bytes, QString::fromLatin1(type), StorageUpsert::replace));
        } catch (const StorageException& error) {
            return error.statusCode();
        }
        return u"200"_qs;
    };
    // The paths in these four calls all belong to the signed-in user, so size or type is the only
    // ground for refusal. The ".webp" upload carries PNG bytes: the declared type decides.
    EXPECT_EQ(status("avatars", userId + u".png"_qs, exact + "x", "image/png"), u"413"_qs);
    EXPECT_EQ(status("avatars", userId + u".webp"_qs, pngBytes(), "image/webp"), u"415"_qs);
    EXPECT_EQ(status("company-logos", userId + u"/logo_1.png"_qs, exact + "x", "image/png"), u"413"_qs);
    EXPECT_EQ(status("company-logos", userId + u"/logo_1.svg"_qs, pngBytes(), "image/svg+xml"), u"415"_qs);

    // Nobody writes under another user's name.
    auto other = testing::newBackendClient();
    // The second user belongs to the same company, which shows that sharing a company gives no
    // right to write a colleague's objects.
    const QString otherId = signIn(*other, u"member"_qs);
    // Sends small bytes with an accepted type, so that only the path can be the reason for a
    // refusal.
    const auto foreign = [&](const char* bucket, const QString& path) {
        try {
            runTask(other->storage().from(QString::fromLatin1(bucket)).upload(path, pngBytes(), u"image/png"_qs, StorageUpsert::replace));
        } catch (const StorageException& error) {
            return error.httpStatus();
        }
        return 200;
    };
    EXPECT_GE(foreign("avatars", userId + u".png"_qs), 400);
    EXPECT_GE(foreign("avatars", u"stamps/"_qs + userId + u".png"_qs), 400);
    EXPECT_GE(foreign("company-logos", userId + u"/logo_2.png"_qs), 400);
    // The counterpart to the three refusals: the same call under the user's own name goes through,
    // so it was the name that was refused.
    EXPECT_EQ(foreign("avatars", otherId + u".png"_qs), 200);
}

TEST_F(PictureUploadDataTest, AFailedRowUpdateLeavesNoNewObjectAndTheControllerShowsIt)
{
    ProfileRepository profiles(*client);
    ProfileImageRepository repository(*client, profiles);
    ProfileController controller(profiles);
    // The controller loads the profile by itself; waiting for that first load keeps it from mixing
    // with the changes below.
    ASSERT_TRUE(waitUntil([&] { return controller.profile().has_value(); }));
    const QString photo = files.write(u"photo.png"_qs, pngBytes());
    runTask(repository.upload(ProfileImageKind::stamp, photo));
    // The stamp was uploaded through the repository directly, so the controller has to read the
    // profile again before it can be expected to keep that stamp.
    runTask(controller.refresh());
    // Registered only after the first stamp is stored. It refuses two row updates, one for each of
    // the two stamp changes that follow; uploads to the storage do not match the path and still
    // succeed.
    seed.fault({{"kind", "error"}, {"method", "PATCH"}, {"path", "/rest/v1/profiles"}, {"status", 500}, {"code", "XX000"},
        {"message", "profiles down"}, {"times", 2}});
    // Same path: the overwritten object is what the unchanged row shows, so it stays.
    const auto change = [&](ProfileImageKind kind, const QString& file) {
        // applyChange gets the upload as a function to start itself, and a second one that turns a
        // failure into text and the keepPrevious choice. What it returns here is that text.
        return runTask(controller.applyChange([&, kind, file] { return repository.upload(kind, file); },
            [kind](std::exception_ptr failure) { return describeProfileImageFailure(kind, failure); }));
    };
    EXPECT_EQ(change(ProfileImageKind::stamp, photo), u"Database error: profiles down"_qs);
    EXPECT_EQ(objects("avatars", u"stamps/"_qs + userId), QStringList{u"stamps/"_qs + userId + u".png"_qs});
    // Another path: the new object is removed, and the earlier profile stays on screen.
    EXPECT_EQ(change(ProfileImageKind::stamp, files.write(u"photo.jpg"_qs, pngBytes())), u"Database error: profiles down"_qs);
    EXPECT_EQ(objects("avatars", u"stamps/"_qs + userId), QStringList{u"stamps/"_qs + userId + u".png"_qs});
    ASSERT_TRUE(controller.profile().has_value());
    EXPECT_EQ(profileImageObjectPathOf(controller.profile()->stampUrl.value_or(QString())), u"stamps/"_qs + userId + u".png"_qs);
    seed.clearFaults();
    // A file that is too large puts the controller in error with the message.
    QByteArray big(kMaxPictureBytes + 1, 'x');
    // A GIF is an accepted type, so the size alone is refused. Unlike the database errors above,
    // this failure does not keep the earlier profile.
    EXPECT_EQ(change(ProfileImageKind::avatar, files.write(u"big.gif"_qs, big)), u"Image file is too large. Maximum size is 2MB."_qs);
    EXPECT_TRUE(std::holds_alternative<ProfileStateError>(controller.state()));
}

// The account ends (a sign-out ends both repositories) while an upload waits, for the profile or
// for the storage; then the answer comes. The upload stops with the account's end: the row still
// names the earlier picture, and an object the upload stored meanwhile goes again.
TEST_F(PictureUploadDataTest, AnUploadWhoseAccountEndsWhileItWaitsLeavesTheRowAndNoNewObject)
{
    // Each predicate picks the requests that can be held back: the first stops the upload while it
    // reads the profile, the second while the picture is on its way to the storage.
    const struct {
        const char* what;
        std::function<bool(const BackendRequest&)> waitsOn;
    } waits[] = {
        {"profile read", [](const BackendRequest& r) { return r.method == "GET" && r.url.path() == u"/rest/v1/profiles"_qs; }},
        {"upload",
            [](const BackendRequest& r) { return r.method == "POST" && r.url.path().startsWith(u"/storage/v1/object/avatars/"_qs); }},
    };
    for (const auto& wait : waits) {
        SCOPED_TRACE(wait.what);
        auto held = std::make_shared<testing::HeldHttpClient>(buildBackendHttpClient(nullptr, testing::systemClock()), wait.waitsOn);
        // Lets every matching request through for now; otherwise the sign-in or the earlier upload
        // could wait for good on a held answer.
        held->releaseBelow(1 << 20);
        const std::unique_ptr<BackendClient> own = testing::newBackendClient(held);
        const QString ownId = signIn(*own, u"member"_qs);
        // Held by pointer so that both can be destroyed in the middle of the upload, while the
        // client they use lives on.
        auto profiles = std::make_unique<ProfileRepository>(*own);
        auto repository = std::make_unique<ProfileImageRepository>(*own, *profiles);
        // The earlier picture is a PNG and the later one a JPEG, so they have different paths and
        // a left-over new object would show in the listing.
        const UserProfile earlier = runTask(repository->upload(ProfileImageKind::avatar, files.write(u"earlier.png"_qs, pngBytes())));
        ASSERT_TRUE(earlier.avatarUrl.has_value());
        // Requests are numbered from zero, so the count so far is the number of the next one.
        // After three matching requests, first is 3: numbers 0 to 2 stay released and number 3
        // waits.
        const int first = held->sent;
        held->releaseBelow(first);

        // A QCoro task starts running at once, so the upload is already under way here without
        // being awaited.
        QCoro::Task<UserProfile> uploading = repository->upload(ProfileImageKind::avatar, files.write(u"photo.jpg"_qs, pngBytes()));
        // Waits until the held request has its answer, so in the second round the object can
        // already be stored when the account ends.
        ASSERT_TRUE(waitUntil([&] { return held->answered.contains(first); }));
        // The image repository was built on the profile repository, so it goes first.
        repository.reset();
        profiles.reset();
        held->releaseBelow(1 << 20);
        QString failure;
        try {
            // Had the upload finished normally, failure would stay empty and the comparison below
            // would fail.
            runTask(std::move(uploading));
        } catch (const AppError& error) {
            failure = error.message();
        }
        EXPECT_EQ(failure, u"The account ended while the profile picture was being saved."_qs);
        EXPECT_EQ(seed.value(u"select avatar_url from public.profiles where id = $1"_qs, Json::array({ownId.toStdString()})),
            earlier.avatarUrl);
        // Checks both directions: the new JPEG is not left behind, and the clean-up has not taken
        // the PNG that the row still names.
        EXPECT_EQ(objects("avatars", ownId), QStringList{ownId + u".png"_qs});
    }
}

TEST_F(PictureUploadDataTest, LogoIsStoredUnderANewNameTheOldOneRemovedAndAMemberRefused)
{
    // The logo address is written to this row, whose id is the user's own, so it must exist before
    // the first upload.
    seed.exec(u"insert into public.company_profiles (id, vat_number, company_name, country_code, is_valid) values ($1, 'BG175074752', 'Picture Haulage', 'BG', true)"_qs,
        Json::array({userId.toStdString()}));
    CompanyProfileRepository repository(*client, encryption.fields);
    const CompanyProfile first = runTask(repository.uploadLogo(files.write(u"logo.PNG"_qs, pngBytes())));
    ASSERT_TRUE(first.logoUrl.has_value());
    const std::optional<QString> firstPath = publicObjectPath(*first.logoUrl, u"company-logos"_qs);
    ASSERT_TRUE(firstPath.has_value());
    EXPECT_TRUE(QRegularExpression(u"^"_qs + userId + u"/logo_\\d+\\.png$"_qs).match(*firstPath).hasMatch()) << firstPath->toStdString();
    // The second logo's name carries a later millisecond than the first's: it is uploaded once the
    // client's clock reads one.
    const qint64 firstMillisecond = firstPath->section(u'_', -1).section(u'.', 0, 0).toLongLong();
    // The number is cut from the name: "logo_17.png" gives "17.png", then 17. Microseconds are
    // divided down to milliseconds, so 17999 still reads 17 and the wait ends at 18000. An equal
    // millisecond would give the same name.
    ASSERT_TRUE(waitUntil([&] { return client->clock().now().microsSinceEpoch() / 1000 > firstMillisecond; }));
    const CompanyProfile second = runTask(repository.uploadLogo(files.write(u"logo2.jpg"_qs, pngBytes())));
    // Logo names differ on each upload, so nothing is overwritten; a single entry means the first
    // logo was deleted.
    EXPECT_EQ(objects("company-logos", userId), QStringList{*publicObjectPath(*second.logoUrl, u"company-logos"_qs)});

    // Takes the repository as a parameter so that the owner's and the member's can both be tried.
    // Storage errors give status and text, account errors only text, which shows in the expected
    // strings which type was thrown.
    const auto failure = [&](CompanyProfileRepository& r, const QString& name, const QByteArray& bytes) -> QString {
        try {
            runTask(r.uploadLogo(files.write(name, bytes)));
        } catch (const StorageException& error) {
            return error.statusCode() + u" "_qs + error.message();
        } catch (const AccountError& error) {
            return error.message();
        }
        return QString();
    };
    EXPECT_EQ(failure(repository, u"big.png"_qs, QByteArray(kMaxPictureBytes + 1, 'x')), u"413 File size exceeds 2MB limit"_qs);
    EXPECT_EQ(failure(repository, u"logo.bmp"_qs, pngBytes()), u"415 Unsupported file type"_qs);

    // A member's own profile row is not theirs to change: the row update is refused and the
    // uploaded object removed again.
    auto member = testing::newBackendClient();
    const QString memberId = signIn(*member, u"member"_qs);
    // Gives the member a row under their own id, so the "Company profile not found" expected below
    // comes from the refused update and not from an absent row.
    seed.exec(u"insert into public.company_profiles (id, vat_number, company_name, country_code, is_valid) values ($1, 'BG175074752', 'Picture Haulage', 'BG', true)"_qs,
        Json::array({memberId.toStdString()}));
    CompanyProfileRepository memberRepository(*member, encryption.fields);
    EXPECT_EQ(failure(memberRepository, u"logo.png"_qs, pngBytes()), u"Company profile not found"_qs);
    EXPECT_TRUE(objects("company-logos", memberId).isEmpty());

    // The controller puts back the profile it had.
    CompanyProfileController controller(repository);
    // Without a loaded profile there would be nothing for the controller to put back.
    ASSERT_TRUE(waitUntil([&] { return controller.profile().has_value(); }));
    // Here the failure reaches the caller as an exception, while ProfileController's applyChange
    // above returns it as text.
    EXPECT_THROW(runTask(controller.uploadLogo(files.write(u"bad.tiff"_qs, pngBytes()))), StorageException);
    ASSERT_TRUE(controller.profile().has_value());
    EXPECT_EQ(controller.profile()->logoUrl, second.logoUrl);
}

} // namespace
} // namespace quorvane
