// The collection client: fixed date and number conventions, the workspace
// from the command line, the real dialogs behind the logic's seams, then
// the main window.

#include "access/Password.h"
#include "app/forms/MainForm.h"
#include "app/utils/ApplicationInfo.h"
#include "app/utils/ProgramInfo.h"
#include "app/utils/FolderPicker.h"
#include "app/utils/MessageBox.h"
#include "app/utils/SystemProcess.h"
#include "app/utils/WaitPanel.h"
#include "entry/forms/ConfirmForm.h"
#include "widgets/DesktopLauncher.h"
#include "widgets/GuiFolderPicker.h"
#include "widgets/GuiMessageBox.h"
#include "widgets/Icons.h"
#include "widgets/WaitForm.h"

#include <QApplication>
#include <QLocale>

namespace {

QString Usage()
{
    return QStringLiteral(
               "Usage: corvane [--workspace DIR | --demo]\n"
               "Collect monthly tax declaration data: keep taxpayers, create a report per\n"
               "taxpayer, schema and month, enter its records in a grid checked by the\n"
               "schema's rules, and declare it as an interface file sealed with a CRC\n"
               "document, onto a removable medium or into a folder.\n"
               "\n"
               "The client asks for the workspace's password before it shows its window.\n"
               "\n"
               "Options:\n"
               "  --workspace DIR  work on the workspace in DIR\n"
               "  --demo           work on a fresh copy of the bundled demo workspace\n"
               "  -h, --help       show this text and exit\n"
               "  --version        show the version and exit\n"
               "\n")
        + CommonHelpSections()
        + QStringLiteral("\n"
                         "Exit status:\n"
                         "  0 the window was closed, or start-up ended at a question or the login;\n"
                         "  1 the workspace could not be chosen or made.\n"
                         "\n"
                         "See also:\n"
                         "  corvane-cli(1), vettra(1), and the operator's manual (\"帮助\" / \"目录\").\n");
}

} // namespace

int main(int argc, char **argv)
{
    if (AnswerInfoOption(argc, argv, QStringLiteral("corvane"), Usage()))
        return 0;
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("corvane"));
    app.setWindowIcon(AppIcon());
    // The menu entry the desktop matches the window with.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.corvane.Corvane"));
    // Stored dates are yyyy-MM-dd and numbers use "." whatever the user's
    // locale; widgets that format numbers follow the same rule.
    QLocale::setDefault(QLocale::c());
    TMessageBox::SetApplicationTitle(QStringLiteral("-"));

    TGuiMessageBox messages;
    TGuiFolderPicker folders;
    TDesktopLauncher launcher;
    TGuiWaitPanel wait;
    TMessageBox::SetHandler(&messages);
    TFolderPicker::SetHandler(&folders);
    TSystemProcess::SetLauncher(&launcher);
    TWaitPanel::SetHandler(&wait);

    int status = 1;
    if (TApplicationInfo::StartProgram(app.arguments(), QStringLiteral("Corvane"), QString::fromLatin1(kInitialPassword))) {
        TfrmMain window;
        // The double-entry confirmation asks over the main window.
        TGuiConfirmHandler confirmation(&window);
        TConfirmDialog::SetHandler(&confirmation);
        if (window.Create()) {
            window.show();
            window.activateWindow(); // the login dialog had the focus
            status = app.exec();
        } else {
            status = 0;
        }
        TConfirmDialog::SetHandler(nullptr);
    }
    TWaitPanel::SetHandler(nullptr);
    TSystemProcess::SetLauncher(nullptr);
    TFolderPicker::SetHandler(nullptr);
    TMessageBox::SetHandler(nullptr);
    return status;
}
