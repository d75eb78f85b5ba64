#pragma once

#include <QString>
#include <QStringList>

// Which workspace a program works on, and making one when there is none.
// The client, the checker and corvane-cli all choose it here, so they agree.

// Where the chosen workspace came from.
enum class TWorkspaceSource {
    Argument,      // "--workspace DIR"
    Environment,   // $CORVANE_HOME
    ProgramFolder, // the program's own folder holds a workspace (a portable copy)
    Personal,      // $XDG_DATA_HOME/corvane
    Demo,          // "--demo": a scratch copy of the installed demo workspace
};

struct TWorkspaceChoice {
    // The workspace folder (absolute, without a trailing "/").
    QString folder;
    TWorkspaceSource source = TWorkspaceSource::Personal;
    // True when the personal workspace was made from the template just now.
    bool created = false;
    // The arguments without "--workspace DIR" and "--demo".
    QStringList rest;
};

// The installation's read-only data: the program folder's "../share/corvane"
// (an installed tree, wherever it was installed to), else the build tree's
// staged copy when the program runs uninstalled. Holds "template/", "demo/",
// "manual/" and "screenshots/". Ends in "/"; empty when neither exists.
QString InstalledDataDir();
// Makes InstalledDataDir answer folder (tests, tools); empty restores the lookup.
void SetInstalledDataDir(const QString &folder);

// $XDG_DATA_HOME/corvane, or ~/.local/share/corvane when XDG_DATA_HOME is
// unset or not absolute.
QString PersonalWorkspaceDir();

// True when folder holds a workspace: its schema register or configuration
// document is there (letter case ignored).
bool HoldsWorkspace(const QString &folder);

// Chooses the workspace from the arguments (arguments[0] is the program):
// "--workspace DIR" (or "--workspace=DIR"), else $CORVANE_HOME, else
// programFolder when it holds a workspace, else the personal workspace,
// which is made from the installed template when it does not exist yet.
// "--demo" makes a fresh scratch copy of the installed demo workspace and
// chooses it. Raises TUserError with the text for the operator when a
// workspace cannot be made; nothing half-made is left behind then.
TWorkspaceChoice ChooseWorkspace(const QStringList &arguments, const QString &programFolder);

// Copies the tree template into target, which must not exist or be empty, so that target
// appears whole or not at all: the copy is built in a hidden sibling folder
// and renamed into place. When another program made target meanwhile, that
// one is kept and the copy dropped. Raises TUserError naming target and the
// reason on any failure (a read-only parent, a full disk, an unreadable file).
void MakeWorkspaceFrom(const QString &templateFolder, const QString &target);

// A new folder under the system's temporary folder holding a copy of the
// installed demo workspace. Raises TUserError when there is none or the copy fails.
QString MakeDemoCopy();

// What the programs say once after making the personal workspace: where it
// is and the initial password.
QString FirstStartNotice(const QString &folder, const QString &initialPassword);
