/*
 * Runs a real backend server as a child process for tests, each on its own copy of an already
 * migrated PostgreSQL cluster. A launch finds or builds a template under a file lock, copies it
 * into a run folder, forks the server, waits for its READY line, and then reads the keys the
 * server wrote. The address, keys and process id gathered there feed the tokens, database
 * connections and CPU figures handed to tests, so those need a successful launch first. Stopping
 * ends the process before its folder is deleted. Templates outlive a run and are shared between
 * processes, while run folders carry the process id so that later launches can clear abandoned
 * ones.
 */
#include "harness/BackendHarness.h"

#include "core/Jwt.h"
#include "db/Migrator.h"
#include "db/PgConnection.h"
#include "db/PgParams.h"
#include "paths/BuildPaths.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QUuid>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>


namespace quorvane::backend::testing {

namespace {

// The folder for this user's templates and runs: <tmp>/quorvane-backend-tests-<uid>, which must be
// a real folder of this user's. When someone else holds that name, a fresh folder of a unique
// name serves this process alone. Traversable but not listable by others: PostgreSQL runs as
// "postgres" when the tests run as root and must reach its cluster inside.
QString harnessRoot()
{
    // Worked out once per process, so each caller gets the same folder. An empty string means that
    // no folder could be made, which launch() reports.
    static const QString root = [] {
        const QByteArray shared = QFile::encodeName(
            QDir(QDir::tempPath()).filePath(QStringLiteral("quorvane-backend-tests-%1").arg(::geteuid())));
        ::mkdir(shared.constData(), 0711);
        // The result of mkdir is not needed, since the folder often exists already; this check
        // decides. lstat does not follow a symbolic link, so a link under this name is refused.
        // The chmod repeats the mode because the umask may have narrowed it.
        struct stat info{};
        if (::lstat(shared.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid()) {
            ::chmod(shared.constData(), 0711);
            return QFile::decodeName(shared);
        }
        // mkdtemp writes the final name over the X characters in place and creates the folder with
        // mode 0700, hence the chmod after it.
        QByteArray unique = QFile::encodeName(QDir(QDir::tempPath()).filePath(QStringLiteral("quorvane-backend-tests-XXXXXX")));
        if (!::mkdtemp(unique.data()))
            return QString();
        ::chmod(unique.constData(), 0711);
        return QFile::decodeName(unique);
    }();
    return root;
}

bool processAlive(qint64 pid)
{
    // Signal 0 only tests whether the process exists, and EPERM means that it does but belongs to
    // another user. Zero and negative ids are ruled out first because kill would take them as
    // process groups.
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

// Folders named run-<pid>-... whose process is gone were left by a crashed test.
void removeStaleRuns(const QString &root)
{
    const auto entries = QDir(root).entryList({QStringLiteral("run-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &name : entries) {
        bool ok = false;
        // "run-1234-a1B2c3" gives 1234. A name without a number there is left alone.
        const qint64 pid = name.section(QLatin1Char('-'), 1, 1).toLongLong(&ok);
        if (ok && !processAlive(pid))
            QDir(QDir(root).filePath(name)).removeRecursively();
    }
}

// Returns an empty string on success and a message otherwise, the convention of the template
// helpers and launch() as well. The merged channels put the program's error output into that
// message.
QString runProgram(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(30000))
        return QStringLiteral("cannot run %1: %2").arg(program, process.errorString());
    process.waitForFinished(600000);
    // The exit code means something only after a normal exit, so a crash is tested for separately.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QStringLiteral("%1 failed: %2").arg(program, QString::fromLocal8Bit(process.readAll()).trimmed());
    return {};
}

QStringList migrationArguments(const QStringList &folders)
{
    // The option is repeated for each folder in the given order: folders a and b give --migrations
    // a --migrations b.
    QStringList arguments;
    for (const QString &folder : folders)
        arguments << QStringLiteral("--migrations") << folder;
    return arguments;
}

// Holds an exclusive lock on a file while it lives: concurrent test binaries (ctest -j) build
// the template once and wait for each other.
class FileLock
{
public:
    // An flock lock belongs to the open file, which a child process would inherit. O_CLOEXEC
    // closes it in programs started meanwhile, so none of them can keep the lock held after this
    // object is gone.
    explicit FileLock(const QString &path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_CREAT | O_RDWR | O_CLOEXEC, 0600))
    {
        // Blocks until the current holder lets go, which can take as long as building a whole
        // template.
        if (m_fd >= 0)
            ::flock(m_fd, LOCK_EX);
    }
    ~FileLock()
    {
        // Closing the only descriptor also releases the lock. The file itself stays, so that all
        // processes lock the same one.
        if (m_fd >= 0)
            ::close(m_fd);
    }

private:
    int m_fd;
};

QString buildTemplate(const QString &server, const QString &root, const QStringList &folders, const QString &target);

// Copies a migrated cluster for exactly these migration files and this server binary into
// instanceDir, building that template first when it does not exist yet.
QString copyTemplate(const QString &server, const QString &root, const QStringList &folders, const QString &instanceDir)
{
    // Keyed by content: what a template holds follows from the server that bootstrapped it and
    // the migrations it ran, so a rebuilt server or an edited migration gets a template of its own.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    {
        QFile program(server);
        if (!program.open(QIODevice::ReadOnly) || !hash.addData(&program))
            return QStringLiteral("cannot read %1").arg(program.fileName());
    }
    QString listError;
    for (const QString &path : Migrator::migrationFiles(folders, &listError)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("cannot read %1").arg(path);
        // The name goes into the hash along with the content, so renaming a migration also leads
        // to a new template.
        hash.addData(QFileInfo(path).fileName().toUtf8());
        hash.addData(file.readAll());
    }
    if (!listError.isEmpty())
        return listError;
    const QString key = QString::fromLatin1(hash.result().toHex().left(24));
    const QString target = QDir(root).filePath(QStringLiteral("template-") + key);

    // Held until this function returns, so it covers the check, the build and the copy. Without it
    // two processes could build the same template at once, or the clean-up in buildTemplate()
    // could delete one while it is being copied.
    FileLock lock(QDir(root).filePath(QStringLiteral("template.lock")));
    // A template gets its final name only by the rename at the end of a build, so finding this
    // file there means that the build was completed.
    if (!QFileInfo::exists(target + QStringLiteral("/pg/data/PG_VERSION"))) {
        if (QString failure = buildTemplate(server, root, folders, target); !failure.isEmpty())
            return failure;
    }
    ::utimes(QFile::encodeName(target).constData(), nullptr); // marks the template as in use
    // The target folder exists already, so cp creates pg inside it. The -a option keeps owners and
    // modes, which matters because PostgreSQL refuses a data folder with loose permissions.
    return runProgram(QStringLiteral("cp"), {QStringLiteral("-a"), target + QStringLiteral("/pg"), instanceDir});
}

// The caller must hold the template lock, because the working folder has a fixed name and old
// templates are deleted here.
QString buildTemplate(const QString &server, const QString &root, const QStringList &folders, const QString &target)
{
    const QString building = target + QStringLiteral(".building");
    // A build that was cut short may have left this folder behind, and its contents cannot be
    // relied on.
    QDir(building).removeRecursively();
    QDir().mkpath(building);
    ::chmod(QFile::encodeName(building).constData(), 0711);
    QStringList arguments = {QStringLiteral("--data-dir"), building, QStringLiteral("--init-only"),
                             QStringLiteral("--no-fsync"), QStringLiteral("--quiet")};
    arguments << migrationArguments(folders);
    if (QString failure = runProgram(server, arguments); !failure.isEmpty())
        return failure;
    // Each instance makes its own keys.
    QFile::remove(QDir(building).filePath(QStringLiteral("config.json")));
    QFile::remove(QDir(building).filePath(QStringLiteral("client.env")));
    // Templates of migration sets nobody used for an hour are of no further use. (Test binaries
    // with other fixture folders use other templates at the same time, so age decides; each
    // use touches its template.)
    const QDateTime hourAgo = QDateTime::currentDateTimeUtc().addSecs(-3600);
    // The pattern also matches folders ending in .building, so abandoned builds age out too; the
    // current one is spared by name.
    for (const QFileInfo &entry : QDir(root).entryInfoList({QStringLiteral("template-*")}, QDir::Dirs | QDir::NoDotAndDotDot))
        if (entry.absoluteFilePath() != building && entry.lastModified() < hourAgo)
            QDir(entry.absoluteFilePath()).removeRecursively();
    // Both names are in the same folder, so the template appears under its final name in one step
    // and never half filled.
    if (!QDir().rename(building, target))
        return QStringLiteral("cannot move the template into %1").arg(target);
    return {};
}

QString tail(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = file.readAll();
    // Only the last 4000 bytes are kept, so that an error message shows the end of a long log.
    return QString::fromLocal8Bit(text.right(4000));
}

} // namespace

BackendHarness &BackendHarness::shared(const Options &options)
{
    // The first call starts the server and its options count; later calls get the same instance
    // and their options are ignored. It is stopped when the static is destroyed at normal program
    // exit.
    static std::unique_ptr<BackendHarness> instance = [&options] {
        auto started = start(options);
        return started;
    }();
    return *instance;
}

std::unique_ptr<BackendHarness> BackendHarness::start(const Options &options)
{
    std::unique_ptr<BackendHarness> harness(new BackendHarness);
    // A failed launch ends the whole test program, so callers never get a null pointer. abort()
    // runs no destructors, so the run folder stays until a later launch finds its process gone.
    if (const QString error = harness->launch(options); !error.isEmpty()) {
        std::fprintf(stderr, "backend harness: %s\n", error.toLocal8Bit().constData());
        std::fflush(stderr);
        std::abort();
    }
    return harness;
}

BackendHarness::~BackendHarness()
{
    stop();
}

QString BackendHarness::launch(const Options &options)
{
    const QString root = harnessRoot();
    removeStaleRuns(root);

    // The server and the product migrations of the build this program belongs to.
    QString pathError;
    const QString server = buildpaths::recordedPath(QStringLiteral("backend"), &pathError);
    if (server.isEmpty())
        return QStringLiteral("cannot find quorvane-backend: %1").arg(pathError);
    const QString source = buildpaths::sourceDir(&pathError);
    if (source.isEmpty())
        return QStringLiteral("cannot find the migrations: %1").arg(pathError);
    // The product migrations come first and the test's own follow. The same list goes into the
    // template key and the server's arguments, so both speak of the same set.
    QStringList folders = {QDir(source).filePath(QStringLiteral("backend/migrations"))};
    for (const QString &folder : options.extraMigrationDirs)
        folders.append(QDir(folder).absolutePath());

    if (root.isEmpty())
        return QStringLiteral("cannot create a private folder in %1").arg(QDir::tempPath());
    // The process id in the name is what removeStaleRuns() reads to tell whether the folder is
    // still in use.
    QByteArray runDir = QFile::encodeName(QDir(root).filePath(QStringLiteral("run-%1-XXXXXX").arg(::getpid())));
    if (!::mkdtemp(runDir.data()))
        return QStringLiteral("cannot create a folder in %1").arg(root);
    ::chmod(runDir.constData(), 0711);
    m_dataDir = QFile::decodeName(runDir);
    if (QString failure = copyTemplate(server, root, folders, m_dataDir); !failure.isEmpty())
        return failure;

    // Port 0 lets the system pick a free port, so servers of parallel tests do not collide. The
    // real port is known only from the READY line.
    QStringList arguments = {QStringLiteral("--data-dir"), m_dataDir, QStringLiteral("--port"), QStringLiteral("0"),
                             QStringLiteral("--no-fsync"), QStringLiteral("--quiet"), QStringLiteral("--workers"),
                             QString::number(options.workers)};
    // Under test hooks the geofence and ETA monitors and the tachograph sync pass only when a test runs them (a later
    // argument of the test's own wins).
    if (options.testHooks)
        arguments << QStringLiteral("--test-hooks") << QStringLiteral("--geofence-monitor-interval-s") << QStringLiteral("0")
                  << QStringLiteral("--eta-monitor-interval-s") << QStringLiteral("0")
                  << QStringLiteral("--tacho-sync-interval-s") << QStringLiteral("0");
    arguments << migrationArguments(folders) << options.serverArguments;

    // argv holds bare pointers into these arrays, so they must stay unchanged until execv. All of
    // it is prepared before the fork, because allocating memory in the child could deadlock if
    // another thread held the allocator's lock at that moment.
    std::vector<QByteArray> storage;
    storage.push_back(QFile::encodeName(server));
    for (const QString &argument : arguments)
        storage.push_back(argument.toLocal8Bit());
    std::vector<char *> argv;
    for (auto &item : storage)
        argv.push_back(item.data());
    // execv finds the end of the list by this null pointer.
    argv.push_back(nullptr);
    const QByteArray logPath = QFile::encodeName(QDir(m_dataDir).filePath(QStringLiteral("server.log")));

    // O_CLOEXEC closes both original ends when the server program starts. The copy that dup2 puts
    // on standard output does not have the flag and stays open.
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return QStringLiteral("cannot create a pipe");
    // Taken before the fork so that the child can compare. If the parent dies before the child
    // asks for its death signal, that signal never comes; a changed parent id reveals this and the
    // child exits.
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0)
        return QStringLiteral("cannot fork");
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent)
            ::_exit(1);
        if (options.maxOpenFiles > 0) {
            rlimit files{};
            ::getrlimit(RLIMIT_NOFILE, &files);
            // Only the soft limit changes; the hard limit is passed back as it was read. A value
            // of 0 in the options keeps the inherited limits.
            files.rlim_cur = static_cast<rlim_t>(options.maxOpenFiles);
            ::setrlimit(RLIMIT_NOFILE, &files);
        }
        // If the log cannot be opened, errors go to the test's own stderr. If execv fails, the
        // child exits with 127, which the parent notices as the end of the pipe.
        const int log = ::open(logPath.constData(), O_CREAT | O_WRONLY | O_APPEND, 0600);
        ::dup2(pipeFds[1], STDOUT_FILENO);
        if (log >= 0)
            ::dup2(log, STDERR_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    // From here on stop() has a process to end. The parent then closes its copy of the write end;
    // while that was open, the read below would never see the end of the stream if the server
    // died.
    m_pid = pid;
    ::close(pipeFds[1]);

    QByteArray output;
    // One limit of 120 seconds for the whole start-up: each poll gets only the time that is left.
    const qint64 deadline = QDateTime::currentMSecsSinceEpoch() + 120000;
    while (!output.contains('\n') || !output.contains("READY ")) {
        const qint64 left = deadline - QDateTime::currentMSecsSinceEpoch();
        pollfd poller{pipeFds[0], POLLIN, 0};
        if (left <= 0 || ::poll(&poller, 1, static_cast<int>(left)) <= 0) {
            ::close(pipeFds[0]);
            return QStringLiteral("the server did not start in time; log:\n%1").arg(tail(QString::fromLocal8Bit(logPath)));
        }
        char buffer[512];
        const ssize_t got = ::read(pipeFds[0], buffer, sizeof buffer);
        // Zero bytes means that no writer is left, so the server is gone and its log tells more
        // than the pipe.
        if (got <= 0) {
            ::close(pipeFds[0]);
            return QStringLiteral("the server stopped during start-up; log:\n%1").arg(tail(QString::fromLocal8Bit(logPath)));
        }
        output.append(buffer, got);
        const qsizetype ready = output.indexOf("READY ");
        if (ready >= 0 && output.indexOf('\n', ready) > ready)
            break;
    }
    ::close(pipeFds[0]);
    const qsizetype ready = output.indexOf("READY ");
    m_baseUrl = QString::fromLatin1(output.mid(ready + 6, output.indexOf('\n', ready) - ready - 6)).trimmed();
    m_port = static_cast<quint16>(m_baseUrl.section(QLatin1Char(':'), -1).toUInt());

    // Only the pg folder was copied from the template, so these keys are this server's own. They
    // are read after READY because the file is not there before the server has run.
    QFile config(QDir(m_dataDir).filePath(QStringLiteral("config.json")));
    if (!config.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read the server's keys");
    const auto json = nlohmann::json::parse(config.readAll().toStdString(), nullptr, false);
    if (!json.is_object())
        return QStringLiteral("the server's keys are unreadable");
    // A missing key gives an empty string here, not a failed launch.
    m_anonKey = QByteArray::fromStdString(json.value("anon_key", std::string()));
    m_serviceKey = QByteArray::fromStdString(json.value("service_key", std::string()));
    m_jwtSecret = QByteArray::fromStdString(json.value("jwt_secret", std::string()));
    return {};
}

void BackendHarness::stop()
{
    // Clearing the id afterwards makes a second call harmless: the destructor calls this again
    // after an explicit stop, and by then the system may have given the id to another process.
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        int status = 0;
        bool exited = false;
        for (int i = 0; i < 3000 && !exited; ++i) { // up to 30 s for a clean cluster shutdown
            // With WNOHANG waitpid returns 0 while the server still runs. Once it returns the id,
            // the child has also been reaped and leaves no zombie.
            exited = ::waitpid(m_pid, &status, WNOHANG) == m_pid;
            if (!exited)
                ::usleep(10000);
        }
        if (!exited) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, &status, 0);
        }
        m_pid = -1;
    }
    // Done last, since the server and its cluster use this folder until they end. Setting the
    // variable to a non-empty value keeps the folder for inspection, but a later launch removes it
    // as stale once this process is gone.
    if (!m_dataDir.isEmpty() && qEnvironmentVariableIsEmpty("QUORVANE_KEEP_BACKEND"))
        QDir(m_dataDir).removeRecursively();
}

QByteArray BackendHarness::userToken(const QString &userId, const nlohmann::json &extraClaims, qint64 ttlSeconds) const
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    nlohmann::json claims = {{"aud", "authenticated"},
                             {"role", "authenticated"},
                             {"sub", userId.toStdString()},
                             {"session_id", QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString()},
                             {"iat", now},
                             {"exp", now + ttlSeconds},
                             {"iss", "quorvane-backend"}};
    // Runs after the defaults, so a test can replace any of them, for example the role. A negative
    // lifetime gives an expired token: with now at 1000 and -60 seconds, exp is 940.
    for (const auto &[key, value] : extraClaims.items())
        claims[key] = value;
    return Jwt::sign(claims, m_jwtSecret);
}

QByteArray BackendHarness::superuserConnInfo() const
{
    // A host that is a path makes libpq use the Unix socket in that folder. The port is then just
    // part of the socket's file name, so many clusters can use 5432 at the same time.
    return "host='" + QFile::encodeName(QDir(m_dataDir).filePath(QStringLiteral("pg/run"))) +
           "' port=5432 dbname=postgres user=postgres";
}

QByteArray BackendHarness::authenticatorConnInfo() const
{
    return "host='" + QFile::encodeName(QDir(m_dataDir).filePath(QStringLiteral("pg/run"))) +
           "' port=5432 dbname=postgres user=authenticator";
}

qint64 BackendHarness::serverCpuMs() const
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(m_pid));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray stat = file.readAll();
    // Fields after the command name, which is in parentheses and may hold blanks.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    // The first field after the command name is the state, the third of the whole line, so indexes
    // 11 and 12 are fields 14 and 15: user and system time. They cover this process alone, not its
    // children.
    if (fields.size() < 13)
        return -1;
    const qint64 ticks = fields[11].toLongLong() + fields[12].toLongLong();
    // At 100 ticks per second, 250 ticks are 2500 ms.
    return ticks * 1000 / ::sysconf(_SC_CLK_TCK);
}

std::unique_ptr<PgConnection> BackendHarness::superuser() const
{
    return std::make_unique<PgConnection>(superuserConnInfo());
}

std::unique_ptr<PgConnection> BackendHarness::asSignedInUser(const QString &userId) const
{
    auto db = std::make_unique<PgConnection>(authenticatorConnInfo());
    PgParams p;
    // The connection logs in as authenticator and then takes on the role. SET ROLE lasts for the
    // session, so later statements on this connection run as authenticated too.
    db->exec("SET ROLE authenticated");
    // The false argument makes the settings last for the session. With true they would be gone
    // after this statement, as it runs outside an explicit transaction.
    db->exec("SELECT set_config('request.jwt.claim.sub', " + p.add(userId) +
                 ", false), set_config('request.jwt.claim.role', 'authenticated', false)",
             p);
    return db;
}

} // namespace quorvane::backend::testing
