#pragma once

#include <QString>
#include <QStringList>

#include "WorkspaceSetup.h"

// The folders of a workspace (the application directory). Every folder path
// returned here ends in "/" and is resolved without regard to letter case.
class TApplicationInfo {
public:
    // Chooses the workspace as ChooseWorkspace does (arguments[0] is the
    // program) and makes it current. Returns the arguments without
    // "--workspace DIR" and "--demo". Raises TUserError when a personal or
    // demo workspace cannot be made.
    static QStringList InitFromArguments(const QStringList &arguments);
    // InitFromArguments for a program's start: a workspace that cannot be
    // made is reported through TMessageBox and gives false; a personal
    // workspace made just now is announced once (FirstStartNotice). The
    // boxes carry caption: no workspace title is known yet.
    static bool StartProgram(const QStringList &arguments, const QString &caption, const QString &initialPassword,
                             QStringList *rest = nullptr);
    // How the last InitFromArguments chose (source, whether it made the folder).
    static const TWorkspaceChoice &Choice();
    // Sets the workspace folder directly (tests, tools).
    static void SetAppDir(const QString &folder);

    // The workspace folder, ending in "/".
    static QString AppDir();
    // AppDir + "DS/": field definitions, transfer templates, DTDs, style sheets.
    static QString DSDir();
    // AppDir + "Manual.chm".
    static QString ManualFile();
    // What help opens: the workspace's "Manual.chm" when it has one, else the
    // installed operator's manual ("manual/index.html" of InstalledDataDir);
    // empty when there is neither.
    static QString HelpFile();
    // AppDir + "Data/" + taxpayer code + "/" (not created).
    static QString DataDir(const QString &taxpayerCode);
    // DataDir, created with all missing parents.
    static QString EnsureDataDir(const QString &taxpayerCode);
    // AppDir + "数据上报/" + period + "/" (not created).
    static QString DeclareDir(const QString &period);
    // folder with a trailing "/", created with all missing parents.
    static QString EnsureDir(const QString &folder);
    // A file directly in the workspace, resolved without regard to case.
    static QString AppFile(const QString &name);
};
