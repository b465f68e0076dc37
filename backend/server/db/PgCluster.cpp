/*
 * Creates a PostgreSQL cluster with initdb, runs postgres as a child process and stops it again.
 * Each child goes through configureChild(), which sets its user, environment and working
 * directory. initialise() has to come before start() on a new folder, because start() passes an
 * existing data folder to postgres. Folder preparation and child set-up both ask runAsPostgres(),
 * so the account that owns the folders is the one the children run under. Failures come back as
 * error texts, empty on success.
 */
#include "db/PgCluster.h"

#include "db/PgConnection.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include <libpq-fe.h>

#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvane::backend {

namespace {

constexpr int socketPort = 5432; // names the socket file only; the folder is private

struct RunAs
{
    // While this is false the ids below mean nothing: their default 0 is root's id, not a target
    // to switch to.
    bool active = false;
    uid_t uid = 0;
    gid_t gid = 0;
};

// Root hands PostgreSQL to the unprivileged "postgres" account that Debian's package creates.
RunAs runAsPostgres()
{
    // Both the case of not being root and that of a missing account give an inactive value, and
    // children then keep this process's own user.
    if (geteuid() != 0)
        return {};
    const passwd *account = getpwnam("postgres");
    if (!account)
        return {};
    return {true, account->pw_uid, account->pw_gid};
}

} // namespace

PgCluster::PgCluster(Options options)
    : m_options(std::move(options))
{
}

PgCluster::~PgCluster()
{
    stop();
}

QString PgCluster::socketDir() const
{
    return QDir(m_options.dir).filePath(QStringLiteral("run"));
}

QByteArray PgCluster::connInfo(const QByteArray &role) const
{
    // Values in single quotes with \ and ' escaped, as libpq's conninfo syntax asks.
    auto quoted = [](QByteArray value) {
        // Backslashes are doubled first; the other way round, those added before quotes would be
        // doubled too. For example o'b\c becomes o'b\\c, then o\'b\\c, and is then wrapped in
        // quotes.
        value.replace('\\', "\\\\").replace('\'', "\\'");
        return '\'' + value + '\'';
    };
    // libpq takes a host that begins with a slash as a socket folder and derives the socket's file
    // name from the port, so folder and port must match the -k and -p that start() passes.
    return "host=" + quoted(QFile::encodeName(socketDir())) + " port=" + QByteArray::number(socketPort) +
           " dbname=postgres user=" + quoted(role) + " application_name=quorvane-backend connect_timeout=10";
}

bool PgCluster::isInitialised() const
{
    // initdb writes PG_VERSION into the data folder, so its presence marks a cluster without
    // starting anything.
    return QFileInfo::exists(QDir(m_options.dir).filePath(QStringLiteral("data/PG_VERSION")));
}

QString PgCluster::prepareFolder(const QString &path, bool privateToOwner) const
{
    if (!QDir().mkpath(path))
        return QStringLiteral("cannot create %1").arg(path);
    // mkpath also succeeds on an existing folder, and new ones depend on the umask, so the mode is
    // set explicitly each time. 0711 lets other users pass through to a known name without listing
    // the folder.
    const QByteArray native = QFile::encodeName(path);
    if (::chmod(native.constData(), privateToOwner ? 0700 : 0711) != 0)
        return QStringLiteral("cannot set the permissions of %1").arg(path);
    const RunAs runAs = runAsPostgres();
    if (runAs.active && ::chown(native.constData(), runAs.uid, runAs.gid) != 0)
        return QStringLiteral("cannot hand %1 to the postgres user").arg(path);
    return {};
}

void PgCluster::configureChild(QProcess &process, bool dieWithParent) const
{
    // Looked up before the fork and captured by value, since getpwnam is not async-signal-safe.
    const RunAs runAs = runAsPostgres();
    process.setChildProcessModifier([runAs, dieWithParent] {
        // Only async-signal-safe calls here: this runs between fork and exec.
        if (runAs.active) {
            // The order matters: after setuid the process is no longer root and could not change
            // its groups. A failure ends the child instead of letting it go on as root.
            if (::setgroups(0, nullptr) != 0 || ::setgid(runAs.gid) != 0 || ::setuid(runAs.uid) != 0)
                ::_exit(127);
        }
        // After setuid, which clears the death signal.
        if (dieWithParent)
            ::prctl(PR_SET_PDEATHSIG, SIGQUIT);
    });
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    environment.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    environment.remove(QStringLiteral("PGDATA"));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(m_options.dir);
}

QString PgCluster::runTool(const QString &tool, const QStringList &arguments) const
{
    QProcess process;
    configureChild(process, true);
    // Puts stderr into what readAll() returns, so the tool's own message reaches the error text.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QDir(m_options.binDir).filePath(tool), arguments);
    if (!process.waitForStarted(30000))
        return QStringLiteral("cannot run %1: %2").arg(tool, process.errorString());
    process.waitForFinished(300000);
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QStringLiteral("%1 failed: %2").arg(tool, QString::fromLocal8Bit(process.readAll()).trimmed());
    return {};
}

QString PgCluster::initialise()
{
    if (isInitialised())
        return {};
    // The postgres user must be able to reach the folder through every parent.
    if (runAsPostgres().active) {
        // Walks from the folder's parent up to, but not including, the root: for /srv/a/b it
        // checks /srv/a, then /srv. Only the execute bit for others counts, so 0711 passes and
        // 0750 does not. A parent that cannot be examined, such as one not created yet, is passed
        // over.
        for (QFileInfo parent(QFileInfo(m_options.dir).absolutePath()); !parent.isRoot();
             parent = QFileInfo(parent.absolutePath())) {
            struct stat status {};
            if (::stat(QFile::encodeName(parent.absoluteFilePath()).constData(), &status) == 0 &&
                !(status.st_mode & S_IXOTH))
                return QStringLiteral("the postgres user cannot enter %1; choose a data folder outside it")
                    .arg(parent.absoluteFilePath());
        }
    }
    for (const auto &[path, isPrivate] : {std::pair{m_options.dir, false},
                                         std::pair{QDir(m_options.dir).filePath(QStringLiteral("data")), true},
                                         std::pair{socketDir(), true}}) {
        if (QString error = prepareFolder(path, isPrivate); !error.isEmpty())
            return error;
    }
    // Local connections need no password, so access rests on the 0700 modes of the run folder and
    // the socket.
    QStringList arguments = {QStringLiteral("-D"), QDir(m_options.dir).filePath(QStringLiteral("data")),
                             QStringLiteral("-U"), QLatin1String(superuser), QStringLiteral("-E"), QStringLiteral("UTF8"),
                             QStringLiteral("--locale=C.UTF-8"), QStringLiteral("--auth-local=trust"),
                             QStringLiteral("--auth-host=reject")};
    if (m_options.noFsync)
        arguments << QStringLiteral("--no-sync");
    return runTool(QStringLiteral("initdb"), arguments);
}

QString PgCluster::start()
{
    if (m_postgres && m_postgres->state() != QProcess::NotRunning)
        return {};
    // Repeated here because initialise() returns early for an existing cluster and then prepares
    // no folders.
    if (QString error = prepareFolder(socketDir(), true); !error.isEmpty())
        return error;
    // A folder copied from a template or left by a killed server may hold a stale pid file;
    // postgres itself checks whether that pid is alive, so it is safe to leave in place.
    QStringList arguments = {QStringLiteral("-D"), QDir(m_options.dir).filePath(QStringLiteral("data")),
                             QStringLiteral("-k"), socketDir(),
                             QStringLiteral("-p"), QString::number(socketPort),
                             QStringLiteral("-c"), QStringLiteral("listen_addresses="),
                             QStringLiteral("-c"), QStringLiteral("unix_socket_permissions=0700"),
                             QStringLiteral("-c"), QStringLiteral("TimeZone=UTC"),
                             QStringLiteral("-c"), QStringLiteral("log_timezone=UTC"),
                             QStringLiteral("-c"), QStringLiteral("max_connections=200")};
    if (m_options.noFsync)
        arguments << QStringLiteral("-c") << QStringLiteral("fsync=off") << QStringLiteral("-c")
                  << QStringLiteral("full_page_writes=off") << QStringLiteral("-c")
                  << QStringLiteral("synchronous_commit=off");
    m_postgres = std::make_unique<QProcess>();
    configureChild(*m_postgres, true);
    m_postgres->setProcessChannelMode(QProcess::MergedChannels);
    m_postgres->setStandardOutputFile(QDir(m_options.dir).filePath(QStringLiteral("postgres.log")),
                                      QIODevice::Append);
    m_postgres->start(QDir(m_options.binDir).filePath(QStringLiteral("postgres")), arguments);
    if (!m_postgres->waitForStarted(30000))
        return QStringLiteral("cannot start postgres: %1").arg(m_postgres->errorString());

    const QByteArray conninfo = connInfo(superuser);
    QElapsedTimer elapsed;
    elapsed.start();
    // PQping reports OK only once the server accepts connections, not while it is still starting
    // or recovering. The limit is checked between pings, and one ping may itself last up to
    // connect_timeout. On a timeout the process stays in m_postgres, so stop() can still end it.
    while (PQping(conninfo.constData()) != PQPING_OK) {
        if (m_postgres->state() == QProcess::NotRunning)
            return QStringLiteral("postgres stopped during start-up; see %1")
                .arg(QDir(m_options.dir).filePath(QStringLiteral("postgres.log")));
        if (elapsed.elapsed() > 60000)
            return QStringLiteral("postgres did not accept connections within 60 s");
        QThread::msleep(10);
    }
    return {};
}

void PgCluster::stop()
{
    if (!m_postgres || m_postgres->state() == QProcess::NotRunning)
        return;
    // SIGINT is PostgreSQL's fast shutdown: clients are disconnected, data is flushed.
    ::kill(static_cast<pid_t>(m_postgres->processId()), SIGINT);
    // SIGQUIT makes postgres quit without a shutdown checkpoint; the next start then recovers from
    // the write-ahead log.
    if (!m_postgres->waitForFinished(30000)) {
        ::kill(static_cast<pid_t>(m_postgres->processId()), SIGQUIT);
        m_postgres->waitForFinished(5000);
    }
    // Destroying a QProcess kills a child that is still running, which covers one that outlasted
    // both waits.
    m_postgres.reset();
}

} // namespace quorvane::backend
