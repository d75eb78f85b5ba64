/*
 * Chooses the workspace a program works on and makes one by copying an installed tree when needed.
 * ChooseWorkspace reads the arguments, then takes the first source that applies. For the demo, or
 * for a missing or empty personal workspace, it calls MakeDemoCopy or MakeWorkspaceFrom. Both copy
 * through CopyTreeStrictly and raise TUserError with text for the operator on failure.
 * InstalledDataDir finds the template and demo trees, and g_dataDirOverride lets tests replace
 * that lookup.
 */
#include "WorkspaceSetup.h"

#include "Errors.h"
#include "Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>

#include <stdio.h>

namespace {

// A relative name is taken against the current folder; cleanPath removes "." and ".." parts and
// any trailing slash.
QString Absolute(const QString &folder) { return QDir::cleanPath(QFileInfo(folder).absoluteFilePath()); }

QString WithSlash(const QString &folder) { return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'); }

QString CannotMake(const QString &target, const QString &reason)
{
    return QStringLiteral("无法建立工作区“%1”：%2").arg(QDir::toNativeSeparators(target), reason);
}

// Copies every entry of source into the existing folder destination, or
// raises TUserError (for target) at the first entry that fails.
void CopyTreeStrictly(const QString &source, const QString &destination, const QString &target)
{
    // Hidden and system entries are included so that the copy holds everything the source holds.
    QDirIterator entries(source, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                         QDirIterator::Subdirectories);
    const QDir from(source);
    while (entries.hasNext()) {
        const QFileInfo entry = entries.nextFileInfo();
        // relativeFilePath keeps each entry's place under source, so source/DS/a.dtd goes to
        // destination/DS/a.dtd.
        const QString to = destination + QLatin1Char('/') + from.relativeFilePath(entry.filePath());
        // A link to a folder is not made a folder here; it falls through to QFile::copy like a
        // file.
        if (entry.isDir() && !entry.isSymLink()) {
            if (!QDir().mkpath(to))
                throw TUserError(CannotMake(target, QStringLiteral("不能建立文件夹“%1”").arg(to)));
            continue;
        }
        QFile in(entry.filePath());
        // QFile::copy refuses to overwrite an existing file, so a clash stops the copy with an
        // error as well.
        if (!in.copy(to))
            throw TUserError(CannotMake(target, in.errorString()));
        // The installed template is read-only; the operator's copy is theirs to change.
        QFile::setPermissions(to, QFile::permissions(to) | QFileDevice::WriteOwner | QFileDevice::ReadOwner);
    }
}

// Makes folder and its missing parents, or raises TUserError for target.
void MakePath(const QString &folder, const QString &target)
{
    if (QFileInfo(folder).isDir())
        return;
    if (!QDir().mkpath(folder))
        throw TUserError(CannotMake(target, QStringLiteral("不能建立文件夹“%1”").arg(QDir::toNativeSeparators(folder))));
}

// Set by SetInstalledDataDir and ending in "/"; an empty value means the normal lookup is used.
QString g_dataDirOverride;

} // namespace

void SetInstalledDataDir(const QString &folder) { g_dataDirOverride = folder.isEmpty() ? QString() : WithSlash(folder); }

QString InstalledDataDir()
{
    // The override is returned without checking that it exists.
    if (!g_dataDirOverride.isEmpty())
        return g_dataDirOverride;
    const QString program = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    if (!program.isEmpty()) {
        // For example, a program in /usr/bin looks at /usr/share/corvane, which is accepted only
        // when it has a template folder.
        const QString installed = QDir::cleanPath(program + QStringLiteral("/../share/corvane"));
        if (QFileInfo(installed + QStringLiteral("/template")).isDir())
            return WithSlash(installed);
    }
#ifdef CORVANE_STAGED_DATA_DIR
    // CORVANE_STAGED_DATA_DIR is a string fixed when the program is built; this check exists only
    // when it is defined.
    if (QFileInfo(QStringLiteral(CORVANE_STAGED_DATA_DIR "/template")).isDir())
        return WithSlash(QStringLiteral(CORVANE_STAGED_DATA_DIR));
#endif
    return QString();
}

QString PersonalWorkspaceDir()
{
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored like an unset one, as the XDG base directory rules
    // require.
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(base + QStringLiteral("/corvane"));
}

bool HoldsWorkspace(const QString &folder)
{
    // Either file is enough, so a folder that holds only Config.xml counts as a workspace.
    return FileExistsAnyCase(JoinPath(folder, QStringLiteral("SchemaManager.xml")))
        || FileExistsAnyCase(JoinPath(folder, QStringLiteral("Config.xml")));
}

void MakeWorkspaceFrom(const QString &templateFolder, const QString &target)
{
    if (!QFileInfo(templateFolder).isDir())
        throw TUserError(CannotMake(target, QStringLiteral("找不到安装的工作区模板“%1”").arg(templateFolder)));
    const QString parent = QFileInfo(target).absolutePath();
    // The parent is made first so that the scratch folder can be created beside the target.
    MakePath(parent, target);
    // Built beside the target, on the same file system, so that the rename is atomic.
    QTemporaryDir scratch(parent + QStringLiteral("/.corvane-new-XXXXXX"));
    if (!scratch.isValid())
        throw TUserError(CannotMake(target, scratch.errorString()));
    CopyTreeStrictly(templateFolder, scratch.path(), target);
    // POSIX rename puts a folder in place of a missing or empty one but fails on a non-empty one.
    // On success the scratch path has become the target, so auto-removal is turned off.
    if (::rename(QFile::encodeName(scratch.path()).constData(), QFile::encodeName(target).constData()) == 0) {
        scratch.setAutoRemove(false);
        return;
    }
    // errno is saved before HoldsWorkspace's file checks can change it.
    const int error = errno;
    // Another program made it first: theirs is whole too, keep it.
    if (HoldsWorkspace(target))
        return;
    // On this path, and on any exception thrown earlier, QTemporaryDir's destructor removes the
    // half-made scratch copy.
    throw TUserError(CannotMake(target, QString::fromLocal8Bit(std::strerror(error))));
}

QString MakeDemoCopy()
{
    const QString data = InstalledDataDir();
    const QString demo = data + QStringLiteral("demo");
    // data ends in "/" when it is not empty; without the isEmpty test, an empty data would turn
    // "demo" into a relative path.
    if (data.isEmpty() || !QFileInfo(demo).isDir())
        throw TUserError(QStringLiteral("找不到安装的示例工作区。"));
    QTemporaryDir scratch(QDir::tempPath() + QStringLiteral("/corvane-demo.XXXXXX"));
    if (!scratch.isValid())
        throw TUserError(CannotMake(QDir::tempPath(), scratch.errorString()));
    // The scratch folder is also the target named in error messages.
    CopyTreeStrictly(demo, scratch.path(), scratch.path());
    // The copy has to outlive this function, so it stays in the temporary folder after the program
    // ends.
    scratch.setAutoRemove(false);
    return scratch.path();
}

TWorkspaceChoice ChooseWorkspace(const QStringList &arguments, const QString &programFolder)
{
    TWorkspaceChoice choice;
    QString named;
    bool demo = false;
    // Index 0 is the program and always goes to rest. "--workspace" as the last argument has no
    // value and goes to rest too. A later workspace option wins, so "--workspace a --workspace=b"
    // chooses b.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        if (i > 0 && arg == QLatin1String("--workspace") && i + 1 < arguments.size())
            named = arguments.at(++i);
        else if (i > 0 && arg.startsWith(QLatin1String("--workspace=")))
            named = arg.mid(12);
        else if (i > 0 && arg == QLatin1String("--demo"))
            demo = true;
        else
            choice.rest << arg;
    }
    // "--demo" wins over any "--workspace" given with it.
    if (demo) {
        choice.folder = MakeDemoCopy();
        choice.source = TWorkspaceSource::Demo;
    } else if (!named.isEmpty()) {
        choice.folder = Absolute(named);
        choice.source = TWorkspaceSource::Argument;
    } else if (const QString home = qEnvironmentVariable("CORVANE_HOME"); !home.isEmpty()) {
        choice.folder = Absolute(home);
        choice.source = TWorkspaceSource::Environment;
    } else if (!programFolder.isEmpty() && HoldsWorkspace(programFolder)) {
        choice.folder = Absolute(programFolder);
        choice.source = TWorkspaceSource::ProgramFolder;
    } else {
        choice.folder = PersonalWorkspaceDir();
        choice.source = TWorkspaceSource::Personal;
        // An empty folder (made by hand, or left by a failed attempt) counts as none.
        if (!QFileInfo::exists(choice.folder) || QDir(choice.folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
            const QString data = InstalledDataDir();
            // With no installed data the template path is empty, so MakeWorkspaceFrom raises its
            // error that the template cannot be found.
            MakeWorkspaceFrom(data.isEmpty() ? QString() : data + QStringLiteral("template"), choice.folder);
            choice.created = true;
        }
    }
    return choice;
}

QString FirstStartNotice(const QString &folder, const QString &initialPassword)
{
    // %1 is the folder with the platform's separators and %2 the initial password the caller
    // passes in.
    return QStringLiteral("已为您建立个人工作区：\n%1\n\n"
                          "纳税人、报表和申报文件都保存在这里。初始口令是 %2，"
                          "登录后请在“控制”菜单的“修改口令”中改为您自己的口令。")
        .arg(QDir::toNativeSeparators(folder), initialPassword);
}
