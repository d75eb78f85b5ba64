/*
 * Keeps the chosen workspace in file-scope state and derives every workspace path from it.
 * InitFromArguments, or StartProgram at start-up, runs ChooseWorkspace, stores the whole choice
 * and sets the folder. The path getters then build on AppDir, which falls back to the current
 * folder when nothing was set. Folder paths pass through ResolveCaseInsensitive and get a trailing
 * slash, so callers can append file names directly.
 */
#include "ApplicationInfo.h"

#include "Errors.h"
#include "MessageBox.h"
#include "Paths.h"
#include "WorkspaceSetup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

// The workspace folder: absolute, cleaned and ending in "/". It stays empty until SetAppDir runs
// or AppDir is first called.
QString g_appDir;
// The result of the last ChooseWorkspace. Choice hands it out by reference, so a later
// InitFromArguments changes what earlier callers see.
TWorkspaceChoice g_choice;

QString WithSlash(QString folder)
{
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

QString ResolvedFolder(const QString &path) { return WithSlash(ResolveCaseInsensitive(path)); }

} // namespace

QStringList TApplicationInfo::InitFromArguments(const QStringList &arguments)
{
    // Without an application object there is no program folder, so ChooseWorkspace gets an empty
    // one and skips its program-folder step.
    g_choice = ChooseWorkspace(arguments, QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString());
    SetAppDir(g_choice.folder);
    return g_choice.rest;
}

bool TApplicationInfo::StartProgram(const QStringList &arguments, const QString &caption, const QString &initialPassword,
                                    QStringList *rest)
{
    try {
        const QStringList left = InitFromArguments(arguments);
        if (rest)
            *rest = left;
    } catch (const TUserError &error) {
        TMessageBox::ShowCaption(error.Message(), caption, TMessageBox::ErrorOk);
        return false;
    }
    // The notice appears only when ChooseWorkspace made the personal workspace just now; an
    // existing workspace is entered without a message.
    if (g_choice.created)
        TMessageBox::ShowCaption(FirstStartNotice(g_choice.folder, initialPassword), caption, TMessageBox::InformationOk);
    return true;
}

const TWorkspaceChoice &TApplicationInfo::Choice() { return g_choice; }

void TApplicationInfo::SetAppDir(const QString &folder)
{
    // cleanPath drops any trailing slash, so WithSlash adds exactly one back. For example, "ws/"
    // taken from /home/a becomes "/home/a/ws/".
    g_appDir = WithSlash(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
}

QString TApplicationInfo::AppDir()
{
    // A program that never chose keeps to its working folder; it does not
    // make a personal workspace behind the operator's back.
    if (g_appDir.isEmpty())
        SetAppDir(QDir::currentPath());
    return g_appDir;
}

QString TApplicationInfo::DSDir() { return ResolvedFolder(AppDir() + QStringLiteral("DS")); }

QString TApplicationInfo::ManualFile() { return AppFile(QStringLiteral("Manual.chm")); }

QString TApplicationInfo::HelpFile()
{
    const QString chm = ManualFile();
    // The workspace's own manual wins over the installed HTML manual. An empty result means
    // neither exists, and OpenHelp tests for that.
    if (FileExistsAnyCase(chm))
        return chm;
    const QString data = InstalledDataDir();
    const QString manual = data + QStringLiteral("manual/index.html");
    if (!data.isEmpty() && QFileInfo(manual).isFile())
        return manual;
    return QString();
}

QString TApplicationInfo::DataDir(const QString &taxpayerCode)
{
    return ResolvedFolder(AppDir() + QStringLiteral("Data/") + SafeRelativeName(taxpayerCode));
}

QString TApplicationInfo::EnsureDataDir(const QString &taxpayerCode) { return EnsureDir(DataDir(taxpayerCode)); }

QString TApplicationInfo::DeclareDir(const QString &period)
{
    return ResolvedFolder(AppDir() + QStringLiteral("数据上报/") + SafeRelativeName(period));
}

QString TApplicationInfo::EnsureDir(const QString &folder)
{
    const QString path = WithSlash(ResolveCaseInsensitive(folder));
    // An existing folder is returned without calling mkpath; a failed mkpath raises TFileError
    // naming the path.
    if (!QFileInfo(path).isDir() && !QDir().mkpath(path))
        throw TFileError(path, QStringLiteral("无法创建文件夹"));
    return path;
}

QString TApplicationInfo::AppFile(const QString &name) { return ResolveCaseInsensitive(AppDir() + name); }
