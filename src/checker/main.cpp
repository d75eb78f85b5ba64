// The checker: the workspace from the command line, then either the batch
// mode ("--batch", no window, no display needed) or the window with the
// real dialogs behind the logic's seams.

#include "access/Password.h"
#include "app/utils/ApplicationInfo.h"
#include "app/utils/ProgramInfo.h"
#include "app/utils/FolderPicker.h"
#include "app/utils/MessageBox.h"
#include "app/utils/SystemProcess.h"
#include "checker/Batch.h"
#include "checker/forms/CheckerForm.h"
#include "widgets/DesktopLauncher.h"
#include "widgets/GuiFolderPicker.h"
#include "widgets/GuiMessageBox.h"
#include "widgets/Icons.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLocale>
#include <QTextStream>

#include <cstdio>
#include <cstring>

namespace {

// Builds the help text: the checker's own usage and options, then the shared sections from
// CommonHelpSections, then the checker's files, exit statuses and related pages. main hands it to
// AnswerInfoOption, which deals with "--help" and "--version".
QString Usage()
{
    return QStringLiteral(
               "Usage: vettra [--workspace DIR | --demo]\n"
               "  or:  vettra [--workspace DIR] --batch [--schema CODE] [--save] [--json] [--jobs N] FOLDER...\n"
               "Check declarations as they arrive: find a schema's interface file on the\n"
               "removable medium or in a folder, prove it with its CRC document, run the\n"
               "schema's check in Check.js and list the totals and errors it reports.\n"
               "\n"
               "Without --batch the checker's window opens. With --batch every interface\n"
               "file under the folders (subfolders included) is checked without a window,\n"
               "as the window checks one, and also validated against its schema's DTD; one\n"
               "row per file goes to standard output, sorted by path, then a summary;\n"
               "progress goes to standard error. Nothing is written to the workspace.\n"
               "\n"
               "Options:\n"
               "  --workspace DIR  work on the workspace in DIR\n"
               "  --demo           work on a fresh copy of the bundled demo workspace\n"
               "  --batch          check the folders' files without a window\n"
               "  --schema CODE    (batch) check only the files of this schema\n"
               "  --save           (batch) save each file's results as \"…_检查结果.txt\" beside it\n"
               "  --json           (batch) one JSON object a line instead of tab-separated text\n"
               "  --jobs N         (batch) files checked at once (default: the number of cores)\n"
               "  -h, --help       show this text and exit\n"
               "  --version        show the version and exit\n"
               "\n")
        + CommonHelpSections()
        + QStringLiteral("  <workspace>/Vettra.ini             the schema chosen last\n"
                         "  <workspace>/temp.$$$               the check script's last results\n"
                         "\n"
                         "Exit status:\n"
                         "  Window: 0 closed; 1 the workspace could not be chosen or made.\n"
                         "  Batch: 0 every file passed; 1 a file failed, none was found or the\n"
                         "  workspace could not be used; 2 a wrong command line.\n"
                         "\n"
                         "See also:\n"
                         "  corvane(1), corvane-cli(1).\n");
}

// Looks at every argument after the program name for an exact "--batch", wherever it stands. So
// "--workspace W --batch F" and "--batch F" both choose batch mode, while "--Batch" or "--batch=1"
// do not.
bool AsksForBatch(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--batch") == 0)
            return true;
    }
    return false;
}

// Runs the batch check without a window. StartProgram prepares the workspace and fills the
// argument list; only the words after the first "--batch" are passed on to RunBatch. For example,
// with ["vettra", "--batch", "--json", "F"], indexOf gives 1 and mid(2) yields ["--json", "F"].
int RunBatchMode(int argc, char **argv)
{
    // A QCoreApplication, not a QApplication, so no window system or display is opened in this
    // mode.
    QCoreApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("vettra"));
    // The C locale keeps numbers in the rows written to standard output the same whatever the
    // user's settings.
    QLocale::setDefault(QLocale::c());
    QStringList arguments;
    // A false return means the workspace could not be used, which is exit status 1 as the usage
    // text states.
    if (!TApplicationInfo::StartProgram(app.arguments(), QStringLiteral("Vettra"), QString::fromLatin1(kInitialPassword),
                                        &arguments))
        return 1;
    QTextStream out(stdout);
    QTextStream err(stderr);
    const int status = RunBatch(arguments.mid(arguments.indexOf(QStringLiteral("--batch")) + 1), out, err);
    // QTextStream buffers its text, so both streams are flushed before the status is returned and
    // the process ends.
    out.flush();
    err.flush();
    return status;
}

// Opens the checker's window. The real message box, folder picker and desktop launcher are
// installed behind the logic's static seams before StartProgram runs, so any dialog it raises
// already uses them. They are removed again before these local objects are destroyed.
int RunWindow(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("vettra"));
    app.setWindowIcon(AppIcon());
    // The menu entry the desktop matches the window with.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.corvane.Vettra"));
    // Numbers use "." and dates yyyy-MM-dd whatever the user's locale.
    QLocale::setDefault(QLocale::c());

    TGuiMessageBox messages;
    TGuiFolderPicker folders;
    TDesktopLauncher launcher;
    TMessageBox::SetHandler(&messages);
    TFolderPicker::SetHandler(&folders);
    TSystemProcess::SetLauncher(&launcher);

    // Stays 1 when StartProgram fails, which is the window's "workspace could not be chosen or
    // made" status.
    int status = 1;
    if (TApplicationInfo::StartProgram(app.arguments(), QStringLiteral("Vettra"), QString::fromLatin1(kInitialPassword))) {
        // Set to 0 before Create, so a window that fails to create itself ends the program with 0
        // and no event loop.
        status = 0;
        TfrmChecker window;
        if (window.Create()) {
            window.show();
            window.activateWindow();
            // The window's closing ends exec, and exec's result becomes the exit status.
            status = app.exec();
        }
    }
    // Cleared in the reverse order of installation while messages, folders and launcher still
    // exist, so no seam keeps a pointer to an object that is about to be destroyed.
    TSystemProcess::SetLauncher(nullptr);
    TFolderPicker::SetHandler(nullptr);
    TMessageBox::SetHandler(nullptr);
    return status;
}

} // namespace

// Help and version are answered first and exit with 0. Otherwise a "--batch" anywhere on the line
// picks batch mode, and every other command line opens the window.
int main(int argc, char **argv)
{
    if (AnswerInfoOption(argc, argv, QStringLiteral("vettra"), Usage()))
        return 0;
    if (AsksForBatch(argc, argv))
        return RunBatchMode(argc, argv);
    return RunWindow(argc, argv);
}
